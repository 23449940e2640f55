#pragma once

#include "CGGeometry.h"
#include "NSEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSView;
class NSWindow;
class Presenter;
class ScriptedPresenter;

// Drives a window as a user would: every gesture becomes the events a person's input makes and goes through
// the application's dispatch (local monitors, NSWindow::sendEvent, hit testing, the responder chain), so hidden,
// disabled or mouse-ignoring views do not react. A press lands in the topmost visible window under the pointer
// (a panel or overlay above the driven window takes it), and what follows it until the release goes to that
// window. A click on a visible window that is not key first activates it, as on the platform. Gestures that need a
// particular control (choosing a pop-up item, dragging a table row, answering an alert) build on
// sendEvent/pointInWindow in their own helpers. Main thread.
class UIDriver {
public:
    explicit UIDriver(std::shared_ptr<NSWindow> window);

    const std::shared_ptr<NSWindow>& window() const { return m_window; }

    // The point in window base coordinates; the point is in the view's own coordinates (none: its centre).
    NSPoint pointInWindow(const NSView&, std::optional<NSPoint> point = std::nullopt) const;
    // Whether a click at that point would land on the view or one of its subviews (no window above it there).
    bool reaches(const NSView&, std::optional<NSPoint> point = std::nullopt) const;

    // Press and release at the view's point; false when the click landed elsewhere (it is sent all the same).
    bool click(const NSView&, std::optional<NSPoint> point = std::nullopt, NSEventModifierFlags modifiers = 0);
    bool doubleClick(const NSView&, std::optional<NSPoint> point = std::nullopt);
    bool rightClick(const NSView&, std::optional<NSPoint> point = std::nullopt);
    void clickAt(NSPoint windowPoint, int clickCount = 1, NSEventModifierFlags modifiers = 0);
    // Moves the pointer to the window point (tracking areas hear it).
    void movePointer(NSPoint windowPoint);
    void movePointerTo(const NSView&, std::optional<NSPoint> point = std::nullopt);

    // Key presses go to the key window's first responder.
    void pressKey(std::uint16_t keyCode, const std::string& characters, NSEventModifierFlags modifiers = 0);
    // One key press per character (as typed on a US keyboard, capitals with Shift).
    void typeText(const std::string& text);
    // Return.
    void commit();
    void typeTextAndCommit(const std::string& text);

    // The platform's virtual key code of a character on a US keyboard, or none.
    static std::optional<std::uint16_t> keyCodeForCharacter(char32_t);
    static constexpr std::uint16_t kKeyCodeReturn = 36;
    static constexpr std::uint16_t kKeyCodeTab = 48;
    static constexpr std::uint16_t kKeyCodeEscape = 53;
    static constexpr std::uint16_t kKeyCodeDelete = 51;

    // Sends one event for the driven window through the application (the window is filled in).
    void sendEvent(NSEvent::Options);

    // Answers to the next alerts, panels and pop-up menus, in order. They go to the scripted presenter that
    // is installed, or to one the driver installs until the last copy of the driver is gone.
    ScriptedPresenter& presenter();
    void answerNextAlert(const std::string& buttonTitle, std::optional<bool> checkBoxChecked = std::nullopt);
    void answerNextPanel(std::vector<std::string> paths);
    void cancelNextPanel();
    void chooseNextMenuItem(std::vector<std::string> titles);

private:
    struct PresenterInstallation;
    // The topmost visible window that takes mouse events at the point of the driven window; none outside all.
    std::shared_ptr<NSWindow> windowAt(NSPoint windowPoint) const;

    std::shared_ptr<NSWindow> m_window;
    std::shared_ptr<PresenterInstallation> m_presenterInstallation;
    NSPoint m_pointer {};
    std::weak_ptr<NSWindow> m_pressedWindow;
};
