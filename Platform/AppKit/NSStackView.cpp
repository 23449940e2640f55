/*
 * Places the arranged views one after another along a main axis and aligns each of them across it.
 * Changes to the list or the settings mark the stack for layout, and many also mark the superview
 * because the stack's own size may differ. layout() measures the visible views, lets the
 * distribution adjust lengths or gaps, then sets the frames from the start onwards.
 * intrinsicContentSize() filters and measures the same way, so both agree on which views count. A
 * view needs to be in the arranged list and among the subviews to get room.
 */
#include "NSStackView.h"

#include <algorithm>
#include <numeric>

NSStackView::NSStackView(const NSRect& frame)
    : NSView(frame)
{
}

std::shared_ptr<NSStackView> NSStackView::stackViewWithViews(const std::vector<std::shared_ptr<NSView>>& views)
{
    auto stack = makeObject<NSStackView>();
    for (auto& view : views)
        stack->addArrangedSubview(view);
    return stack;
}

void NSStackView::noteIntrinsicSizeChange()
{
    // The superview may size the stack by its intrinsic size, so it has to lay out again too.
    if (auto parent = superview())
        parent->setNeedsLayout(true);
}

void NSStackView::setOrientation(NSUserInterfaceLayoutOrientation orientation)
{
    m_orientation = orientation;
    m_alignment = orientation == NSUserInterfaceLayoutOrientation::horizontal ? NSLayoutAttribute::centerY
                                                                              : NSLayoutAttribute::centerX;
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

void NSStackView::setAlignment(NSLayoutAttribute alignment)
{
    m_alignment = alignment;
    // The intrinsic size does not depend on the alignment, so the superview is not marked.
    setNeedsLayout(true);
}

void NSStackView::setDistribution(NSStackViewDistribution distribution)
{
    m_distribution = distribution;
    setNeedsLayout(true);
}

void NSStackView::setSpacing(CGFloat spacing)
{
    m_spacing = spacing;
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

void NSStackView::setEdgeInsets(NSEdgeInsets insets)
{
    m_edgeInsets = insets;
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

void NSStackView::setDetachesHiddenViews(bool detaches)
{
    m_detachesHiddenViews = detaches;
    setNeedsLayout(true);
}

void NSStackView::addArrangedSubview(const std::shared_ptr<NSView>& view)
{
    insertArrangedSubview(view, m_arrangedSubviews.size());
}

void NSStackView::insertArrangedSubview(const std::shared_ptr<NSView>& view, std::size_t index)
{
    if (!view)
        return;
    auto existing = std::find(m_arrangedSubviews.begin(), m_arrangedSubviews.end(), view);
    // Inserting a view that is already arranged moves it, and the index counts positions after its
    // removal: A inserted at 2 in A, B, C gives B, C, A. Its custom spacing is kept.
    if (existing != m_arrangedSubviews.end())
        m_arrangedSubviews.erase(existing);
    // An index past the end appends. This also covers addArrangedSubview() with a view already
    // listed, whose index is one too large after the removal.
    index = std::min(index, m_arrangedSubviews.size());
    m_arrangedSubviews.insert(m_arrangedSubviews.begin() + long(index), view);
    if (view->superview().get() != this)
        addSubview(view);
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

void NSStackView::removeArrangedSubview(const std::shared_ptr<NSView>& view)
{
    auto existing = std::find(m_arrangedSubviews.begin(), m_arrangedSubviews.end(), view);
    if (existing == m_arrangedSubviews.end())
        return;
    m_arrangedSubviews.erase(existing);
    // The spacing is keyed by address, so a stale entry could pass to a later view allocated at
    // the same place.
    m_customSpacing.erase(view.get());
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

void NSStackView::setCustomSpacing(CGFloat spacing, const std::shared_ptr<NSView>& afterView)
{
    if (!afterView)
        return;
    m_customSpacing[afterView.get()] = spacing;
    noteIntrinsicSizeChange();
    setNeedsLayout(true);
}

CGFloat NSStackView::customSpacingAfterView(const std::shared_ptr<NSView>& view) const
{
    auto found = m_customSpacing.find(view.get());
    return found == m_customSpacing.end() ? m_spacing : found->second;
}

std::vector<std::shared_ptr<NSView>> NSStackView::visibleViews() const
{
    std::vector<std::shared_ptr<NSView>> views;
    for (auto& view : m_arrangedSubviews) {
        // An arranged view removed from the stack's subviews is no longer arranged.
        if (view->superview().get() != this)
            continue;
        // With detaching off, a hidden view keeps its room and the gap after it.
        if (m_detachesHiddenViews && view->isHidden())
            continue;
        views.push_back(view);
    }
    return views;
}

NSSize NSStackView::measuredSize(const NSView& view) const
{
    // Each axis falls back to the current frame on its own. Because layout() writes frames, a view
    // without an intrinsic size that was stretched is measured at the stretched size next time.
    NSSize intrinsic = view.intrinsicContentSize();
    NSSize frame = view.frame().size;
    return { intrinsic.width == NSViewNoIntrinsicMetric ? frame.width : intrinsic.width,
        intrinsic.height == NSViewNoIntrinsicMetric ? frame.height : intrinsic.height };
}

NSSize NSStackView::intrinsicContentSize() const
{
    bool horizontal = m_orientation == NSUserInterfaceLayoutOrientation::horizontal;
    auto views = visibleViews();
    CGFloat main = 0, cross = 0;
    for (std::size_t index = 0; index < views.size(); ++index) {
        NSSize size = measuredSize(*views[index]);
        main += horizontal ? size.width : size.height;
        cross = std::max(cross, horizontal ? size.height : size.width);
        // No gap follows the last view: 50 x 20 and 30 x 40 in a row with spacing 8 need 88 x 40
        // plus the insets.
        if (index + 1 < views.size())
            main += customSpacingAfterView(views[index]);
    }
    CGFloat insetsX = m_edgeInsets.left + m_edgeInsets.right;
    CGFloat insetsY = m_edgeInsets.top + m_edgeInsets.bottom;
    return horizontal ? NSSize { main + insetsX, cross + insetsY } : NSSize { cross + insetsX, main + insetsY };
}

void NSStackView::setFrameSize(NSSize size)
{
    NSView::setFrameSize(size);
    setNeedsLayout(true);
}

namespace {

// Takes the missing room from the views that resist compression least along the stack first, among equals
// from the last view first.
void compress(
    const std::vector<std::shared_ptr<NSView>>& views, std::vector<CGFloat>& mains, CGFloat missing, bool horizontal)
{
    auto axis = horizontal ? NSLayoutConstraintOrientation::horizontal : NSLayoutConstraintOrientation::vertical;
    std::vector<std::size_t> order(views.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        auto pa = views[a]->contentCompressionResistancePriorityForOrientation(axis);
        auto pb = views[b]->contentCompressionResistancePriorityForOrientation(axis);
        // Breaking ties by the higher index puts later views first among equal priorities.
        return pa != pb ? pa < pb : a > b;
    });
    for (std::size_t index : order) {
        if (missing <= 0)
            break;
        // A view gives at most its whole length, so none turns negative. Lengths 50 and 30 of
        // equal priority with 40 missing become 40 and 0. If all are used up, the rest stays
        // missing.
        CGFloat taken = std::min(mains[index], missing);
        mains[index] -= taken;
        missing -= taken;
    }
}

} // namespace

void NSStackView::layout()
{
    NSView::layout();
    auto views = visibleViews();
    if (views.empty())
        return;
    bool horizontal = m_orientation == NSUserInterfaceLayoutOrientation::horizontal;
    NSRect area = bounds();
    // "Main" runs along the stack and "cross" across it; the code below works in these terms and
    // turns them back into x and y when it sets the frames.
    CGFloat mainStart = horizontal ? area.origin.x + m_edgeInsets.left : area.origin.y + m_edgeInsets.top;
    CGFloat mainLength = horizontal ? area.size.width - m_edgeInsets.left - m_edgeInsets.right
                                    : area.size.height - m_edgeInsets.top - m_edgeInsets.bottom;
    CGFloat crossStart = horizontal ? area.origin.y + m_edgeInsets.top : area.origin.x + m_edgeInsets.left;
    CGFloat crossLength = horizontal ? area.size.height - m_edgeInsets.top - m_edgeInsets.bottom
                                     : area.size.width - m_edgeInsets.left - m_edgeInsets.right;

    std::size_t count = views.size();
    // The last gap stays 0, which lets the loops treat each view alike.
    std::vector<CGFloat> mains(count), crosses(count), gaps(count, 0);
    std::vector<bool> flexible(count, false);
    for (std::size_t index = 0; index < count; ++index) {
        NSSize intrinsic = views[index]->intrinsicContentSize();
        NSSize size = measuredSize(*views[index]);
        mains[index] = horizontal ? size.width : size.height;
        crosses[index] = horizontal ? size.height : size.width;
        // Taken from the intrinsic size, because measuredSize() has already replaced the missing
        // metric with the frame's length.
        flexible[index] = (horizontal ? intrinsic.width : intrinsic.height) == NSViewNoIntrinsicMetric;
        if (index + 1 < count)
            gaps[index] = customSpacingAfterView(views[index]);
    }
    CGFloat gapTotal = std::accumulate(gaps.begin(), gaps.end(), 0.0);
    CGFloat contentTotal = std::accumulate(mains.begin(), mains.end(), 0.0);
    // Negative when the views do not fit. A length of 200 with views of 50 and 30 and a gap of 8
    // leaves 112.
    CGFloat extra = mainLength - gapTotal - contentTotal;

    switch (m_distribution) {
    case NSStackViewDistribution::fill: {
        if (extra > 0) {
            auto stretch = std::find(flexible.begin(), flexible.end(), true);
            std::size_t target = stretch == flexible.end() ? count - 1 : std::size_t(stretch - flexible.begin());
            mains[target] += extra;
        } else
            compress(views, mains, -extra, horizontal);
        break;
    }
    case NSStackViewDistribution::fillEqually: {
        // Measured lengths are ignored here: a length of 200 with a gap of 8 gives two views 96
        // each.
        CGFloat each = std::max(0.0, (mainLength - gapTotal) / CGFloat(count));
        std::fill(mains.begin(), mains.end(), each);
        break;
    }
    case NSStackViewDistribution::fillProportionally: {
        // Shrinking goes by compression resistance instead of proportion, so views of high
        // resistance keep their size longest.
        if (extra < 0 && contentTotal > 0) {
            compress(views, mains, -extra, horizontal);
            break;
        }
        CGFloat room = std::max(0.0, mainLength - gapTotal);
        for (auto& length : mains)
            length = contentTotal > 0 ? length * room / contentTotal : room / CGFloat(count);
        break;
    }
    case NSStackViewDistribution::equalSpacing:
        // Lengths stay as measured. A single view stays at the start, and missing room is left to
        // overflow the end.
        if (count > 1 && extra > 0) {
            CGFloat add = extra / CGFloat(count - 1);
            for (std::size_t index = 0; index + 1 < count; ++index)
                gaps[index] += add;
        }
        break;
    case NSStackViewDistribution::equalCentering:
        if (count > 1) {
            // Centres equally apart, the first view at the start and the last at the end.
            CGFloat firstCentre = mainStart + mains.front() / 2;
            CGFloat lastCentre = mainStart + mainLength - mains.back() / 2;
            // For views of 40, 60 and 20 in a length of 200, the outer centres are 20 and 190 and
            // the step is 85, giving gaps of 35 and 45.
            CGFloat step = (lastCentre - firstCentre) / CGFloat(count - 1);
            for (std::size_t index = 0; index + 1 < count; ++index) {
                CGFloat gap = step - mains[index] / 2 - mains[index + 1] / 2;
                // The set spacing is the minimum; where it wins, the centres are no longer equally
                // apart and the views may run past the end.
                gaps[index] = std::max(gaps[index], gap);
            }
        }
        break;
    case NSStackViewDistribution::gravityAreas:
        // Views are packed from the start at their measured lengths, with any leftover room after
        // the last one.
        break;
    }

    CGFloat position = mainStart;
    for (std::size_t index = 0; index < count; ++index) {
        CGFloat crossSize = crosses[index];
        CGFloat crossPosition = crossStart;
        switch (m_alignment) {
        case NSLayoutAttribute::width:
        case NSLayoutAttribute::height:
            crossSize = crossLength;
            break;
        case NSLayoutAttribute::centerX:
        case NSLayoutAttribute::centerY:
            // A view larger than the cross length gets a negative offset and sticks out equally on
            // both sides.
            crossPosition = crossStart + (crossLength - crossSize) / 2;
            break;
        case NSLayoutAttribute::bottom:
        case NSLayoutAttribute::trailing:
        case NSLayoutAttribute::right:
            crossPosition = crossStart + crossLength - crossSize;
            break;
        default:
            // Leading, top, left and the baseline attributes all align to the cross start.
            break;
        }
        NSRect frame = horizontal ? NSRect { { position, crossPosition }, { mains[index], crossSize } }
                                  : NSRect { { crossPosition, position }, { crossSize, mains[index] } };
        views[index]->setFrame(frame);
        position += mains[index] + gaps[index];
    }
}
