#pragma once

#include <memory>

class NSColor;
class NSFont;

enum class NSTextAlignment { left, right, center, justified, natural };

enum class NSLineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

// The attributes of drawn or measured text: font (none: the system font of the default size), colour (none:
// black), and the paragraph style: alignment, line breaking and the extra space in points between the lines of a
// paragraph (negative counts as none).
struct NSStringAttributes {
    std::shared_ptr<NSFont> font {};
    std::shared_ptr<NSColor> foregroundColor {};
    NSTextAlignment alignment { NSTextAlignment::natural };
    NSLineBreakMode lineBreakMode { NSLineBreakMode::byWordWrapping };
    double lineSpacing { 0 };
};
