#pragma once

#include "NSCollectionViewLayout.h"

#include <map>

enum class NSCollectionViewScrollDirection { vertical = 0, horizontal = 1 };

// Lines of items, section after section: in a vertical grid, items run left to right and lines top to bottom
// (horizontal grids swap the axes). Each section has a header, its insets, its lines and a footer; items
// keep at least the minimum interitem spacing within a line and lines the minimum line spacing. A full line
// (one followed by another line of its section) spreads its items over the width, the first at the left inset
// and the last at the right inset; the last line keeps the minimum spacing. Items are centred across their
// line. Sizes, insets, spacings and header and footer sizes come from the collection view's flow-layout
// delegate where it answers, else from the layout's own values. Main thread only.
class NSCollectionViewFlowLayout : public NSCollectionViewLayout {
public:
    NSSize itemSize() const { return m_itemSize; }
    void setItemSize(NSSize size)
    {
        m_itemSize = size;
        invalidateLayout();
    }
    NSSize estimatedItemSize() const { return m_estimatedItemSize; }
    void setEstimatedItemSize(NSSize size) { m_estimatedItemSize = size; }
    CGFloat minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(CGFloat spacing)
    {
        m_minimumLineSpacing = spacing;
        invalidateLayout();
    }
    CGFloat minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(CGFloat spacing)
    {
        m_minimumInteritemSpacing = spacing;
        invalidateLayout();
    }
    NSEdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(NSEdgeInsets inset)
    {
        m_sectionInset = inset;
        invalidateLayout();
    }
    NSCollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(NSCollectionViewScrollDirection direction)
    {
        m_scrollDirection = direction;
        invalidateLayout();
    }
    NSSize headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(NSSize size)
    {
        m_headerReferenceSize = size;
        invalidateLayout();
    }
    NSSize footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(NSSize size)
    {
        m_footerReferenceSize = size;
        invalidateLayout();
    }

    void prepareLayout() override;
    NSSize collectionViewContentSize() const override { return m_contentSize; }
    std::optional<NSCollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const NSIndexPath&) const override;
    std::vector<NSCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const NSRect&) const override;
    // The header or footer frame of a section (kind NSCollectionElementKindSectionHeader / ...Footer); none when its
    // size is zero.
    std::optional<NSCollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const std::string& kind, std::size_t section) const;

private:
    NSSize m_itemSize { 50, 50 };
    NSSize m_estimatedItemSize {};
    CGFloat m_minimumLineSpacing { 10 };
    CGFloat m_minimumInteritemSpacing { 10 };
    NSEdgeInsets m_sectionInset {};
    NSCollectionViewScrollDirection m_scrollDirection { NSCollectionViewScrollDirection::vertical };
    NSSize m_headerReferenceSize {};
    NSSize m_footerReferenceSize {};

    NSSize m_contentSize {};
    std::map<NSIndexPath, NSRect> m_itemFrames;
    std::vector<NSCollectionViewLayoutAttributes> m_supplementary;
};

using NSCollectionViewFlowLayoutRef = std::shared_ptr<NSCollectionViewFlowLayout>;
