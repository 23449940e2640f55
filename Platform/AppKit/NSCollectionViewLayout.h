#pragma once

#include "CGGeometry.h"
#include "NSIndexPath.h"
#include "NSObject.h"

#include <memory>
#include <optional>
#include <vector>

class NSCollectionView;

inline const std::string NSCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string NSCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

// Where a layout puts one element: an item (no kind) or a supplementary view of a kind, and its frame in the
// collection view's (flipped) coordinates.
struct NSCollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    std::string representedElementKind;
    NSRect frame {};
};

// The base of collection-view layouts: prepares the positions of every element for its collection view
// (held weakly) and answers them. The base places nothing. Main thread only.
class NSCollectionViewLayout : public NSObject {
public:
    std::shared_ptr<NSCollectionView> collectionView() const { return m_collectionView.lock(); }
    void setCollectionView(const std::shared_ptr<NSCollectionView>& view) { m_collectionView = view; }

    virtual void prepareLayout() { }
    virtual NSSize collectionViewContentSize() const { return {}; }
    virtual std::optional<NSCollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath&) const
    {
        return std::nullopt;
    }
    virtual std::vector<NSCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const NSRect&) const
    {
        return {};
    }
    void invalidateLayout();

private:
    std::weak_ptr<NSCollectionView> m_collectionView;
};

using NSCollectionViewLayoutRef = std::shared_ptr<NSCollectionViewLayout>;
