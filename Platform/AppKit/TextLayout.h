#pragma once

#include "CGGeometry.h"
#include "NSStringAttributes.h"

#include <memory>
#include <optional>
#include <string>

typedef struct _PangoLayout PangoLayout;

class NSGraphicsContext;

// One text laid out in lines with pango: measured once, drawable many times. Without a width the text takes one
// line per paragraph; with one, lines break at it (by the attributes' line-break mode) and the height is
// unlimited. Sizes are unrounded points. A layout is used on one thread at a time.
class TextLayout {
public:
    TextLayout(const std::string& text, const NSStringAttributes& = {}, std::optional<CGFloat> width = std::nullopt);
    // The same layout, kept per thread for text, font, colour, paragraph style and width drawn before: views
    // draw and measure the same strings frame after frame, and rows made anew show the same titles.
    static std::shared_ptr<const TextLayout> shared(
        const std::string& text, const NSStringAttributes& = {}, std::optional<CGFloat> width = std::nullopt);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The used size: the widest line and the height of all lines; zero for the empty text.
    NSSize size() const { return m_size; }
    // The size at the line-fragment origin: {{0, 0}, size()}.
    NSRect boundingRect() const { return { { 0, 0 }, m_size }; }
    int lineCount() const;
    // The distance from the top of the first line to its baseline.
    CGFloat firstBaselineOffset() const;

    // Draws the text with its top left corner at the point's visual top left: in an unflipped context the text
    // hangs below point.y + size().height, in a flipped one below point.y. Uses the foreground colour.
    void drawAtPoint(NSGraphicsContext&, NSPoint origin) const;
    // Draws from the top of the rectangle, clipped to it (alignment applies across the layout's width).
    void drawInRect(NSGraphicsContext&, const NSRect&) const;

private:
    void drawTopLeft(NSGraphicsContext&, CGFloat x, CGFloat visualTop) const;

    PangoLayout* m_layout;
    NSStringAttributes m_attributes;
    NSSize m_size;
    CGFloat m_offsetX { 0 };
    bool m_empty;
};
