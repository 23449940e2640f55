// The iCloud-folder menu: a session event tap watches for the three triggers (a right click with the chosen
// modifiers, the middle button, a three-finger tap); over a Finder window or the desktop the click is
// swallowed, the Finder copies what was clicked, and the product's menu pops up at the pointer.
#include "AppManager.h"

#include "Accessibility.h"
#include "Async.h"
#include "CGEvent.h"
#include "Config.h"
#include "DispatchQueue.h"
#include "KeyMacro.h"
#include "NSApplication.h"
#include "NSEvent.h"
#include "NSMenu.h"
#include "NSPasteboard.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "PlatformPaths.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZSystemBeep.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "String+Path.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Right mouse down (3), other mouse down (25) and gesture events (29).
constexpr CGEventMask kiCloudMenuEventMask = 0x22000008;
// Seconds for which further triggers are refused after one has been tried, whether or not it led
// to a menu.
constexpr double kTriggerInterval = 0.5;
constexpr CGKeyCode kKeyC = 8;
constexpr CGEventFlags kCommandShift = 0x120000;
constexpr CGEventFlags kCommand = 0x100000;
constexpr CGEventFlags kCommandOption = 0x180000;
// Limits for a three-finger tap. Positions are normalized to the trackpad, so 0.03 is 3 percent of
// its width or height, checked on each axis apart. The durations are in seconds, and the longer
// one applies once a pressure event came during the touch.
constexpr double kFingerTravel = 0.03;
constexpr double kTapDuration = 0.18;
constexpr double kPressedTapDuration = 0.5;

// The tap carries no user data, so the plain C callback reaches the object through the shared
// instance. Returning nullptr swallows the event; returning the event passes it on.
CGEventRef tapCallback(CGEventTapProxy, CGEventType type, CGEventRef event, void*)
{
    return AppManager::shared()->handleTapEvent(type, event);
}

// Posts the key going down and then up. The flags are set on each event itself, so the modifiers
// the user still holds for the trigger do not turn Command-C into another shortcut.
void postKey(CGKeyCode key, CGEventFlags flags)
{
    for (bool down : { true, false }) {
        if (auto event = CGEventCreateKeyboardEvent(nullptr, key, down)) {
            CGEventSetFlags(event, flags);
            CGEventPost(kCGSessionEventTap, event);
        }
    }
}

// A Command-Shift click at the pointer: brings the window under it forward without changing its selection.
void postClickAtPointer()
{
    // An event created from no source carries the current pointer position. Left clicks are not in
    // the tap's mask, so the posted pair does not come back to handleTapEvent.
    auto location = CGEventGetLocation(CGEventCreate(nullptr));
    for (auto type : { kCGEventLeftMouseDown, kCGEventLeftMouseUp }) {
        if (auto event = CGEventCreateMouseEvent(nullptr, type, location, kCGMouseButtonLeft)) {
            CGEventSetFlags(event, kCommandShift);
            CGEventPost(kCGSessionEventTap, event);
        }
    }
}

// Waits (on a global queue) up to about 0.3 s for the pasteboard to change from the count. A writer clears the
// pasteboard before it writes, so the change counts once something is on it.
void waitForPasteboardChange(NSPasteboard& pasteboard, std::int64_t count)
{
    // A timeout is not reported. The caller reads the pasteboard afterwards and treats an empty
    // result as a copy that brought nothing.
    for (int i = 0; i < 301; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (pasteboard.changeCount() != count && !pasteboard.types().empty())
            return;
    }
}

// All or nothing: a single missing or non-file URL gives an empty list, which the capture takes as
// no files copied and answers with its fallback.
std::vector<std::shared_ptr<NSURL>> fileURLsOn(const NSPasteboard& pasteboard)
{
    auto urls = pasteboard.readURLs();
    for (auto& url : urls) {
        if (!url || !url->isFileURL())
            return {};
    }
    return urls;
}

// The pasteboard as it was: each item's types with their text, else their bytes.
std::vector<Dictionary> savedPasteboard(const NSPasteboard& pasteboard)
{
    std::vector<Dictionary> saved;
    for (auto& item : pasteboard.pasteboardItems()) {
        Dictionary kept;
        // A type with neither text nor bytes is dropped because there is nothing to write back for
        // it. An item left without types still keeps its place in the list.
        for (auto& [type, value] : item) {
            if (value.string() || value.data())
                kept[type] = value;
        }
        saved.push_back(std::move(kept));
    }
    return saved;
}

// What one capture carries from the main thread to the global queue and back.
struct Capture {
    FinderWindowHit hit;
    std::string desktopPath;
    std::vector<Dictionary> savedItems;
    // The count returned when the pasteboard was cleared for the capture; any other count means
    // that somebody has written since.
    std::int64_t changeCount { 0 };
    std::vector<std::shared_ptr<NSURL>> urls;
};

} // namespace

// Wraps an action so that calls during the interval after a run return false without running it,
// which lets the click reach the system as usual. The flag is shared by every copy of the function
// and by the timer, so it stays valid if the function is destroyed while the timer is pending.
std::function<bool()> throttleAction(double interval, std::function<bool()> action)
{
    auto blocked = std::make_shared<bool>(false);
    return [interval, action = std::move(action), blocked] {
        if (*blocked)
            return false;
        // The block starts after the action and whatever it returned, so a trigger outside the
        // Finder also holds back the next one. With 0.5 s and a quick action, calls at 0.0, 0.3
        // and 0.6 s run, are refused and run.
        bool result = action();
        *blocked = true;
        Async::after(interval, [blocked] { *blocked = false; });
        return result;
    };
}

// MARK: Event tap and triggers

void AppManager::setiCloudMenuEnabled(bool enabled)
{
    // Must run on the thread that enabled the tap, since the source is removed from the current
    // run loop. This branch returns before shared_from_this is reached, which matters because the
    // destructor calls it when no owner is left.
    if (!enabled) {
        if (m_runloopSource) {
            CFRunLoopRemoveSource(CFRunLoopGetCurrent(), m_runloopSource, kCFRunLoopCommonModes);
            m_runloopSource = nullptr;
        }
        if (m_mouseEventTap) {
            CFMachPortInvalidate(m_mouseEventTap);
            m_mouseEventTap = nullptr;
        }
        return;
    }
    // An existing tap is kept, so enabling twice does not install a second one that would see each
    // click again.
    if (!AXIsProcessTrusted() || m_mouseEventTap)
        return;
    auto tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault,
        kiCloudMenuEventMask, tapCallback, nullptr);
    if (!tap)
        return;
    m_mouseEventTap = tap;
    m_runloopSource = CFMachPortCreateRunLoopSource(nullptr, tap, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), m_runloopSource, kCFRunLoopCommonModes);
    // Built once and kept when the menu is switched off and on, so a running throttle interval
    // still counts. The weak pointer keeps the manager from owning itself through its own member.
    if (!m_showMenuHandler) {
        std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
        m_showMenuHandler = throttleAction(kTriggerInterval, [weakThis] {
            auto self = weakThis.lock();
            return self && self->showiCloudMenuIfNeeded();
        });
    }
}

CGEventRef AppManager::handleTapEvent(CGEventType type, const CGEventRef& event)
{
    // The system switches a tap off when its callback takes too long, and it stays off until
    // enabled again.
    if (type == kCGEventTapDisabledByTimeout) {
        // The stored choices stay as they are; an untrusted process only lets the tap go, a trusted one
        // turns it back on.
        if (!AXIsProcessTrusted())
            setiCloudMenuEnabled(false);
        else if (m_mouseEventTap)
            CGEventTapEnable(m_mouseEventTap, true);
        return event;
    }
    // Setting and trust are read for each event, so a change of either takes effect at once, even
    // with the tap still installed.
    if (!m_config || !m_config->shouldEnableiCloudMenu() || !AXIsProcessTrusted())
        return event;
    // Notes the trigger for the menu (0 right click, 1 middle button; evaluateTouches uses 2) and
    // then tries to show it. Only a true result swallows the click.
    auto fire = [&](std::int64_t index) {
        m_iCloudFinderMethodIndex = index;
        return m_showMenuHandler && m_showMenuHandler();
    };
    switch (type) {
    case kCGEventRightMouseDown:
        if (m_config->shouldEnableiCloudMenuMethodFirst()
            && CGEventMatchesModifierFlags(event, static_cast<ModifierFlags>(m_config->iCloudMenuModifer())) && fire(0))
            return nullptr;
        return event;
    case kCGEventOtherMouseDown:
        if (m_config->shouldEnableiCloudMenuMethodSecond()) {
            auto converted = NSEvent::eventWithCGEvent(event);
            // This event type covers the buttons beyond left and right. Number 2 is the middle
            // one; higher numbers pass through.
            if (converted && converted->buttonNumber() == 2 && fire(1))
                return nullptr;
        }
        return event;
    case kCGEventGesture:
        if (m_config->shouldEnableiCloudMenuMethodThird()) {
            // Touches are read from the NSEvent form. The gesture itself is passed on in every
            // case, so the system's own gestures keep working.
            auto converted = NSEvent::eventWithCGEvent(event);
            if (converted && (converted->type() == NSEventType::gesture || converted->type() == NSEventType::pressure))
                trackTouches(converted);
        }
        return event;
    default:
        return event;
    }
}

// Collects where and when each finger came down and went up, over several events, and hands over
// to evaluateTouches once the gesture has ended. A pressure event only sets the flag that allows a
// longer tap.
void AppManager::trackTouches(const std::shared_ptr<NSEvent>& event)
{
    if (!event || event->subtype() != 0)
        return;
    if (event->type() == NSEventType::pressure) {
        m_isFingerPressured = true;
        return;
    }
    auto touches = event->touchesMatchingPhase(NSTouchPhaseAny, nullptr);
    // No touches left means the gesture is over, so whatever was gathered is judged now.
    if (touches.empty()) {
        evaluateTouches();
        return;
    }
    std::size_t ended = 0;
    for (auto& touch : touches) {
        if (touch->phase() == NSTouchPhaseBegan) {
            m_fingersDict[touch->identity()]
                = Finger { touch->normalizedPosition(), event->timestamp(), std::nullopt, std::nullopt };
        } else if (touch->phase() == NSTouchPhaseEnded) {
            auto found = m_fingersDict.find(touch->identity());
            // A finger whose start was not seen is skipped and not counted as ended, so this event
            // does not trigger the evaluation below.
            if (found == m_fingersDict.end())
                continue;
            found->second.endedPoint = touch->normalizedPosition();
            found->second.endedTimestamp = event->timestamp();
            ++ended;
        }
    }
    // With one finger lifted and two still resting, 1 is not 3 and the gathering goes on. An event
    // whose touches have all ended closes the gesture.
    if (ended == touches.size())
        evaluateTouches();
}

void AppManager::evaluateTouches()
{
    // Both are taken and reset before any check, so a rejected gesture leaves nothing behind for
    // the next one.
    auto fingers = std::exchange(m_fingersDict, {});
    bool pressured = std::exchange(m_isFingerPressured, false);
    if (fingers.size() != 3)
        return;
    double longest = pressured ? kPressedTapDuration : kTapDuration;
    for (auto& [identity, finger] : fingers) {
        if (!finger.beganPoint || !finger.endedPoint || !finger.beganTimestamp || !finger.endedTimestamp)
            return;
        // A finger down at 10.00 s and up at 10.15 s passes the 0.18 s limit; one up at 10.30 s
        // passes only after a pressure event. One finger that fails rejects the whole tap.
        if (std::fabs(finger.endedPoint->x - finger.beganPoint->x) > kFingerTravel
            || std::fabs(finger.endedPoint->y - finger.beganPoint->y) > kFingerTravel
            || *finger.endedTimestamp - *finger.beganTimestamp > longest)
            return;
    }
    m_iCloudFinderMethodIndex = 2;
    if (m_showMenuHandler)
        m_showMenuHandler();
}

// MARK: Selection capture and pop-up

bool AppManager::showiCloudMenuIfNeeded()
{
    auto hit = finderWindowAtMouseLocation();
    if (!hit)
        return false;
    // True says that the pointer was over the Finder, not that a menu will appear: the click stays
    // swallowed even if a menu is already open or folder access is refused.
    prepareiCloudMenu(*hit);
    return true;
}

void AppManager::prepareiCloudMenu(const FinderWindowHit& hit)
{
    if (m_isMenuPopuping)
        return;
    auto home = PlatformPaths::homeDirectory();
    std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
    QZFileAccess::shared()->requestAccess(home + "/Library", false, [weakThis, hit, home](bool granted) {
        if (auto self = weakThis.lock())
            self->showMenuIniCloud(granted, hit, home + "/Desktop");
    });
}

void AppManager::showMenuIniCloud(bool granted, const FinderWindowHit& hit, const std::string& desktopPath)
{
    if (!granted)
        return;
    auto milliseconds
        = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Written before the pasteboard is touched, so readers of the group suite can tell when it was
    // last borrowed.
    QZUserDefaults::shared().setDoubleForGroupKey(milliseconds, "TimeStampOfTemporaryUsePasteboard");
    // Reset for each capture; a beep received during it sets the flag again and marks the click as
    // one on empty space.
    m_isClickedFinderSpace = false;
    std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
    auto beep = QZSystemBeep::shared();
    if (!beep->receivedBeepHandler()) {
        beep->setReceivedBeepHandler([weakThis] {
            if (auto self = weakThis.lock())
                self->m_isClickedFinderSpace = true;
        });
    }
    beep->closeSystemBeep();

    // The posted Command-C goes to whatever is in front, so the clicked window or the desktop has
    // to come forward first.
    if (hit.isDesktop) {
        NSApp()->activate(true);
        postClickAtPointer();
    } else if (hit.windowIndex == 1) {
        executeCMD("open -b com.apple.finder");
    } else {
        postClickAtPointer();
    }

    auto capture = std::make_shared<Capture>();
    capture->hit = hit;
    capture->desktopPath = desktopPath;
    auto pasteboard = NSPasteboard::generalPasteboard();
    // The contents must be saved before the clear. The count is taken from the clear itself, so
    // that change is not mistaken for the Finder's copy.
    capture->savedItems = savedPasteboard(*pasteboard);
    capture->changeCount = pasteboard->clearContents();
    postKey(kKeyC, kCommand);

    // The pasteboard and the alert volume come back on every way out from here.
    Async::global(DispatchQoS::Default, [weakThis, capture, pasteboard] {
        waitForPasteboardChange(*pasteboard, capture->changeCount);
        capture->urls = fileURLsOn(*pasteboard);
        // No files copied: on the desktop the Desktop folder stands in. In a window,
        // Command-Option-C makes the Finder copy paths as text, which are parsed into file URLs.
        if (capture->urls.empty()) {
            if (capture->hit.isDesktop) {
                capture->urls = { String::fileUrl(capture->desktopPath) };
            } else {
                auto count = pasteboard->clearContents();
                postKey(kKeyC, kCommandOption);
                waitForPasteboardChange(*pasteboard, count);
                auto text = pasteboard->stringForType(NSPasteboardTypeString);
                if (text && !text->empty()) {
                    for (auto& path : String::parseFilePaths(*text))
                        capture->urls.push_back(String::fileUrl(path));
                    pasteboard->clearContents();
                }
            }
        }
        Array described;
        for (auto& url : capture->urls)
            described.push_back(Value(url->absoluteString()));
        QZLOG("剪切板文件链接 arr :" + Value(described).description());
        // The root folder of iCloud Drive on its own is treated as a click on empty space, not as
        // a selected item.
        if (capture->urls.size() == 1 && capture->urls.front()->lastPathComponent() == "com~apple~CloudDocs") {
            if (auto self = weakThis.lock())
                self->m_isClickedFinderSpace = true;
        }
        // The alert sound and the pasteboard are restored before the checks that may return and
        // before the menu opens, so its actions find the user's own contents.
        Async::after(0.05, [weakThis, capture, pasteboard] {
            QZSystemBeep::shared()->openSystemBeep();
            pasteboard->clearContents();
            pasteboard->writeItems(capture->savedItems);
            auto self = weakThis.lock();
            if (!self || capture->urls.empty())
                return;
            auto menu = RightMenu::shared()->menuForSelectedFileUrls(
                capture->urls, !self->m_isClickedFinderSpace, false, self->m_iCloudFinderMethodIndex, nullptr);
            self->m_iCloudFinderMethodIndex = -1;
            if (!menu)
                return;
            menu->setDelegate(std::static_pointer_cast<AppManager>(self));
            // Event positions count from the top left of the screen, menu positions from the
            // bottom left.
            auto pointer = ConvertToBottomLeftCoordinateSystem(CGEventGetLocation(CGEventCreate(nullptr)));
            menu->popUpMenuPositioningItem(nullptr, pointer, nullptr);
        });
    });
}

// While this is set, prepareiCloudMenu returns at once, so a trigger over an open menu does not
// start another capture.
void AppManager::menuWillOpen(NSMenu&) { m_isMenuPopuping = true; }

void AppManager::menuDidClose(NSMenu&) { m_isMenuPopuping = false; }
