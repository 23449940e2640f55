#pragma once

#include "CGGeometry.h"
#include "NSGraphicsContext.h"
#include "NSObject.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSBitmapImageRep;
class NSColor;

// How an image is drawn.
struct NSImageDrawOptions {
    // The part of the image in its own points (origin bottom left); empty: the whole image.
    NSRect fromRect {};
    NSCompositingOperation operation { NSCompositingOperation::sourceOver };
    CGFloat fraction { 1 };
    // Draw upright in a flipped context (otherwise the image appears upside down there, as on the platform).
    bool respectFlipped { true };
};

// An image: a size in points and bitmap representations of it (several scales possible). Images decoded from
// PNG, JPEG or TIFF, from an ICNS file (a representation per PNG entry), drawn with lockFocus or a drawing handler, or
// empty. A reference type; not thread-safe while changed, but an image nobody else sees yet may be drawn into on any
// thread.
class NSImage : public NSObject {
public:
    using NamedImageResolver = std::function<std::shared_ptr<NSImage>(const std::string& name)>;

    // An empty image of zero size (the platform's plain initialiser).
    NSImage() = default;
    // An empty image of the size, to be drawn into.
    explicit NSImage(NSSize size);

    // nullptr when the data is no image this platform decodes.
    // PNG and TIFF pixels (ICNS entries too) are decoded when first drawn or read, not here.
    static std::shared_ptr<NSImage> imageWithData(const Data&);
    // The same, keeping the bytes without a copy.
    static std::shared_ptr<NSImage> imageWithData(std::shared_ptr<const Data>);
    static std::shared_ptr<NSImage> imageWithContentsOfFile(const std::string& path);
    // Asks the resolver once per name and keeps what it found; nullptr when nothing is found.
    static std::shared_ptr<NSImage> imageNamed(const std::string& name);
    // Where imageNamed looks; by default the main bundle's resources (a name with an extension as it is,
    // otherwise as PNG, TIFF or JPEG). Replacing it forgets the images found so far; nullptr restores the
    // default. Process-wide.
    static void setNamedImageResolver(NamedImageResolver);
    // An image drawn once, now, by the handler into a bitmap of the size at the main screen's scale; the
    // handler gets the destination rectangle and answers whether it drew.
    static std::shared_ptr<NSImage> imageWithSize(
        NSSize, bool flipped, const std::function<bool(const NSRect&)>& drawingHandler);

    NSSize size() const { return m_size; }
    void setSize(NSSize size) { m_size = size; }
    const std::string& name() const { return m_name; }
    bool isTemplate() const { return m_template; }
    void setTemplate(bool isTemplate) { m_template = isTemplate; }
    // True when the image has a representation with pixels.
    bool isValid() const;

    const std::vector<std::shared_ptr<NSBitmapImageRep>>& representations() const { return m_representations; }
    void addRepresentation(std::shared_ptr<NSBitmapImageRep>);
    void removeRepresentation(const std::shared_ptr<NSBitmapImageRep>&);
    // The representation with the fewest pixels that still covers the destination size in pixels, else the
    // largest one; nullptr for an image without representations.
    std::shared_ptr<NSBitmapImageRep> bestRepresentationForPixelSize(NSSize pixels) const;
    // The encoded TIFF of the best representation; nullopt for an empty image.
    std::optional<Data> TIFFRepresentation() const;

    // Makes a new bitmap of the image (at the main screen's scale) the current context of this thread, with its
    // present content drawn in; unlockFocus makes that bitmap the image's one representation.
    void lockFocus(bool flipped = false);
    void unlockFocus();

    // Draws into the current context, scaled to fill the rectangle; does nothing without a context.
    void drawInRect(const NSRect&, const NSImageDrawOptions& = {}) const;
    void drawAtPoint(NSPoint, const NSImageDrawOptions& = {}) const;

    // A copy with every visible pixel replaced by the colour (keeping the image's opacity), not a template.
    std::shared_ptr<NSImage> tintedWithColor(const NSColor&) const;

    std::string description() const override;

private:
    NSSize m_size;
    std::string m_name;
    bool m_template { false };
    std::vector<std::shared_ptr<NSBitmapImageRep>> m_representations;
    std::shared_ptr<NSGraphicsContext> m_focusContext;
    std::shared_ptr<NSGraphicsContext> m_previousContext;
};

using NSImageRef = std::shared_ptr<NSImage>;
