/*
 * Draws the layer's string over the base layer's content by translating the layer's string-valued
 * modes into text attributes and handing them to the string drawing code with the layer's bounds.
 */
#include "CATextLayer.h"

#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"

void CATextLayer::drawInContext(NSGraphicsContext& context)
{
    CALayer::drawInContext(context);
    if (!m_string || m_string->empty())
        return;
    // Only the name is taken from the set font; the size comes from the layer. A 12 point font in
    // a layer with fontSize 36 is drawn at 36.
    auto font = m_font ? NSFont::fontWithName(m_font->fontName(), m_fontSize) : NSFont::systemFontOfSize(m_fontSize);
    NSStringAttributes attributes;
    // The lookup by name can give null, and the system font then steps in.
    attributes.font = font ? font : NSFont::systemFontOfSize(m_fontSize);
    if (m_foregroundColor)
        attributes.foregroundColor = NSColor::colorWithCGColor(*m_foregroundColor);
    attributes.alignment = m_alignmentMode == kCAAlignmentRight ? NSTextAlignment::right
        : m_alignmentMode == kCAAlignmentCenter                 ? NSTextAlignment::center
        : m_alignmentMode == kCAAlignmentJustified              ? NSTextAlignment::justified
        : m_alignmentMode == kCAAlignmentLeft                   ? NSTextAlignment::left
                                                                : NSTextAlignment::natural;
    // Wrapping wins: the truncation mode counts only for unwrapped text.
    attributes.lineBreakMode = m_wrapped          ? NSLineBreakMode::byWordWrapping
        : m_truncationMode == kCATruncationStart  ? NSLineBreakMode::byTruncatingHead
        : m_truncationMode == kCATruncationEnd    ? NSLineBreakMode::byTruncatingTail
        : m_truncationMode == kCATruncationMiddle ? NSLineBreakMode::byTruncatingMiddle
                                                  : NSLineBreakMode::byClipping;
    NSStringDrawInRect(*m_string, bounds(), attributes);
}
