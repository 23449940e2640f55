#pragma once

#include "NSControl.h"

class NSImage;

// A control that shows an image, scaled and aligned within its bounds. Main thread only.
class NSImageView : public NSControl {
public:
    explicit NSImageView(const NSRect& frame = {});
    static std::shared_ptr<NSImageView> imageViewWithImage(const std::shared_ptr<NSImage>&);

    const std::shared_ptr<NSImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<NSImage>);
    NSImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(NSImageScaling);
    NSImageAlignment imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(NSImageAlignment);
    const std::shared_ptr<NSColor>& contentTintColor() const { return m_contentTintColor; }
    void setContentTintColor(std::shared_ptr<NSColor>);

    // Where the image is drawn within the bounds; empty without an image.
    NSRect imageRect() const;
    // The image's size (none without an image).
    NSSize intrinsicContentSize() const override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    std::shared_ptr<NSImage> m_image;
    std::shared_ptr<NSColor> m_contentTintColor;
    NSImageScaling m_imageScaling { NSImageScaling::proportionallyDown };
    NSImageAlignment m_imageAlignment { NSImageAlignment::center };
};

using NSImageViewRef = std::shared_ptr<NSImageView>;
