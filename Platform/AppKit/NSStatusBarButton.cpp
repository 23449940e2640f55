#include "NSStatusBarButton.h"

#include "NSMenu.h"
#include "NSScreen.h"
#include "NSStatusBar.h"
#include "NSStatusItem.h"

NSStatusBarButton::NSStatusBarButton()
{
    setBordered(false);
    setImageScaling(NSImageScaling::proportionallyDown);
}

bool NSStatusBarButton::performClick()
{
    if (!isEnabled())
        return false;
    auto item = m_statusItem.lock();
    if (item && item->menu()) {
        // Just below the menu bar at the main screen's left edge; the bar's own layout is not modelled.
        NSPoint location {};
        if (auto screen = NSScreen::mainScreen()) {
            auto bar = item->statusBar();
            auto frame = screen->frame();
            location = NSMakePoint(frame.origin.x, frame.origin.y + frame.size.height - (bar ? bar->thickness() : 0));
        }
        item->menu()->popUpMenuPositioningItem(nullptr, location, nullptr);
        return true;
    }
    return sendAction();
}

void NSStatusBarButton::controlWasClicked() { performClick(); }
