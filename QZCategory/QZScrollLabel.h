#pragma once

#include "CAAnimation.h"
#include "NSStringAttributes.h"
#include "NSView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CABasicAnimation;
class CATextLayer;
class NSColor;
class NSFont;

// A one-line label drawn by a text layer. A text wider than the label is cut in the middle at rest; while the
// pointer rests over it the full text slides left until its end shows, pauses half a second, slides back,
// pauses, and so on, at a fixed speed in points per second. A click calls the click handler. The label is the
// delegate of its own animations; its delayed restarts keep it alive until they have run. Main thread.
class QZScrollLabel : public NSView, public CAAnimationDelegate {
public:
    using ClickHandler = std::function<void(QZScrollLabel&)>;

    explicit QZScrollLabel(const NSRect& frame = {});

    // Kept on the text layer.
    std::optional<std::string> stringValue() const;
    // Measures the text with the current font; none clears the text, the measurements and any animation.
    void setStringValue(const std::optional<std::string>&);
    std::shared_ptr<NSFont> font() const;
    void setFont(const std::shared_ptr<NSFont>&);
    std::shared_ptr<NSColor> textColor() const;
    void setTextColor(const std::shared_ptr<NSColor>&);
    // Truncating head, tail or middle; other modes are ignored.
    NSLineBreakMode lineBreakMode() const;
    void setLineBreakMode(NSLineBreakMode);

    bool isScrollEnable() const { return m_isScrollEnable; }
    void setIsScrollEnable(bool enable) { m_isScrollEnable = enable; }
    std::uint64_t speed() const { return m_speed; }
    // 0 stands for the default 40.
    void setSpeed(std::uint64_t);
    const ClickHandler& clickHandler() const { return m_clickHandler; }
    void setClickHandler(ClickHandler handler) { m_clickHandler = std::move(handler); }

    // Gives the label the measured size of its text, keeping the origin; returns that size.
    NSSize sizeToFit();

    void layout() override;
    void mouseEntered(const std::shared_ptr<NSEvent>&) override;
    void mouseExited(const std::shared_ptr<NSEvent>&) override;
    void mouseDown(const std::shared_ptr<NSEvent>&) override;
    void animationDidStop(const std::shared_ptr<CAAnimation>&, bool finished) override;

    std::shared_ptr<CABasicAnimation> createScrollAnimation();
    std::shared_ptr<CABasicAnimation> createReverseScrollAnimation();

    const std::shared_ptr<CATextLayer>& textLayer();

private:
    std::shared_ptr<CABasicAnimation> makeAnimation(double toValue);
    void removeAllTrackingAreas();
    void addAnimationAfterPause(bool forward);

    bool m_isScrollEnable { true };
    std::uint64_t m_speed { 40 };
    ClickHandler m_clickHandler;
    NSSize m_textSize {};
    bool m_canScroll { false };
    double m_animationDuration { 0 };
    NSRect m_scrollOriginFrame {};
    NSRect m_originFrame {};
    std::shared_ptr<CATextLayer> m_textLayer;
    // Counts pointer exits, so that a restart pending from an earlier hover is dropped.
    std::uint64_t m_hoverGeneration { 0 };
};

using QZScrollLabelRef = std::shared_ptr<QZScrollLabel>;
