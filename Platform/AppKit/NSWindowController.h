#pragma once

#include "NSResponder.h"

#include <memory>

class NSViewController;
class NSWindow;

// Owns one window: loads it on first use (loadWindow, then windowDidLoad), shows and closes it, and is the
// window's next responder. Main thread.
class NSWindowController : public NSResponder {
public:
    explicit NSWindowController(std::shared_ptr<NSWindow> window = nullptr);
    ~NSWindowController() override;

    // Loads the window when needed (windowDidLoad runs once, on the first request).
    std::shared_ptr<NSWindow> window();
    void setWindow(const std::shared_ptr<NSWindow>&);
    bool isWindowLoaded() const { return m_loaded; }

    // Makes the window when the controller has none; the base makes none.
    virtual void loadWindow() { }
    virtual void windowWillLoad() { }
    virtual void windowDidLoad() { }

    // Brings the window forward and makes it key.
    virtual void showWindow(const NSObjectRef& sender = nullptr);
    void close();

    std::shared_ptr<NSViewController> contentViewController() const;
    void setContentViewController(const std::shared_ptr<NSViewController>&);

private:
    std::shared_ptr<NSWindow> m_window;
    bool m_loaded { false };
};
