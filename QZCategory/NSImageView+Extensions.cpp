/*
 * Crops and scales an image view's picture to fill its frame: the view is read up front, the
 * drawing works from captured values on a global queue, and the main queue sets the result.
 */
#include "NSImageView+Extensions.h"

#include "DispatchQueue.h"
#include "NSImage.h"

void aspectFill(NSImageView& view)
{
    auto image = view.image();
    if (!image)
        return;
    CGFloat iw = image->size().width, ih = image->size().height;
    CGFloat vw = view.frame().size.width, vh = view.frame().size.height;
    if (!(iw > 0) || !(ih > 0) || !(vw > 0) || !(vh > 0))
        return;

    // The longer side is trimmed: a 300 by 300 image in a 200 by 100 view gives a 300 by 150 crop
    // starting at (0, 75).
    CGSize crop = vw / vh < iw / ih ? CGSize { ih * vw / vh, ih } : CGSize { iw, iw * vh / vw };
    CGRect from = CGRectMake((iw - crop.width) / 2, (ih - crop.height) / 2, crop.width, crop.height);
    auto filled = makeObject<NSImage>(CGSize { vw, vh });
    // Weak, so a pending drawing does not keep the view alive; if the view is gone by then, the
    // result is dropped.
    std::weak_ptr<NSImageView> weakView = std::static_pointer_cast<NSImageView>(view.shared_from_this());

    DispatchQueue::global(DispatchQoS::Default)->async([image, filled, from, vw, vh, weakView] {
        filled->lockFocus();
        image->drawInRect(CGRectMake(0, 0, vw, vh),
            { .fromRect = from, .operation = NSCompositingOperation::copy, .fraction = 1.0, .respectFlipped = true });
        filled->unlockFocus();
        DispatchQueue::main()->async([filled, weakView] {
            if (auto view = weakView.lock())
                view->setImage(filled);
        });
    });
}
