/*
 * Reads screen and menu measurements from the application framework on each call, holding no
 * cached value, and returns 0 when the object to measure is absent.
 */
#include "ScreenMacro.h"

#include "NSApplication.h"
#include "NSMenu.h"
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

CGFloat kStatusBarHeight()
{
    auto menu = NSApplication::sharedApplication()->mainMenu();
    return menu ? menu->menuBarHeight() : 0;
}
