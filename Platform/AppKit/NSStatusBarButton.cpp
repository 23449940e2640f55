#include "NSStatusBarButton.h"

#include "NSMenu.h"
#include "NSScreen.h"
#include "NSStatusBar.h"
#include "NSStatusItem.h"
#include "TargetAction.h"

bool NSStatusBarButton::performClick()
{
    auto item = m_statusItem.lock();
    if (item && item->menu()) {
        // Just below the menu bar; the bar's own layout is not modelled.
        NSPoint location {};
        if (auto screen = NSScreen::mainScreen()) {
            auto bar = item->statusBar();
            location = NSMakePoint(screen->frame().origin.x,
                screen->frame().origin.y + screen->frame().size.height - (bar ? bar->thickness() : 0));
        }
        item->menu()->popUpMenuPositioningItem(nullptr, location, nullptr);
        return true;
    }
    return TargetAction::send(m_action, target(), shared_from_this());
}
