/*
 * Computes the frames of items, headers and footers in one pass over the sections and stores them
 * for later lookup. prepareLayout does all the work, moving a running position down the content;
 * the other methods only read its results, so they are out of date until it runs again after a
 * change of data, bounds or settings. It takes counts and bounds from the collection view, which
 * calls it from placeElements.
 */
#include "NSCollectionViewFlowLayout.h"

#include "NSCollectionView.h"

#include <algorithm>

void NSCollectionViewFlowLayout::prepareLayout()
{
    // Old results go first, so a layout detached from its view reports no elements and a zero
    // size.
    m_itemFrames.clear();
    m_supplementary.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    // The cast gives null for a delegate that does not implement the flow-layout questions; the
    // layout's own values then apply throughout.
    auto flowDelegate = std::dynamic_pointer_cast<NSCollectionViewDelegateFlowLayout>(view->delegate());
    bool vertical = m_scrollDirection == NSCollectionViewScrollDirection::vertical;
    NSSize bounds = view->bounds().size;
    // Along the lines ("across") is the width of a vertical grid; lines follow each other "down" it.
    CGFloat acrossLength = vertical ? bounds.width : bounds.height;
    // The rest of the method works in across and down terms, and only this helper knows the real
    // axes. makeRect(10, 100, 50, 20) gives x 10, y 100, 50 by 20 in a vertical grid, and x 100, y
    // 10, 20 by 50 in a horizontal one.
    auto makeRect = [vertical](CGFloat across, CGFloat down, CGFloat acrossSize, CGFloat downSize) {
        return vertical ? NSRect { { across, down }, { acrossSize, downSize } }
                        : NSRect { { down, across }, { downSize, acrossSize } };
    };

    CGFloat down = 0;
    long sections = view->numberOfSections();
    for (long section = 0; section < sections; ++section) {
        NSSize header = m_headerReferenceSize;
        NSSize footer = m_footerReferenceSize;
        NSEdgeInsets inset = m_sectionInset;
        CGFloat lineSpacing = m_minimumLineSpacing;
        CGFloat itemSpacing = m_minimumInteritemSpacing;
        if (flowDelegate) {
            header = flowDelegate->referenceSizeForHeaderInSection(*view, *this, section).value_or(header);
            footer = flowDelegate->referenceSizeForFooterInSection(*view, *this, section).value_or(footer);
            inset = flowDelegate->insetForSectionAtIndex(*view, *this, section).value_or(inset);
            lineSpacing
                = flowDelegate->minimumLineSpacingForSectionAtIndex(*view, *this, section).value_or(lineSpacing);
            itemSpacing
                = flowDelegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, section).value_or(itemSpacing);
        }
        CGFloat insetAcrossStart = vertical ? inset.left : inset.top;
        CGFloat insetAcrossEnd = vertical ? inset.right : inset.bottom;
        CGFloat insetDownStart = vertical ? inset.top : inset.left;
        CGFloat insetDownEnd = vertical ? inset.bottom : inset.right;

        CGFloat headerDown = vertical ? header.height : header.width;
        // A header without extent gets no entry, which is how the collection view learns to show
        // none. Headers and footers span the full length and ignore the section insets.
        if (headerDown > 0)
            m_supplementary.push_back({ { std::size_t(section), 0 }, NSCollectionElementKindSectionHeader,
                makeRect(0, down, acrossLength, headerDown) });
        down += headerDown + insetDownStart;

        long count = view->numberOfItemsInSection(section);
        std::vector<NSSize> sizes;
        for (long item = 0; item < count; ++item) {
            NSIndexPath path { std::size_t(section), std::size_t(item) };
            NSSize size = m_itemSize;
            if (flowDelegate)
                size = flowDelegate->sizeForItemAtIndexPath(*view, *this, path).value_or(size);
            sizes.push_back({ std::max(0.0, size.width), std::max(0.0, size.height) });
        }
        // With a length of 300 and insets of 10, 280 is available. Items 50 wide with spacing 10
        // use 50, 110, 170, then 230; a fifth would need 290, so the line holds four.
        CGFloat available = acrossLength - insetAcrossStart - insetAcrossEnd;
        long first = 0;
        while (first < count) {
            // Fill one line: at least one item, then as many as fit with the minimum spacing.
            long last = first;
            CGFloat used = vertical ? sizes[std::size_t(first)].width : sizes[std::size_t(first)].height;
            while (last + 1 < count) {
                CGFloat next = vertical ? sizes[std::size_t(last + 1)].width : sizes[std::size_t(last + 1)].height;
                if (used + itemSpacing + next > available)
                    break;
                used += itemSpacing + next;
                ++last;
            }
            long itemsInLine = last - first + 1;
            bool fullLine = last + 1 < count;
            CGFloat spacing = itemSpacing;
            // The four items above share the 50 left over in three gaps, so spacing becomes about
            // 26.7 and the last item ends at 290, on the right inset. A line of one item has no
            // gap, and the test avoids dividing by zero.
            if (fullLine && itemsInLine > 1)
                spacing = itemSpacing + (available - used) / CGFloat(itemsInLine - 1);
            CGFloat lineDown = 0;
            for (long item = first; item <= last; ++item)
                lineDown
                    = std::max(lineDown, vertical ? sizes[std::size_t(item)].height : sizes[std::size_t(item)].width);
            CGFloat across = insetAcrossStart;
            for (long item = first; item <= last; ++item) {
                NSSize size = sizes[std::size_t(item)];
                CGFloat itemAcross = vertical ? size.width : size.height;
                CGFloat itemDown = vertical ? size.height : size.width;
                m_itemFrames[{ std::size_t(section), std::size_t(item) }]
                    = makeRect(across, down + (lineDown - itemDown) / 2, itemAcross, itemDown);
                across += itemAcross + spacing;
            }
            down += lineDown;
            // Line spacing goes between lines only, so the bottom inset follows directly after the
            // last one.
            if (last + 1 < count)
                down += lineSpacing;
            // Each line takes at least one item, even one larger than the available length, so the
            // loop always moves forward.
            first = last + 1;
        }
        // A section without items still takes up its header, both insets and its footer.
        down += insetDownEnd;
        CGFloat footerDown = vertical ? footer.height : footer.width;
        if (footerDown > 0)
            m_supplementary.push_back({ { std::size_t(section), 0 }, NSCollectionElementKindSectionFooter,
                makeRect(0, down, acrossLength, footerDown) });
        down += footerDown;
    }
    m_contentSize = vertical ? NSSize { acrossLength, down } : NSSize { down, acrossLength };
}

std::optional<NSCollectionViewLayoutAttributes> NSCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& path) const
{
    auto found = m_itemFrames.find(path);
    if (found == m_itemFrames.end())
        return std::nullopt;
    // The element kind stays empty for items; headers and footers carry theirs.
    return NSCollectionViewLayoutAttributes { path, {}, found->second };
}

std::optional<NSCollectionViewLayoutAttributes> NSCollectionViewFlowLayout::layoutAttributesForSupplementaryView(
    const std::string& kind, std::size_t section) const
{
    // A linear search is enough here, as each section adds at most two entries.
    for (auto& attributes : m_supplementary) {
        if (attributes.representedElementKind == kind && attributes.indexPath.section == section)
            return attributes;
    }
    return std::nullopt;
}

std::vector<NSCollectionViewLayoutAttributes> NSCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const NSRect& rect) const
{
    std::vector<NSCollectionViewLayoutAttributes> result;
    for (auto& [path, frame] : m_itemFrames) {
        // Items with no width or height are reported for every rectangle, wherever they lie, while
        // headers and footers must intersect it. Items come first, in index path order.
        if (CGRectIntersectsRect(frame, rect) || frame.size.width == 0 || frame.size.height == 0)
            result.push_back({ path, {}, frame });
    }
    for (auto& attributes : m_supplementary) {
        if (CGRectIntersectsRect(attributes.frame, rect))
            result.push_back(attributes);
    }
    return result;
}
