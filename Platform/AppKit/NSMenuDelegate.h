#pragma once

class NSMenu;

// What a menu tells its delegate around its display. Menus hold their delegate weakly; every call comes
// on the main thread and the defaults do nothing.
class NSMenuDelegate {
public:
    virtual ~NSMenuDelegate() = default;

    // Before the menu is shown: the last moment to change its items.
    virtual void menuNeedsUpdate(NSMenu&) { }
    virtual void menuWillOpen(NSMenu&) { }
    // After the menu closed, before the chosen item's action is sent.
    virtual void menuDidClose(NSMenu&) { }
};
