#include "ScreenMacro.h"

#include "NSScreen.h"

CGFloat kScreenScale()
{
    auto screen = NSScreen::mainScreen();
    return screen ? screen->backingScaleFactor() : 0;
}

CGFloat kScreenWidth()
{
    auto screen = NSScreen::mainScreen();
    return screen ? screen->frame().size.width : 0;
}

CGFloat kScreenHeight()
{
    auto screen = NSScreen::mainScreen();
    return screen ? screen->frame().size.height : 0;
}
