/*
 * Each call gets a layout from TextLayout::shared, passing a width only where lines should wrap,
 * and then measures or draws with it.
 */
#include "NSStringDrawing.h"

#include "NSGraphicsContext.h"
#include "TextLayout.h"

NSSize NSStringSizeWithAttributes(const std::string& text, const NSStringAttributes& attributes)
{
    return TextLayout::shared(text, attributes)->size();
}

NSRect NSStringBoundingRectWithSize(
    const std::string& text, NSSize size, unsigned options, const NSStringAttributes& attributes)
{
    if (options & NSStringDrawingUsesLineFragmentOrigin)
        return TextLayout::shared(text, attributes, size.width)->boundingRect();
    auto layout = TextLayout::shared(text, attributes);
    NSSize used = layout->size();
    if (used.height == 0)
        return CGRectZero;
    // The box is placed relative to the first baseline: with a baseline 12 below the top of a
    // 15-high line, origin.y is 12 - 15 = -3. Further paragraphs add height and push it lower.
    return { { 0, layout->firstBaselineOffset() - used.height }, used };
}

void NSStringDrawAtPoint(const std::string& text, NSPoint point, const NSStringAttributes& attributes)
{
    if (auto context = NSGraphicsContext::currentContext())
        TextLayout::shared(text, attributes)->drawAtPoint(*context, point);
}

void NSStringDrawInRect(const std::string& text, const NSRect& rect, const NSStringAttributes& attributes)
{
    if (auto context = NSGraphicsContext::currentContext())
        TextLayout::shared(text, attributes, CGRectGetWidth(rect))->drawInRect(*context, rect);
}
