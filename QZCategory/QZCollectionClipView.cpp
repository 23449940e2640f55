/*
 * Turns wheel events into sideways movement of the clip bounds when the document is a collection
 * view with a horizontal flow layout, and leaves other events to the base class.
 */
#include "QZCollectionClipView.h"

#include "NSCollectionView.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSEvent.h"
#include "NSNotificationCenter.h"
#include "NSScrollView.h"

#include <cmath>

void QZCollectionClipView::scrollWheel(const std::shared_ptr<NSEvent>& event)
{
    auto collection = std::dynamic_pointer_cast<NSCollectionView>(documentView());
    auto flow = collection ? std::dynamic_pointer_cast<NSCollectionViewFlowLayout>(collection->collectionViewLayout())
                           : nullptr;
    if (!event || !flow || flow->scrollDirection() != NSCollectionViewScrollDirection::horizontal) {
        NSClipView::scrollWheel(event);
        return;
    }
    CGFloat deltaX = event->scrollingDeltaX(), deltaY = event->scrollingDeltaY();
    // The stronger axis wins, and its sign is kept.
    CGFloat delta = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    // Trackpads report points; wheels report lines.
    CGFloat factor = event->hasPreciseScrollingDeltas() ? 1.0 : 20.0;
    NSPoint origin = bounds().origin;
    // A wheel step of -3 lines gives -3 * 20 = -60, and subtracting it moves the origin 60 points
    // to the right.
    setBoundsOrigin({ origin.x - delta * factor, origin.y });
    // Moving the bounds by hand bypasses the normal scrolling, so listeners to live scrolling are
    // told here, with the enclosing view as the sender.
    NSNotificationCenter::defaultCenter()->postNotificationName(NSScrollViewDidLiveScrollNotification, superview());
}
