#pragma once

#include "NSBox.h"

#include <memory>

class NSColor;

// The rounded box of the General, Free Apps and Contact pages: a borderless custom box whose flipped content
// view has smooth corners and a background that follows the light or dark appearance. Owned by its page's view;
// main thread.
class BaseBox : public NSBox {
public:
    // A ready box (of this class or a subclass): made, then set up once.
    template <typename Box = BaseBox> static std::shared_ptr<Box> withFrame(const NSRect& frame = {})
    {
        auto box = std::make_shared<Box>(frame);
        box->commonInit();
        return box;
    }
    // Sets the colours only; withFrame runs the set-up, which needs the box held by a shared pointer.
    explicit BaseBox(const NSRect& frame = {});

    const std::shared_ptr<NSColor>& bgLightColor() const { return m_bgLightColor; }
    void setBgLightColor(std::shared_ptr<NSColor> color) { m_bgLightColor = std::move(color); }
    const std::shared_ptr<NSColor>& bgDarkColor() const { return m_bgDarkColor; }
    void setBgDarkColor(std::shared_ptr<NSColor> color) { m_bgDarkColor = std::move(color); }

    // Box style, the content view and the theme handler; run once, by withFrame.
    virtual void commonInit();

private:
    std::shared_ptr<NSColor> m_bgLightColor;
    std::shared_ptr<NSColor> m_bgDarkColor;
};
