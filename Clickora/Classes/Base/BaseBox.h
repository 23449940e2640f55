#pragma once

#include "NSBox.h"

#include <memory>

class NSColor;

// The rounded box of the General, Free Apps and Contact pages: a borderless custom box whose flipped content
// view has smooth corners and a background that follows the light or dark appearance. Owned by its page's view;
// main thread.
class BaseBox : public NSBox {
public:
    explicit BaseBox(const NSRect& frame = {});

    const std::shared_ptr<NSColor>& bgLightColor() const { return m_bgLightColor; }
    void setBgLightColor(std::shared_ptr<NSColor> color) { m_bgLightColor = std::move(color); }
    const std::shared_ptr<NSColor>& bgDarkColor() const { return m_bgDarkColor; }
    void setBgDarkColor(std::shared_ptr<NSColor> color) { m_bgDarkColor = std::move(color); }

    // Box style, the content view and the theme handler; run once, at the end of construction.
    virtual void commonInit();

private:
    std::shared_ptr<NSColor> m_bgLightColor;
    std::shared_ptr<NSColor> m_bgDarkColor;
};
