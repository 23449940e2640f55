#pragma once

#include "CGGeometry.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NSStatusItem;
class NSWindow;

// An application's side of the session's window server: its windows on screen are in the session's window
// list (created when ordered front, frame, title and level kept up to date, removed when ordered out, closed
// or gone; published again to a session that started afresh), and so are the status bar's items, each a
// window of the status level at the menu bar's right end that opens its menu when pressed; the session's
// mouse events for them go
// through NSApplication::sendEvent with the point in the window's coordinates, and each window's
// accessibility elements are described to the session when they changed. The work runs in one pass on the
// main run loop after what may have changed a window (ordering, input, a request for the elements). Main
// thread.
class WindowServerLink : public std::enable_shared_from_this<WindowServerLink> {
public:
    // Starts listening to the session.
    static std::shared_ptr<WindowServerLink> make();

    // The application ordered the window front, or out.
    void windowOrderedFront(const std::shared_ptr<NSWindow>&);
    void windowOrderedOut();
    // Brings the session's list and the elements up to date on the next pass of the run loop.
    void setNeedsUpdate();

    // Global coordinates of the session (origin top left of the main screen) of a rectangle in screen
    // coordinates (origin bottom left), and back for a point.
    static CGRect sessionRect(const CGRect& screenRect);
    static CGPoint screenPoint(CGPoint sessionPoint);

private:
    struct Published {
        std::weak_ptr<NSWindow> window;
        std::int64_t number { 0 };
        CGRect bounds {};
        std::string name;
        std::int64_t layer { 0 };
        Array elements;
        std::weak_ptr<NSStatusItem> statusItem;
    };

    WindowServerLink() = default;
    void update();
    void publish(const std::shared_ptr<NSWindow>&);
    void publishStatusItems();
    void sendChanges(Published&);
    void mouseEvent(const Dictionary& payload);
    Published* published(const NSWindow&);
    Published* published(const NSStatusItem&);

    std::vector<Published> m_published;
    std::vector<std::weak_ptr<NSWindow>> m_orderedFront;
    bool m_updateScheduled { false };
    std::vector<std::shared_ptr<void>> m_listeners;
};
