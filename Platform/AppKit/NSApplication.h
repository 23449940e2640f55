#pragma once

#include "NSNotification.h"
#include "NSResponder.h"
#include "NSWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSAppearance;
class WindowServerLink;
class NSApplication;
class NSMenu;
class NSURL;

enum class NSApplicationActivationPolicy : std::int64_t { regular = 0, accessory = 1, prohibited = 2 };
enum class NSApplicationTerminateReply : std::uint64_t { terminateCancel = 0, terminateNow = 1, terminateLater = 2 };

inline const NSNotificationName NSApplicationWillFinishLaunchingNotification
    = "NSApplicationWillFinishLaunchingNotification";
inline const NSNotificationName NSApplicationDidFinishLaunchingNotification
    = "NSApplicationDidFinishLaunchingNotification";
inline const NSNotificationName NSApplicationWillTerminateNotification = "NSApplicationWillTerminateNotification";
inline const NSNotificationName NSApplicationDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
inline const NSNotificationName NSApplicationDidResignActiveNotification = "NSApplicationDidResignActiveNotification";

// The application's delegate, held weakly.
class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(const std::shared_ptr<NSNotification>&) { }
    virtual void applicationDidFinishLaunching(const std::shared_ptr<NSNotification>&) { }
    virtual void applicationOpenURLs(NSApplication&, const std::vector<std::shared_ptr<NSURL>>&) { }
    // The running application was opened again without URLs (its Dock icon clicked, launched once more).
    virtual bool applicationShouldHandleReopen(NSApplication&, bool /*hasVisibleWindows*/) { return true; }
    virtual NSApplicationTerminateReply applicationShouldTerminate(NSApplication&)
    {
        return NSApplicationTerminateReply::terminateNow;
    }
    virtual void applicationWillTerminate(const std::shared_ptr<NSNotification>&) { }
    virtual void applicationDidBecomeActive(const std::shared_ptr<NSNotification>&) { }
    virtual void applicationDidResignActive(const std::shared_ptr<NSNotification>&) { }
};

// A modal session begun for a window; runModalSession steps it.
struct NSModalSession {
    std::weak_ptr<NSWindow> window;
    std::optional<NSModalResponse> response;
};
using NSModalSessionRef = std::shared_ptr<NSModalSession>;

// The one application object: launch and termination with the delegate, the main run loop, activation, the
// window list with key and main window, action sending up the responder chain, event dispatch with the local
// monitors, and modal sessions. Windows are listed weakly. Main thread.
class NSApplication : public NSResponder {
public:
    static std::shared_ptr<NSApplication> sharedApplication();
    // Replaces the shared application with a fresh one (tests).
    static void resetSharedApplicationForTesting();

    NSApplication();
    ~NSApplication() override;

    std::shared_ptr<NSApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSApplicationDelegate>& delegate) { m_delegate = delegate; }

    // Launching: will-finish, then did-finish (notifications and delegate), once.
    void finishLaunching();
    bool isRunning() const { return m_running; }
    // Finishes launching and runs the main run loop until stop or terminate.
    void run();
    void stop(const NSObjectRef& sender = nullptr);
    // Asks the delegate; when it agrees, announces termination and calls the exit handler.
    void terminate(const NSObjectRef& sender = nullptr);
    // The application was opened again while running: the delegate hears it, with whether a window is shown.
    void reopen();
    // The answer to a terminateLater reply.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // What ends the process after termination was announced (std::exit(0) unless replaced).
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }
    // The URL routing's entry: hands URLs to the delegate.
    void openURLs(const std::vector<std::shared_ptr<NSURL>>&);

    NSApplicationActivationPolicy activationPolicy() const { return m_activationPolicy; }
    bool setActivationPolicy(NSApplicationActivationPolicy);
    void activate(bool ignoringOtherApps = true);
    void deactivate();
    bool isActive() const { return m_active; }

    std::shared_ptr<NSWindow> keyWindow() const { return m_keyWindow.lock(); }
    std::shared_ptr<NSWindow> mainWindow() const { return m_mainWindow.lock(); }
    // Every living window, front to back as last ordered.
    std::vector<std::shared_ptr<NSWindow>> windows() const;
    std::shared_ptr<NSWindow> windowWithWindowNumber(std::int64_t) const;

    // Sends the action to the target, or with no target to the first object of the responder chain that
    // answers it (key window's chain and delegate, main window's, the application, its delegate).
    bool sendAction(std::string_view action, const NSObjectRef& target, const NSObjectRef& sender);
    NSObjectRef targetForAction(std::string_view action, const NSObjectRef& target, const NSObjectRef& sender);
    bool tryToPerform(std::string_view action, const NSObjectRef& sender) override;

    // Dispatches an event: local monitors first, then the event's window (the key window for key events).
    // During a modal session only the modal window (and its sheets and children) receive events.
    virtual void sendEvent(const NSEventRef&);
    // The event being dispatched, nullptr between events.
    const NSEventRef& currentEvent() const { return m_currentEvent; }

    // Modal sessions run the main run loop nested in NSModalPanelRunLoopMode, so work scheduled for the common
    // modes keeps running. On the manual clock a session whose loop has nothing left to do ends with
    // NSModalResponseAbort instead of waiting for ever.
    NSModalResponse runModalForWindow(const std::shared_ptr<NSWindow>&);
    void stopModal() { stopModalWithCode(NSModalResponseStop); }
    void stopModalWithCode(NSModalResponse);
    void abortModal() { stopModalWithCode(NSModalResponseAbort); }
    NSModalSessionRef beginModalSessionForWindow(const std::shared_ptr<NSWindow>&);
    // One pass of the loop in the modal mode; NSModalResponseContinue while the session goes on.
    NSModalResponse runModalSession(const NSModalSessionRef&);
    void endModalSession(const NSModalSessionRef&);
    std::shared_ptr<NSWindow> modalWindow() const;

    const std::shared_ptr<NSMenu>& mainMenu() const { return m_mainMenu; }
    void setMainMenu(std::shared_ptr<NSMenu> menu) { m_mainMenu = std::move(menu); }

    // Observable as "effectiveAppearance": the application's own appearance, else the system's.
    const std::shared_ptr<NSAppearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<NSAppearance>);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;
    // Call after the system appearance changed: re-evaluates and tells observers, windows and views.
    void systemAppearanceDidChange();

    // Used by windows.
    void addWindow(const std::shared_ptr<NSWindow>&);
    void bringToFront(const std::shared_ptr<NSWindow>&);
    void windowDidOrderOut(NSWindow&);
    void setKeyWindow(const std::shared_ptr<NSWindow>& window) { m_keyWindow = window; }
    void setMainWindow(const std::shared_ptr<NSWindow>& window) { m_mainWindow = window; }

private:
    void post(const NSNotificationName&);
    void finishTermination();
    void announceAppearanceChange(const std::shared_ptr<NSAppearance>& old);
    bool windowTakesEventsDuringModal(const NSWindow&) const;
    void receiveSessionEvents();

    std::weak_ptr<NSApplicationDelegate> m_delegate;
    bool m_launched { false };
    bool m_running { false };
    bool m_stopRequested { false };
    bool m_awaitingTerminateReply { false };
    std::function<void()> m_exitHandler;
    NSApplicationActivationPolicy m_activationPolicy { NSApplicationActivationPolicy::regular };
    bool m_active { false };
    std::vector<std::weak_ptr<NSWindow>> m_windows;
    std::weak_ptr<NSWindow> m_keyWindow;
    std::weak_ptr<NSWindow> m_mainWindow;
    NSEventRef m_currentEvent;
    std::vector<NSModalSessionRef> m_modalSessions;
    std::shared_ptr<NSMenu> m_mainMenu;
    std::shared_ptr<NSAppearance> m_appearance;
    std::vector<std::shared_ptr<void>> m_sessionListeners;
    // The session's side of the windows, from the start of the session's events on.
    std::shared_ptr<WindowServerLink> m_windowServer;
    void tellSessionActivationPolicy();
};

// The shared application.
std::shared_ptr<NSApplication> NSApp();
