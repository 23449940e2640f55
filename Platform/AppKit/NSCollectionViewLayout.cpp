/*
 * Asks the collection view, if it still exists, to lay out again.
 */
#include "NSCollectionViewLayout.h"

#include "NSCollectionView.h"

void NSCollectionViewLayout::invalidateLayout()
{
    if (auto view = m_collectionView.lock())
        view->setNeedsLayout(true);
}
