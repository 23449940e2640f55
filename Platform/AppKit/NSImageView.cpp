/*
 * Places an image within a view's bounds and draws it there. The setters store what they are given
 * and mark the view for redraw, and nothing is computed until then. drawRect takes its rectangle
 * from imageRect, which works out the scaled size and then the aligned origin from the current
 * bounds, so a resized view needs no stored layout.
 */
#include "NSImageView.h"

#include "NSColor.h"
#include "NSImage.h"

#include <algorithm>

NSImageView::NSImageView(const NSRect& frame)
    : NSControl(frame)
{
}

std::shared_ptr<NSImageView> NSImageView::imageViewWithImage(const std::shared_ptr<NSImage>& image)
{
    auto view = makeObject<NSImageView>();
    view->setImage(image);
    // The frame takes the image's own size, so the image starts out unscaled; without an image the
    // frame stays empty.
    if (image)
        view->setFrameSize(image->size());
    return view;
}

void NSImageView::setImage(std::shared_ptr<NSImage> image)
{
    m_image = std::move(image);
    // The intrinsic size comes from the image, so layout must ask again; scaling and alignment do
    // not affect it.
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSImageView::setImageScaling(NSImageScaling scaling)
{
    m_imageScaling = scaling;
    setNeedsDisplay(true);
}

void NSImageView::setImageAlignment(NSImageAlignment alignment)
{
    m_imageAlignment = alignment;
    setNeedsDisplay(true);
}

void NSImageView::setContentTintColor(std::shared_ptr<NSColor> color)
{
    m_contentTintColor = std::move(color);
    setNeedsDisplay(true);
}

NSSize NSImageView::intrinsicContentSize() const
{
    if (!m_image)
        return { NSViewNoIntrinsicMetric, NSViewNoIntrinsicMetric };
    return m_image->size();
}

NSRect NSImageView::imageRect() const
{
    // An image without area has no proportions to scale by, so it gets the empty rectangle.
    if (!m_image || m_image->size().width <= 0 || m_image->size().height <= 0)
        return {};
    NSRect box = bounds();
    NSSize size = scaledImageSize(m_image->size(), box.size, m_imageScaling);
    CGFloat left = box.origin.x;
    // In a box 100 wide at x 0, an image scaled to 40 gets left 0, midX 30 and right 60.
    CGFloat midX = box.origin.x + (box.size.width - size.width) / 2;
    CGFloat right = CGRectGetMaxX(box) - size.width;
    // Vertical positions in the view's own coordinates: "top" is the low y of a flipped view.
    CGFloat low = box.origin.y;
    CGFloat midY = box.origin.y + (box.size.height - size.height) / 2;
    CGFloat high = CGRectGetMaxY(box) - size.height;
    CGFloat top = isFlipped() ? low : high;
    CGFloat bottom = isFlipped() ? high : low;
    NSPoint origin { midX, midY };
    switch (m_imageAlignment) {
    case NSImageAlignment::center:
        break;
    case NSImageAlignment::top:
        origin = { midX, top };
        break;
    case NSImageAlignment::topLeft:
        origin = { left, top };
        break;
    case NSImageAlignment::topRight:
        origin = { right, top };
        break;
    case NSImageAlignment::left:
        origin = { left, midY };
        break;
    case NSImageAlignment::bottom:
        origin = { midX, bottom };
        break;
    case NSImageAlignment::bottomLeft:
        origin = { left, bottom };
        break;
    case NSImageAlignment::bottomRight:
        origin = { right, bottom };
        break;
    case NSImageAlignment::right:
        origin = { right, midY };
        break;
    }
    return { origin, size };
}

void NSImageView::drawRect(const NSRect&)
{
    if (!m_image)
        return;
    // Tinting goes to a local pointer, so m_image keeps the untinted template and a later colour
    // starts from it again.
    auto image = m_image;
    if (m_contentTintColor && image->isTemplate())
        image = image->tintedWithColor(*m_contentTintColor);
    image->drawInRect(imageRect());
}
