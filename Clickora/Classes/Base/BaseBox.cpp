/*
 * Styles a borderless custom box and gives its content view one of two colours each time the theme
 * handler runs. The handler is registered in the set-up step, not in the constructor, which only
 * picks the default colours.
 */
#include "BaseBox.h"

#include "ColorMacro.h"
#include "NSView+Extensions.h"
#include "NSView+SmoothCorner.h"
#include "NSView+Theme.h"
#include "QZFlipView.h"

BaseBox::BaseBox(const NSRect& frame)
    : NSBox(frame)
    , m_bgLightColor(WhiteColorAlpha(0.4))
    , m_bgDarkColor(BlackColorAlpha(0.15))
{
}

void BaseBox::commonInit()
{
    setBoxType(NSBoxType::custom);
    setTitlePosition(NSTitlePosition::noTitle);
    setBorderWidth(0);
    setContentViewMargins({ 0, 0 });
    auto content = makeObject<QZFlipView>();
    setSmoothCorner(*content, 16, 16, 16, 16);
    setContentView(content);
    // The handler is handed the box itself, so it keeps nothing alive.
    setThemeChangedHandler(*this, [](NSView& view, bool dark) {
        // The colours are read from the box at each call, so a colour set later shows from the
        // next theme change; the setters repaint nothing.
        auto& box = static_cast<BaseBox&>(view);
        if (auto& content = box.contentView())
            setBackgroundColor(*content, dark ? box.bgDarkColor() : box.bgLightColor());
    });
}
