/*
 * Registers global shortcuts with the Carbon event manager and queues their actions on the main
 * queue when the keys are pressed. A table pairs each shortcut with a QZHotKey that owns the
 * registration, so dropping or replacing an entry unregisters it. Where the system refuses
 * Option-only shortcuts, an event tap matches key presses against the same table; it needs the
 * accessibility permission, which a one-second timer watches. Both paths respect the pause list,
 * and the tap path mutes the alert sound until the system beeps. The remaining methods judge
 * whether a shortcut is usable or taken and show the permission alerts.
 */
#include "QZShortcutManager.h"

#include "Accessibility.h"
#include "AppInfo.h"
#include "Async.h"
#include "AudioServices.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSDistributedNotificationCenter.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSProcessInfo.h"
#include "NSString.h"
#include "NSTimer.h"
#include "NSURL.h"
#include "NSWorkspace.h"
#include "QZShortcutConfig.h"
#include "String+Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// One registered shortcut: its identifier with the event manager, its action and the event manager's
// registration (none for a shortcut the event tap serves). Releasing it ends the registration.
class QZHotKey {
public:
    QZHotKey(std::uint32_t carbonID, QZShortcutManager::Action action, EventHotKeyRef hotKeyRef)
        : carbonID(carbonID)
        , action(std::move(action))
        , hotKeyRef(hotKeyRef)
    {
    }
    ~QZHotKey()
    {
        if (hotKeyRef)
            UnregisterEventHotKey(hotKeyRef);
    }
    // Two objects holding one registration would unregister it twice, so copying is barred.
    QZHotKey(const QZHotKey&) = delete;
    QZHotKey& operator=(const QZHotKey&) = delete;

    // Nothing when the event manager refuses the shortcut; the identifier stays used.
    static std::shared_ptr<QZHotKey> withShortcut(const QZShortcut&);

    // Comes back in the press event, where handleHotKeyEvent uses it to find the entry.
    std::uint32_t carbonID;
    // Empty when withShortcut returns; registerShortcut fills it in. Both delivery paths check for
    // an empty action before queuing it.
    QZShortcutManager::Action action;
    EventHotKeyRef hotKeyRef;
};

namespace {

constexpr const char* kAccessibilitySettingsURL
    = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
// Cuts an event's flags down to the four modifiers handleKeyDown compares, so Caps Lock or device
// bits do not spoil a match.
constexpr NSEventModifierFlags kHotKeyMatchMask
    = NSEventModifierFlagShift | NSEventModifierFlagControl | NSEventModifierFlagOption | NSEventModifierFlagCommand;

// The first call gives 1, and a number does not come back after its shortcut is gone (short of
// 2^32 calls), so a late event for a dropped hot key cannot start a newer action. There is no
// lock; callers stay on the main thread.
std::uint32_t nextHotKeyIdentifier()
{
    static std::uint32_t counter = 0;
    return ++counter;
}

std::uint32_t hotKeySignature()
{
    static const std::uint32_t signature = String::fourCharCode("QZHK");
    return signature;
}

std::uint32_t alertVolumeProperty()
{
    static const std::uint32_t property = String::fourCharCode("ssvl");
    return property;
}

std::shared_ptr<QZShortcutManager>& sharedInstance()
{
    // The pointer lives in a heap object that is not freed, so static teardown at exit does not
    // destroy the manager.
    static auto* instance = new std::shared_ptr<QZShortcutManager>;
    return *instance;
}

// Key codes that valid accepts without a modifier: F1 to F19 as namedKeys lists them, and 90,
// which is F20.
bool isFunctionKey(std::uint16_t keyCode)
{
    static constexpr std::uint16_t keys[]
        = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90 };
    return std::find(std::begin(keys), std::end(keys), keyCode) != std::end(keys);
}

// The number under the key as a truth value; nothing when it is no number.
std::optional<bool> numberFlag(const Value* value)
{
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Unsigned:
    case Value::Type::Real:
        // Only zero is false, so 0.5 counts as true; a number that yields no double counts as
        // false.
        return value->toDouble().value_or(0) != 0;
    default:
        return std::nullopt;
    }
}

bool isNumber(const Value* value) { return numberFlag(value).has_value(); }

} // namespace

std::shared_ptr<QZHotKey> QZHotKey::withShortcut(const QZShortcut& shortcut)
{
    auto identifier = nextHotKeyIdentifier();
    EventHotKeyRef reference = nullptr;
    // Uses the same target on which the manager's constructor installs its handler; otherwise the
    // press events would not reach it.
    auto status = RegisterEventHotKey(shortcut.carbonKeyCode(), shortcut.carbonFlags(),
        EventHotKeyID { hotKeySignature(), identifier }, GetEventDispatcherTarget(), 0, &reference);
    if (status != noErr)
        return nullptr;
    return std::make_shared<QZHotKey>(identifier, nullptr, reference);
}

std::shared_ptr<QZShortcutManager> QZShortcutManager::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::make_shared<QZShortcutManager>();
    return instance;
}

// Releases just the shared reference. A caller still holding the old manager keeps it and its
// registrations alive, while the next shared() builds a new one.
void QZShortcutManager::resetSharedForTesting() { sharedInstance().reset(); }

QZShortcutManager::QZShortcutManager()
    : m_config(std::make_shared<QZShortcutConfig>())
{
    EventTypeSpec type { kEventClassKeyboard, kEventHotKeyPressed };
    // The handler receives this as a bare pointer. If installing fails, the null handler tells the
    // destructor that there is nothing to remove.
    if (InstallEventHandler(GetEventDispatcherTarget(), hotKeyEventHandler, 1, &type, this, &m_eventHandler) != noErr) {
        m_eventHandler = nullptr;
        std::printf("InstallEventHandler Error\n");
        std::fflush(stdout);
    }
    // The timer and the beep observer serve the event tap alone, so other systems get neither.
    if (optionModifierInvalidInCurrentSystem()) {
        startAccessibilityTimer();
        // The destructor removes the observer, so the block may call back into the manager.
        m_beepObserver = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
            "com.apple.systemBeep", nullptr, DispatchQueue::main(), [this](const auto&) { systemBeepNotification(); });
    }
}

// The event handler, the timer, the tap and the beep observer all reach the manager through a bare
// pointer, so each is cut off here before the members go.
QZShortcutManager::~QZShortcutManager()
{
    if (m_eventHandler)
        RemoveEventHandler(m_eventHandler);
    // This also disarms the first check that startAccessibilityTimer queued, as that block tests
    // the timer before it touches the manager.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    removeEventTap();
    if (m_beepObserver)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(m_beepObserver.get());
    // The hot keys end their registrations as the table goes.
    m_hotKeys.clear();
}

// MARK: Registration and the pause list

bool QZShortcutManager::registerShortcut(const QZShortcut& shortcut, Action action)
{
    // The event manager gets the first try on every system; the tap is only the fallback for a
    // refusal.
    if (auto hotKey = QZHotKey::withShortcut(shortcut)) {
        hotKey->action = std::move(action);
        store(shortcut, std::move(hotKey));
        return true;
    }
    // Any other refused shortcut ends here with the table unchanged.
    if (!isOptionOnly(shortcut) || !optionModifierInvalidInCurrentSystem())
        return false;
    if (!AXIsProcessTrusted()) {
        // Activation comes first so that the alert appears in front even when another application
        // is active. The shortcut is not stored, so the caller has to register it again once the
        // permission is given.
        NSApp()->activate(true);
        showAccessibilityAlert();
        return false;
    }
    if (!createEventTap())
        return false;
    // There is no registration to own, hence the null reference. The entry still gets an
    // identifier for hotKeyIdentifier, but handleKeyDown finds it by key and modifiers.
    store(shortcut, std::make_shared<QZHotKey>(nextHotKeyIdentifier(), std::move(action), nullptr));
    return true;
}

// Keeps at most one entry per shortcut. Assigning over the old hot key releases the table's hold
// on it, and a new entry stores a copy, so later changes to the caller's object do not reach the
// table.
void QZShortcutManager::store(const QZShortcut& shortcut, std::shared_ptr<QZHotKey> hotKey)
{
    for (auto& entry : m_hotKeys) {
        if (*entry.shortcut == shortcut) {
            entry.hotKey = std::move(hotKey);
            return;
        }
    }
    m_hotKeys.push_back({ shortcut.copy(), std::move(hotKey) });
}

bool QZShortcutManager::isRegisterd(const QZShortcut& shortcut) const
{
    return std::any_of(m_hotKeys.begin(), m_hotKeys.end(), [&](auto& entry) { return *entry.shortcut == shortcut; });
}

// Erasing the entry ends the registration through the hot key's destructor. The pause is lifted as
// well, so the same shortcut registered again later starts out active.
void QZShortcutManager::unregister(const QZShortcut& shortcut)
{
    std::erase_if(m_hotKeys, [&](auto& entry) { return *entry.shortcut == shortcut; });
    continueMonitor(shortcut);
}

// The event tap and the timer keep running; with an empty table handleKeyDown matches nothing and
// key presses pass through.
void QZShortcutManager::unregisterAllShortcuts()
{
    m_hotKeys.clear();
    m_ignoreHotKeys.clear();
}

bool QZShortcutManager::isPaused(const QZShortcut& shortcut) const
{
    return std::any_of(
        m_ignoreHotKeys.begin(), m_ignoreHotKeys.end(), [&](auto& paused) { return *paused == shortcut; });
}

// The registration stays in place and only the action is held back. The list is independent of the
// table, so a shortcut may be paused before it is registered. Pauses do not nest: two of them are
// undone by one continueMonitor.
void QZShortcutManager::pauseMonitor(const QZShortcut& shortcut)
{
    if (!isPaused(shortcut))
        m_ignoreHotKeys.push_back(shortcut.copy());
}

void QZShortcutManager::pauseMonitor(const std::vector<QZShortcutRef>& shortcuts)
{
    for (auto& shortcut : shortcuts) {
        if (shortcut)
            pauseMonitor(*shortcut);
    }
}

void QZShortcutManager::continueMonitor(const QZShortcut& shortcut)
{
    std::erase_if(m_ignoreHotKeys, [&](auto& paused) { return *paused == shortcut; });
}

void QZShortcutManager::continueMonitor(const std::vector<QZShortcutRef>& shortcuts)
{
    for (auto& shortcut : shortcuts) {
        if (shortcut)
            continueMonitor(*shortcut);
    }
}

void QZShortcutManager::continueMonitorAllShortcuts() { m_ignoreHotKeys.clear(); }

std::optional<std::uint32_t> QZShortcutManager::hotKeyIdentifier(const QZShortcut& shortcut) const
{
    for (auto& entry : m_hotKeys) {
        if (*entry.shortcut == shortcut)
            return entry.hotKey->carbonID;
    }
    return std::nullopt;
}

// MARK: Validity

bool QZShortcutManager::valid(const QZShortcut& shortcut) const
{
    // Function keys may stand alone, while other keys need Control, Option or Command. Shift is
    // not enough, since Shift with a letter is ordinary typing: flags 0x20000 give false, 0x120000
    // give true.
    if (isFunctionKey(shortcut.keyCode()))
        return true;
    return (shortcut.modifierFlags()
               & (NSEventModifierFlagControl | NSEventModifierFlagOption | NSEventModifierFlagCommand))
        != 0;
}

// Walks the menu and its submenus depth first and stops at the first item that takes the shortcut.
// A null menu takes none.
bool QZShortcutManager::alreadyTaken(const QZShortcut& shortcut, const std::shared_ptr<NSMenu>& menu) const
{
    if (!menu)
        return false;
    auto key = shortcut.keyCodeStringForKeyEquivalent();
    auto flags = shortcut.modifierFlags();
    for (auto& item : menu->items()) {
        if (item->submenu() && alreadyTaken(shortcut, item->submenu()))
            return true;
        auto& equivalent = item->keyEquivalent();
        // An item without a key equivalent takes no shortcut, whatever its modifier mask.
        if (equivalent.empty() || NSString::lowercaseString(equivalent) != key)
            continue;
        // The key equivalent has no capitals, so its modifiers must match exactly: "k" with
        // Command takes ⌘K but not ⇧⌘K. Digits and signs come this way too.
        if (equivalent == key) {
            if ((item->keyEquivalentModifierMask() & QZShortcut::kModifierMask) == flags)
                return true;
            // Keeps a lower-case equivalent from also being tried under the implied-Shift rule
            // below.
            continue;
        }
        // An upper-case key equivalent carries an implied Shift.
        auto mask = (item->keyEquivalentModifierMask() & 0x9C0000) | NSEventModifierFlagShift;
        // The mask leaves out the item's own Shift bit and then sets it regardless: "K" with
        // Command, 0x100000, becomes 0x120000 and takes ⇧⌘K, not ⌘K.
        if (mask == flags)
            return true;
    }
    return false;
}

bool QZShortcutManager::alreadyTakenBySystem(const QZShortcut& shortcut) const
{
    Value hotKeys;
    // When the system list cannot be read or is no array, the main menu alone decides.
    if (CopySymbolicHotKeys(&hotKeys) == noErr && hotKeys.array()) {
        auto& entries = *hotKeys.array();
        // One entry that is not a dictionary rules out the whole list, because the loop condition
        // tests this flag.
        bool dictionaries = std::all_of(entries.begin(), entries.end(), [](auto& v) { return v.dictionary(); });
        for (std::size_t i = 0; dictionaries && i < entries.size(); ++i) {
            auto& entry = *entries[i].dictionary();
            auto find = [&](const char* key) {
                auto found = entry.find(key);
                return found == entry.end() ? nullptr : &found->second;
            };
            auto* codeValue = find("kHISymbolicHotKeyCode");
            auto* modifiersValue = find("kHISymbolicHotKeyModifiers");
            auto enabled = numberFlag(find("kHISymbolicHotKeyEnabled"));
            if (!enabled)
                continue;
            // A missing or non-numeric code becomes -1, which no 16-bit key code equals, so the
            // entry cannot match. Missing modifiers become 0 and match a shortcut without Carbon
            // modifiers.
            std::int64_t code = isNumber(codeValue) ? codeValue->toInt64().value_or(-1) : -1;
            std::uint64_t modifiers = isNumber(modifiersValue) ? modifiersValue->toUInt64().value_or(0) : 0;
            // A system hot key that is switched off does not take the shortcut.
            if (*enabled && code == shortcut.keyCode() && modifiers == shortcut.carbonFlags())
                return true;
        }
    }
    return alreadyTaken(shortcut, NSApp()->mainMenu());
}

// True from 15.0 up to, but not including, 15.3: 15.2 gives true, 14.7 and 15.3 give false.
bool QZShortcutManager::optionModifierInvalidInCurrentSystem() const
{
    auto info = NSProcessInfo::processInfo();
    return info->isOperatingSystemAtLeastVersion({ 15, 0, 0 }) && !info->isOperatingSystemAtLeastVersion({ 15, 3, 0 });
}

// Shift is removed before the comparison, so ⌥⇧K (0xA0000) counts as Option-only. Any other extra
// flag, Function included, makes the answer false.
bool QZShortcutManager::isOptionOnly(const QZShortcut& shortcut)
{
    auto flags = shortcut.modifierFlags() & NSEventModifierFlagDeviceIndependentFlagsMask & ~NSEventModifierFlagShift;
    return flags == NSEventModifierFlagOption;
}

// True outright on other systems, for other modifier sets and for Space (49). Only the remaining
// case depends on the permission, so the answer can change while the application runs.
bool QZShortcutManager::validWithOptionModifier(const QZShortcut& shortcut) const
{
    if (!optionModifierInvalidInCurrentSystem() || !isOptionOnly(shortcut) || shortcut.keyCode() == 49)
        return true;
    return AXIsProcessTrusted();
}

bool QZShortcutManager::validWithOptionModifier(const std::vector<QZShortcutRef>& shortcuts) const
{
    // Unset shortcuts count as valid, and so does an empty list.
    return std::all_of(shortcuts.begin(), shortcuts.end(),
        [&](auto& shortcut) { return !shortcut || validWithOptionModifier(*shortcut); });
}

bool QZShortcutManager::accessibilityIsEnabled() const { return AXIsProcessTrusted(); }

// MARK: Alerts

std::string QZShortcutManager::localized(const std::string& key)
{
    auto text = NSBundle::mainBundle()->localizedStringForKey(key, "", "QZShortcutManager");
    // Replaces the first "%@" only. The text is not used as a format string, so other percent
    // signs stay as they are.
    if (auto position = text.find("%@"); position != std::string::npos)
        text.replace(position, 2, kApp_Name());
    return text;
}

void QZShortcutManager::showAccessibilityAlert()
{
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(localized("Kind tips"));
    alert->setInformativeText(localized("Accessibility Tips"));
    alert->addButtonWithTitle(localized("To Authorize"));
    alert->addButtonWithTitle(localized("Cancel"));
    // This result belongs to the button added first, so swapping the two addButtonWithTitle calls
    // would swap their effects.
    if (alert->runModal() == NSAlertFirstButtonReturn)
        openAccessibilitySetting();
}

void QZShortcutManager::showAuthAccessibilityOrClearAlertForOptionModifier(const std::function<void()>& clear)
{
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(localized("Kind tips"));
    alert->setInformativeText(localized("Option Modifier Tips"));
    alert->addButtonWithTitle(localized("Auth Accessibility"));
    alert->addButtonWithTitle(localized("Clear Option Shortcuts"));
    if (alert->runModal() != NSAlertFirstButtonReturn) {
        if (clear)
            clear();
        return;
    }
    // The quit is delayed by a second because the settings still have to be opened below.
    Async::after(1.0, [] { NSApp()->terminate(nullptr); });
    openAccessibilitySetting();
}

void QZShortcutManager::openAccessibilitySetting()
{
    // An event created without a source carries the current pointer position, so the mouse-up
    // posted next does not move the pointer.
    auto location = CGEventGetLocation(CGEventCreate(nullptr));
    CGEventPost(kCGHIDEventTap, CGEventCreateMouseEvent(nullptr, kCGEventLeftMouseUp, location, kCGMouseButtonLeft));
    if (auto url = NSURL::URLWithString(kAccessibilitySettingsURL))
        NSWorkspace::sharedWorkspace()->openURL(*url);
}

// MARK: Delivery through the event manager

OSStatus QZShortcutManager::hotKeyEventHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    if (!event || !userData)
        return eventNotHandledErr;
    static_cast<QZShortcutManager*>(userData)->handleHotKeyEvent(event);
    return noErr;
}

void QZShortcutManager::handleHotKeyEvent(EventRef event)
{
    if (GetEventClass(event) != kEventClassKeyboard)
        return;
    EventHotKeyID identifier {};
    // The direct object of a hot-key event is the EventHotKeyID given at registration.
    if (GetEventParameter(
            event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof(identifier), nullptr, &identifier)
        != noErr)
        return;
    if (identifier.signature != hotKeySignature())
        return;
    for (auto& entry : m_hotKeys) {
        if (isPaused(*entry.shortcut))
            continue;
        // Queued instead of called, so an action that registers or unregisters shortcuts cannot
        // change m_hotKeys during this loop.
        if (entry.hotKey->carbonID == identifier.id && entry.hotKey->action)
            DispatchQueue::main()->async(entry.hotKey->action);
    }
}

// MARK: The event-tap fallback

void QZShortcutManager::startAccessibilityTimer()
{
    if (!optionModifierInvalidInCurrentSystem() || m_timer)
        return;
    // Follows the permission both ways: the tap appears about a second after it is granted and
    // goes after it is withdrawn. Repeated calls are harmless, since createEventTap returns at
    // once while a tap is running.
    auto check = [this] {
        if (AXIsProcessTrusted())
            createEventTap();
        else
            removeEventTap();
    };
    // The timer dies with the manager (the destructor invalidates it), so it may call back into it.
    m_timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [check](const auto&) { check(); });
    auto firstFiring = m_timer;
    // Makes the first check on the next turn of the main queue instead of a second later. The weak
    // reference matters: a timer that is gone or invalid means the manager may be gone too, and
    // check must not run then.
    DispatchQueue::main()->async([check, weakTimer = std::weak_ptr<NSTimer>(firstFiring)] {
        if (auto timer = weakTimer.lock(); timer && timer->isValid())
            check();
    });
}

bool QZShortcutManager::createEventTap()
{
    if (m_runloopSource)
        return true;
    // Only a tap with the default option can swallow events; a listen-only one could not. Head
    // insertion lets it see a key press before the taps already there.
    m_tap = CGEventTapCreate(kCGHIDEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault,
        CGEventMaskBit(kCGEventKeyDown), eventTapCallback, this);
    if (!m_tap)
        return false;
    m_runloopSource = CFMachPortCreateRunLoopSource(nullptr, m_tap, 0);
    // Tied to the current run loop, from which removeEventTap also removes it, so both must run on
    // the same thread.
    if (m_runloopSource)
        CFRunLoopAddSource(CFRunLoopGetCurrent(), m_runloopSource, kCFRunLoopDefaultMode);
    return m_runloopSource != nullptr;
}

// Source and port are tested separately, so this works without a tap and also clears a port that
// got no source.
void QZShortcutManager::removeEventTap()
{
    if (m_runloopSource) {
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), m_runloopSource, kCFRunLoopDefaultMode);
        m_runloopSource.reset();
    }
    if (m_tap) {
        CGEventTapEnable(m_tap, false);
        // Releasing the port also removes the tap from the session.
        CFMachPortInvalidate(m_tap);
        m_tap.reset();
    }
}

CGEventRef QZShortcutManager::eventTapCallback(CGEventTapProxy, CGEventType type, CGEventRef event, void* userInfo)
{
    if (!userInfo)
        return event;
    auto* manager = static_cast<QZShortcutManager*>(userInfo);
    if (type == kCGEventTapDisabledByTimeout) {
        // A tap that timed out has been switched off by the system. Removing it clears
        // m_runloopSource, so the next timer check builds a new one while the permission lasts.
        manager->removeEventTap();
        return event;
    }
    // Presses without Option pass straight on, sparing the table search for ordinary typing.
    if (type == kCGEventKeyDown && (CGEventGetFlags(event) & kCGEventFlagMaskAlternate)) {
        // A null return swallows the key press, so the active application does not also type the
        // Option character.
        if (manager->handleKeyDown(CGEventGetFlags(event), CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode)))
            return nullptr;
    }
    return event;
}

bool QZShortcutManager::handleKeyDown(CGEventFlags flags, std::int64_t keyCode)
{
    for (auto& entry : m_hotKeys) {
        // Option with Caps Lock, 0x90000, is cut to 0x80000 and matches a shortcut stored with
        // Option alone.
        if (entry.shortcut->keyCode() != keyCode || entry.shortcut->modifierFlags() != (flags & kHotKeyMatchMask))
            continue;
        // Returning false lets the press through to the active application. The search may end
        // here, as store keeps one entry per shortcut.
        if (isPaused(*entry.shortcut) || !entry.hotKey->action)
            return false;
        // Muting comes first, so that the sound is already off if the system beeps at this key.
        muteAlertVolume();
        // The tap callback has to return quickly; a slow action run here could bring on the
        // timeout that disables the tap.
        DispatchQueue::main()->async(entry.hotKey->action);
        return true;
    }
    return false;
}

// MARK: Alert volume

void QZShortcutManager::muteAlertVolume()
{
    // A second mute before the beep would read the silenced volume and save 0 over the user's own
    // setting.
    if (m_alertVolumeMuted)
        return;
    float volume = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t size = sizeof(volume);
    auto status = AudioServicesGetProperty(alertVolumeProperty(), 0, nullptr, &size, &volume);
    if (status != kAudioServicesNoError) {
        std::printf("Error getting alert volume: %d\n", int(status));
        std::fflush(stdout);
        volume = std::numeric_limits<float>::quiet_NaN();
    }
    m_savedAlertVolume = volume;
    // NaN fails this comparison, so nothing is muted after a failed read, nor when the volume is
    // already 0.
    if (volume > 0) {
        float silent = 0;
        AudioServicesSetProperty(alertVolumeProperty(), 0, nullptr, sizeof(silent), &silent);
        m_alertVolumeMuted = true;
    }
}

void QZShortcutManager::systemBeepNotification()
{
    // The notification also arrives for beeps that followed no mute; these must not write an old
    // saved volume over the current one.
    if (!m_alertVolumeMuted)
        return;
    AudioServicesSetProperty(alertVolumeProperty(), 0, nullptr, sizeof(m_savedAlertVolume), &m_savedAlertVolume);
    // Cleared so that the next mute reads the volume afresh, including any change the user has
    // made since.
    m_alertVolumeMuted = false;
}
