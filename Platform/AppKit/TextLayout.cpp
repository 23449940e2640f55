/*
 * Turns a string and its attributes into a Pango layout, measures it at once and later paints it
 * through cairo. The constructor does all the configuration, so line breaks, size and horizontal
 * offset are fixed from then on and the other methods only read them. Methods that call Pango hold
 * PangoBackend's lock meanwhile. Both ways of drawing end in one routine that expects the visual
 * top edge, whichever way the context's y axis runs.
 */
#include "TextLayout.h"

#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "PangoBackend.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <pango/pangocairo.h>

namespace {

// Pango keeps widths as int in 1/1024 points; wider limits mean no wrapping at all.
constexpr CGFloat kLargestWrappingWidth = 1e6;

} // namespace

TextLayout::TextLayout(const std::string& text, const NSStringAttributes& attributes, std::optional<CGFloat> width)
    : m_layout(PangoBackend::createLayout())
    , m_attributes(attributes)
    , m_empty(text.empty())
{
    auto held = PangoBackend::lock();
    // The font is filled in on the member copy, so the layout keeps alive the font it was measured
    // with.
    if (!m_attributes.font)
        m_attributes.font = NSFont::systemFontOfSize(NSFont::systemFontSize());
    pango_layout_set_font_description(m_layout, m_attributes.font->pangoDescription());
    // The length passed is that of the validated text, which may differ from the input's. Pango
    // copies the bytes, so the local string may go out of scope.
    std::string valid = PangoBackend::validUTF8(text);
    pango_layout_set_text(m_layout, valid.c_str(), int(valid.size()));
    // Pango puts the spacing between lines only, as the paragraph style does; not after the last line.
    if (m_attributes.lineSpacing > 0 && std::isfinite(m_attributes.lineSpacing))
        pango_layout_set_spacing(m_layout, int(std::lround(std::min(m_attributes.lineSpacing, 1e4) * PANGO_SCALE)));

    // A missing, zero, negative or NaN width leaves the layout unwrapped. Below the limit the
    // scaled value fits an int: 1e6 * 1024 is 1,024,000,000, under 2,147,483,647.
    bool wraps = width && *width > 0 && *width < kLargestWrappingWidth;
    if (wraps && m_attributes.lineBreakMode != NSLineBreakMode::byClipping) {
        pango_layout_set_width(m_layout, int(std::lround(*width * PANGO_SCALE)));
        switch (m_attributes.lineBreakMode) {
        case NSLineBreakMode::byWordWrapping:
            // Breaks between words, and inside a word only when it is too wide for a line of its
            // own.
            pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
            break;
        case NSLineBreakMode::byCharWrapping:
            pango_layout_set_wrap(m_layout, PANGO_WRAP_CHAR);
            break;
        // With a width but no height set, Pango shortens each paragraph to one line, so the
        // truncating modes do not wrap.
        case NSLineBreakMode::byTruncatingHead:
            pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_START);
            break;
        case NSLineBreakMode::byTruncatingTail:
            pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_END);
            break;
        case NSLineBreakMode::byTruncatingMiddle:
            pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_MIDDLE);
            break;
        case NSLineBreakMode::byClipping:
            break;
        }
        switch (m_attributes.alignment) {
        case NSTextAlignment::right:
            pango_layout_set_alignment(m_layout, PANGO_ALIGN_RIGHT);
            break;
        case NSTextAlignment::center:
            pango_layout_set_alignment(m_layout, PANGO_ALIGN_CENTER);
            break;
        case NSTextAlignment::justified:
            pango_layout_set_justify(m_layout, TRUE);
            break;
        case NSTextAlignment::left:
        case NSTextAlignment::natural:
            break;
        }
    }

    // Pango gives even an empty text the height of one line, so the extents are taken over only
    // when there is text. They are in 1/1024 points: 51200 is 50 points.
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    if (!m_empty)
        m_size = { CGFloat(logical.width) / PANGO_SCALE, CGFloat(logical.height) / PANGO_SCALE };

    // A clipped line in a box is aligned by hand, since pango aligns only lines it may wrap.
    if (width && *width > 0 && pango_layout_get_width(m_layout) < 0 && std::isfinite(*width)) {
        // In a box of 100 points a line of 60 moves by 20 when centred and by 40 when
        // right-aligned. A line of 140 gets -20 or -40 and so starts left of the box.
        if (m_attributes.alignment == NSTextAlignment::center)
            m_offsetX = (*width - m_size.width) / 2;
        else if (m_attributes.alignment == NSTextAlignment::right)
            m_offsetX = *width - m_size.width;
    }
}

std::shared_ptr<const TextLayout> TextLayout::shared(
    const std::string& text, const NSStringAttributes& attributes, std::optional<CGFloat> width)
{
    // Fonts and colours are immutable and each kept layout holds its own, so their addresses identify them.
    struct Key {
        std::string text;
        const NSFont* font;
        const NSColor* colour;
        NSTextAlignment alignment;
        NSLineBreakMode lineBreakMode;
        double lineSpacing;
        std::optional<CGFloat> width;
        auto operator<=>(const Key&) const = default;
    };
    // Enough for every string of a few windows; a thread drawing more starts afresh.
    constexpr std::size_t kKept = 1024;
    // Each thread has its own map, so the lookup needs no lock.
    thread_local std::map<Key, std::shared_ptr<const TextLayout>> kept;
    // Resolved before the key is made: the layout then retains the very font whose address is in
    // the key, and no other font can take that address while the entry exists.
    auto font = attributes.font ? attributes.font : NSFont::systemFontOfSize(NSFont::systemFontSize());
    // NaN would break the ordering the map relies on, and an infinite width lays out just as none
    // does. Spacing that is not finite becomes 0 in the key for the same reason; the constructor
    // ignores it too.
    if (width && !std::isfinite(*width))
        width = std::nullopt;
    Key key { text, font.get(), attributes.foregroundColor.get(), attributes.alignment, attributes.lineBreakMode,
        std::isfinite(attributes.lineSpacing) ? attributes.lineSpacing : 0, width };
    auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    // Layouts that callers still hold outlive the clearing through their shared pointers.
    if (kept.size() >= kKept)
        kept.clear();
    auto resolved = attributes;
    resolved.font = std::move(font);
    auto layout = std::make_shared<const TextLayout>(text, resolved, width);
    kept.emplace(std::move(key), layout);
    return layout;
}

TextLayout::~TextLayout()
{
    auto held = PangoBackend::lock();
    g_object_unref(m_layout);
}

int TextLayout::lineCount() const
{
    auto held = PangoBackend::lock();
    // Pango counts one line even in an empty text.
    return m_empty ? 0 : pango_layout_get_line_count(m_layout);
}

// For the empty text this is still the baseline of Pango's one blank line, although size() is
// zero.
CGFloat TextLayout::firstBaselineOffset() const
{
    auto held = PangoBackend::lock();
    return CGFloat(pango_layout_get_baseline(m_layout)) / PANGO_SCALE;
}

void TextLayout::drawTopLeft(NSGraphicsContext& context, CGFloat x, CGFloat visualTop) const
{
    if (m_empty)
        return;
    cairo_t* cr = context.cairo();
    CGColor color
        = m_attributes.foregroundColor ? m_attributes.foregroundColor->CGColorValue() : CGColor { 0, 0, 0, 1 };
    cairo_save(cr);
    // Moving comes before mirroring, so x and visualTop count in the context's own coordinates.
    // Pango's y grows downwards: in an unflipped context with the top at 120, a point 10 further
    // down lands at 110.
    cairo_translate(cr, x + m_offsetX, visualTop);
    if (!context.isFlipped())
        cairo_scale(cr, 1, -1);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
        auto held = PangoBackend::lock();
        pango_cairo_show_layout(cr, m_layout);
    }
    cairo_restore(cr);
}

void TextLayout::drawAtPoint(NSGraphicsContext& context, NSPoint origin) const
{
    // With y 20 and a height of 30, the top in an unflipped context is at 50.
    drawTopLeft(context, origin.x, context.isFlipped() ? origin.y : origin.y + m_size.height);
}

void TextLayout::drawInRect(NSGraphicsContext& context, const NSRect& rect) const
{
    // Negative sizes are normalised first, so the edges used below are the true ones. The text is
    // not laid out again for the rectangle; what does not fit is cut by the clip.
    CGRect r = CGRectStandardize(rect);
    if (CGRectIsEmpty(r))
        return;
    context.saveGraphicsState();
    context.clipToRect(r);
    drawTopLeft(context, r.origin.x, context.isFlipped() ? CGRectGetMinY(r) : CGRectGetMaxY(r));
    context.restoreGraphicsState();
}
