#pragma once

#include "CFMachPort.h"
#include "CarbonEvents.h"
#include "QZShortcut.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NSMenu;
class NSTimer;
class QZHotKey;
class QZShortcutConfig;

// Global hot keys: a registered shortcut runs its action whenever it is pressed, whichever application is
// in front. Registration goes through the event manager; on the systems whose event manager refuses
// Option-only shortcuts (15.0 up to 15.3) those are served by a keyboard event tap, which needs the
// accessibility permission. Also answers whether a shortcut is acceptable (enough modifiers, not used by a
// menu or the system) and holds the recorders' default configuration. One shared instance for the process;
// main thread.
class QZShortcutManager : public std::enable_shared_from_this<QZShortcutManager> {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<QZShortcutManager> shared();
    // Releases the shared instance (its hot keys, handler, timer and tap end with it); the next use of
    // shared() starts a new one.
    static void resetSharedForTesting();

    QZShortcutManager();
    ~QZShortcutManager();
    QZShortcutManager(const QZShortcutManager&) = delete;
    QZShortcutManager& operator=(const QZShortcutManager&) = delete;

    const std::shared_ptr<QZShortcutConfig>& config() const { return m_config; }

    // Registers the shortcut (a copy of it is the table's key) with the action; false when neither the
    // event manager nor the Option fallback takes it.
    bool registerShortcut(const QZShortcut&, Action action);
    bool isRegisterd(const QZShortcut&) const;
    void unregister(const QZShortcut&);
    void unregisterAllShortcuts();

    // The pause list: paused shortcuts stay registered but their actions do not run.
    void pauseMonitor(const QZShortcut&);
    void pauseMonitor(const std::vector<QZShortcutRef>&);
    void continueMonitor(const QZShortcut&);
    void continueMonitor(const std::vector<QZShortcutRef>&);
    void continueMonitorAllShortcuts();
    const std::vector<QZShortcutRef>& ignoreHotKeys() const { return m_ignoreHotKeys; }

    // A function key with any modifiers, or any key with Control, Option or Command.
    bool valid(const QZShortcut&) const;
    // Whether an item of the menu (or of its submenus) has the shortcut as its key equivalent.
    bool alreadyTaken(const QZShortcut&, const std::shared_ptr<NSMenu>& menu) const;
    // Whether an enabled system shortcut or the application's main menu uses it.
    bool alreadyTakenBySystem(const QZShortcut&) const;
    // Inside the Option fallback window: the running system is at least 15.0 and below 15.3.
    bool optionModifierInvalidInCurrentSystem() const;
    bool validWithOptionModifier(const QZShortcut&) const;
    bool validWithOptionModifier(const std::vector<QZShortcutRef>&) const;
    // Option alone or Option with Shift, nothing else among the device-independent flags.
    static bool isOptionOnly(const QZShortcut&);

    // The alert that offers accessibility for Option shortcuts or clearing them; any answer but the first
    // runs `clear` before returning. The first opens the accessibility settings and quits a second later.
    void showAuthAccessibilityOrClearAlertForOptionModifier(const std::function<void()>& clear);
    // The alert that asks for accessibility; its first button opens the accessibility settings.
    static void showAccessibilityAlert();
    static void openAccessibilitySetting();
    bool accessibilityIsEnabled() const;

    // A text of the strings table "QZShortcutManager", "%@" naming the application; the key when missing.
    static std::string localized(const std::string& key);

    // State, for tests and the recorder.
    std::optional<std::uint32_t> hotKeyIdentifier(const QZShortcut&) const;
    bool hasEventHandler() const { return m_eventHandler != nullptr; }
    bool hasEventTap() const { return m_tap != nullptr; }
    bool hasAccessibilityTimer() const { return m_timer != nullptr; }
    bool isObservingSystemBeep() const { return m_beepObserver != nullptr; }

private:
    struct Entry {
        QZShortcutRef shortcut;
        std::shared_ptr<QZHotKey> hotKey;
    };

    bool isPaused(const QZShortcut&) const;
    void store(const QZShortcut&, std::shared_ptr<QZHotKey>);
    void startAccessibilityTimer();
    bool createEventTap();
    void removeEventTap();
    void systemBeepNotification();
    void muteAlertVolume();
    void handleHotKeyEvent(EventRef);
    bool handleKeyDown(CGEventFlags flags, std::int64_t keyCode);
    static OSStatus hotKeyEventHandler(EventHandlerCallRef, EventRef, void* userData);
    static CGEventRef eventTapCallback(CGEventTapProxy, CGEventType, CGEventRef, void* userInfo);

    std::shared_ptr<QZShortcutConfig> m_config;
    EventHandlerRef m_eventHandler { nullptr };
    std::vector<Entry> m_hotKeys;
    std::vector<QZShortcutRef> m_ignoreHotKeys;
    CFRunLoopSourceRef m_runloopSource;
    CFMachPortRef m_tap;
    std::shared_ptr<NSTimer> m_timer;
    NSObjectRef m_beepObserver;
    bool m_alertVolumeMuted { false };
    float m_savedAlertVolume { 0 };
};
