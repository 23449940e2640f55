/*
 * Holds the text, font, colour and layout modes of a text layer. The setters only store values;
 * drawInContext reads them all afresh each time it runs, so the order in which they are set does
 * not matter. The modes are strings compared by content, so an equal string made elsewhere works
 * as well as the constants.
 */
#pragma once

#include "CALayer.h"

#include <string>

// A forward declaration is enough, because the header only holds a shared_ptr to the font.
class NSFont;

using CATextLayerAlignmentMode = std::string;
inline const CATextLayerAlignmentMode kCAAlignmentNatural = "natural";
inline const CATextLayerAlignmentMode kCAAlignmentLeft = "left";
inline const CATextLayerAlignmentMode kCAAlignmentRight = "right";
inline const CATextLayerAlignmentMode kCAAlignmentCenter = "center";
inline const CATextLayerAlignmentMode kCAAlignmentJustified = "justified";

using CATextLayerTruncationMode = std::string;
inline const CATextLayerTruncationMode kCATruncationNone = "none";
inline const CATextLayerTruncationMode kCATruncationStart = "start";
inline const CATextLayerTruncationMode kCATruncationEnd = "end";
inline const CATextLayerTruncationMode kCATruncationMiddle = "middle";

// A layer that draws one text from its top left. The foreground colour is opaque white by default and the font
// Helvetica-like at 36 points, as on the platform.
class CATextLayer : public CALayer {
public:
    static std::shared_ptr<CATextLayer> layer() { return makeObject<CATextLayer>(); }

    // None: no text set (the platform's nil string).
    const std::optional<std::string>& string() const { return m_string; }
    // An empty string draws like none: just the base layer's content.
    void setString(std::optional<std::string> text) { m_string = std::move(text); }
    const std::shared_ptr<NSFont>& font() const { return m_font; }
    // The font's own size is not used for drawing; set fontSize for that. Null selects the system
    // font.
    void setFont(std::shared_ptr<NSFont> font) { m_font = std::move(font); }
    CGFloat fontSize() const { return m_fontSize; }
    void setFontSize(CGFloat size) { m_fontSize = size; }
    const std::optional<CGColor>& foregroundColor() const { return m_foregroundColor; }
    // None leaves the colour of the text attributes at their own default, not at this layer's
    // white.
    void setForegroundColor(std::optional<CGColor> color) { m_foregroundColor = color; }
    const CATextLayerAlignmentMode& alignmentMode() const { return m_alignmentMode; }
    // A mode that matches no constant is drawn as natural.
    void setAlignmentMode(CATextLayerAlignmentMode mode) { m_alignmentMode = std::move(mode); }
    const CATextLayerTruncationMode& truncationMode() const { return m_truncationMode; }
    // Has no effect while isWrapped() is true. A mode that matches no constant clips, as none
    // does.
    void setTruncationMode(CATextLayerTruncationMode mode) { m_truncationMode = std::move(mode); }
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool wrapped) { m_wrapped = wrapped; }

    void drawInContext(NSGraphicsContext&) override;

private:
    std::optional<std::string> m_string;
    std::shared_ptr<NSFont> m_font;
    CGFloat m_fontSize { 36 };
    std::optional<CGColor> m_foregroundColor { CGColor { 1, 1, 1, 1 } };
    CATextLayerAlignmentMode m_alignmentMode { kCAAlignmentNatural };
    CATextLayerTruncationMode m_truncationMode { kCATruncationNone };
    bool m_wrapped { false };
};
