#pragma once

#include "NSView.h"

#include <map>
#include <vector>

enum class NSUserInterfaceLayoutOrientation { horizontal = 0, vertical = 1 };

// The layout attributes a stack view aligns its views by (the platform's raw values).
enum class NSLayoutAttribute {
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
    lastBaseline = 11,
    firstBaseline = 12,
    notAnAttribute = 0,
};

enum class NSStackViewDistribution {
    gravityAreas = -1,
    fill = 0,
    fillEqually = 1,
    fillProportionally = 2,
    equalSpacing = 3,
    equalCentering = 4,
};

// A view that lines up its arranged views in a row or a column from their intrinsic sizes: spacing between
// them (custom spacing after a view where set), edge insets around them, a distribution along the stack and an
// alignment across it. Hidden arranged views take no room. Along the stack, `fill` gives leftover room to the
// first view without an intrinsic size on that axis (else to the last view); `fillProportionally` shares the room
// in proportion to the views' sizes. Where room is missing, both take it from the views of the lowest compression
// resistance along the stack first, among equals from the last view first. Flipped: a column runs from the top.
// Main thread only.
class NSStackView : public NSView {
public:
    explicit NSStackView(const NSRect& frame = {});
    static std::shared_ptr<NSStackView> stackViewWithViews(const std::vector<std::shared_ptr<NSView>>&);

    NSUserInterfaceLayoutOrientation orientation() const { return m_orientation; }
    // Also resets the alignment to the orientation's default (centre across the stack).
    void setOrientation(NSUserInterfaceLayoutOrientation);
    NSLayoutAttribute alignment() const { return m_alignment; }
    void setAlignment(NSLayoutAttribute);
    NSStackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(NSStackViewDistribution);
    CGFloat spacing() const { return m_spacing; }
    void setSpacing(CGFloat);
    NSEdgeInsets edgeInsets() const { return m_edgeInsets; }
    void setEdgeInsets(NSEdgeInsets);
    bool detachesHiddenViews() const { return m_detachesHiddenViews; }
    void setDetachesHiddenViews(bool);

    const std::vector<std::shared_ptr<NSView>>& arrangedSubviews() const { return m_arrangedSubviews; }
    // Adds the view as a subview too (when it is not one yet).
    void addArrangedSubview(const std::shared_ptr<NSView>&);
    void insertArrangedSubview(const std::shared_ptr<NSView>&, std::size_t index);
    // The view stays a subview, as on the platform.
    void removeArrangedSubview(const std::shared_ptr<NSView>&);
    void setCustomSpacing(CGFloat spacing, const std::shared_ptr<NSView>& afterView);
    // The spacing after the view (the stack's spacing unless a custom one is set).
    CGFloat customSpacingAfterView(const std::shared_ptr<NSView>&) const;

    bool isFlipped() const override { return true; }
    // The size the arranged views need at their intrinsic sizes.
    NSSize intrinsicContentSize() const override;
    NSSize fittingSize() const { return intrinsicContentSize(); }
    void layout() override;
    void setFrameSize(NSSize) override;

private:
    std::vector<std::shared_ptr<NSView>> visibleViews() const;
    void noteIntrinsicSizeChange();
    NSSize measuredSize(const NSView&) const;

    std::vector<std::shared_ptr<NSView>> m_arrangedSubviews;
    std::map<const NSView*, CGFloat> m_customSpacing;
    NSUserInterfaceLayoutOrientation m_orientation { NSUserInterfaceLayoutOrientation::horizontal };
    NSLayoutAttribute m_alignment { NSLayoutAttribute::centerY };
    NSStackViewDistribution m_distribution { NSStackViewDistribution::gravityAreas };
    CGFloat m_spacing { 8 };
    NSEdgeInsets m_edgeInsets {};
    bool m_detachesHiddenViews { true };
};

using NSStackViewRef = std::shared_ptr<NSStackView>;
