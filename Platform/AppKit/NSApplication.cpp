/*
 * Runs the application: it launches, turns session events into NSEvents, pumps the main run loop
 * and routes events and actions to windows, the menu or the delegate. Session input enters through
 * a listener, passes the local monitors in sendEvent and reaches a window only if the innermost
 * unanswered modal session allows it. Modal sessions form a stack whose entries carry their own
 * response, and a modal loop ends once its entry has one. Windows are held weakly, the one last
 * brought forward first, so the list does not keep them alive.
 */
#include "NSApplication.h"

#include "CGEvent.h"
#include "Clock.h"
#include "NSAppearance.h"
#include "NSMenu.h"
#include "NSNotificationCenter.h"
#include "NSRunLoop.h"
#include "NSURL.h"
#include "NSView.h"
#include "NSWorkspace.h"
#include "Session.h"
#include "SystemLog.h"
#include "TextInputSources.h"
#include "UCKeyboardLayout.h"
#include "WindowServerLink.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fmt/format.h>
#include <utility>

namespace {

std::shared_ptr<NSApplication>& sharedInstance()
{
    static std::shared_ptr<NSApplication> instance;
    return instance;
}

} // namespace

std::shared_ptr<NSApplication> NSApplication::sharedApplication()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = makeObject<NSApplication>();
    return instance;
}

std::shared_ptr<NSApplication> NSApp() { return NSApplication::sharedApplication(); }

void NSApplication::resetSharedApplicationForTesting() { sharedInstance() = makeObject<NSApplication>(); }

NSApplication::NSApplication()
    : m_exitHandler([] { std::exit(0); })
{
}

NSApplication::~NSApplication() = default;

void NSApplication::post(const NSNotificationName& name)
{
    auto notification = makeObject<NSNotification>(name, shared_from_this());
    // The delegate hears of the change before the notification centre's observers do. Names
    // outside this chain go to the observers alone.
    if (auto delegate = this->delegate()) {
        if (name == NSApplicationWillFinishLaunchingNotification)
            delegate->applicationWillFinishLaunching(notification);
        else if (name == NSApplicationDidFinishLaunchingNotification)
            delegate->applicationDidFinishLaunching(notification);
        else if (name == NSApplicationWillTerminateNotification)
            delegate->applicationWillTerminate(notification);
        else if (name == NSApplicationDidBecomeActiveNotification)
            delegate->applicationDidBecomeActive(notification);
        else if (name == NSApplicationDidResignActiveNotification)
            delegate->applicationDidResignActive(notification);
    }
    NSNotificationCenter::defaultCenter()->postNotification(notification);
}

void NSApplication::finishLaunching()
{
    if (m_launched)
        return;
    // Set before anything is posted, so a delegate that calls back into launching finds it done
    // and the notifications go out once.
    m_launched = true;
    post(NSApplicationWillFinishLaunchingNotification);
    // URLs routed to this application go to the delegate; those held since the launch, before launching
    // finishes, as on the platform.
    std::weak_ptr<NSApplication> weakThis = std::static_pointer_cast<NSApplication>(shared_from_this());
    auto held = NSWorkspace::sharedWorkspace()->setOpenURLsHandler(
        [weakThis](const std::vector<std::shared_ptr<NSURL>>& urls) {
            if (auto application = weakThis.lock())
                application->openURLs(urls);
        });
    if (held)
        NSLog(fmt::format(
            "NSApplication: {} URL{} of the launch handed over before launching finished", held, held == 1 ? "" : "s"));
    NSWorkspace::sharedWorkspace()->setReopenHandler([weakThis] {
        if (auto application = weakThis.lock())
            application->reopen();
    });
    post(NSApplicationDidFinishLaunchingNotification);
}

namespace {

// The text a key event of the session types: the current layout's (letters in capitals with Shift or Caps
// Lock); nothing for modifier changes and keys that type nothing.
std::string charactersOfKey(const CGEvent& event)
{
    // The range check comes first because the code is narrowed to 16 bits below; 0x10000 would
    // otherwise become key 0.
    if (event.type == kCGEventFlagsChanged || event.keyCode < 0 || event.keyCode > 0xFFFF)
        return {};
    auto source = TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
    auto* layout = source && source->layout ? source->layout : &UCKeyboardLayout::us();
    auto text = layout->text(static_cast<std::uint16_t>(event.keyCode));
    if (event.flags & (kCGEventFlagMaskShift | kCGEventFlagMaskAlphaShift)) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // for bytes above 0x7F.
        for (auto& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// The keyboard events the session routes to this process: to the application when it is frontmost, to the
// global monitors otherwise; the window server's side of its windows from then on.
void NSApplication::receiveSessionEvents()
{
    // Registered listeners mark the connection as made, so running the loop again does not deliver
    // each key twice.
    if (!m_sessionListeners.empty())
        return;
    auto keyEvent = [](const Dictionary& payload) -> NSEventRef {
        auto found = payload.find("event");
        if (found == payload.end() || !found->second.dictionary())
            return nullptr;
        CGEvent event(*found->second.dictionary());
        if (event.type != kCGEventKeyDown && event.type != kCGEventKeyUp && event.type != kCGEventFlagsChanged)
            return nullptr;
        // The type is cast straight across, which relies on both enumerations using the same
        // numbers for these three kinds.
        return NSEvent::event({ .type = static_cast<NSEventType>(event.type),
            .modifierFlags = event.flags,
            .keyCode = static_cast<std::uint16_t>(event.keyCode),
            .characters = charactersOfKey(event) });
    };
    std::weak_ptr<NSApplication> weakThis = std::static_pointer_cast<NSApplication>(shared_from_this());
    m_sessionListeners.push_back(Session::addListener("event", [weakThis, keyEvent](const Dictionary& payload) {
        auto application = weakThis.lock();
        if (auto event = keyEvent(payload); application && event)
            application->sendEvent(event);
    }));
    m_sessionListeners.push_back(Session::addListener(
        "globalEvent", [keyEvent](const Dictionary& payload) { NSEvent::deliverGlobalEvent(keyEvent(payload)); }));
    // A session started afresh learns again whether the application is in the Dock.
    m_sessionListeners.push_back(Session::addListener("sessionReconnected", [weakThis](const Dictionary&) {
        if (auto application = weakThis.lock())
            application->tellSessionActivationPolicy();
    }));
    // The link exists only from here on; until then window ordering is not passed to the server.
    // It must be made before the policy is sent, because tellSessionActivationPolicy does nothing
    // without it.
    m_windowServer = WindowServerLink::make();
    m_windowServer->setNeedsUpdate();
    tellSessionActivationPolicy();
}

// Only an application that runs its loop is one of the session's running applications.
void NSApplication::tellSessionActivationPolicy()
{
    if (m_windowServer)
        Session::send("setActivationPolicy", { { "policy", Value(static_cast<std::int64_t>(m_activationPolicy)) } });
}

void NSApplication::reopen()
{
    bool hasVisibleWindows = false;
    for (auto& window : windows())
        hasVisibleWindows |= window && window->isVisible();
    if (auto delegate = this->delegate())
        delegate->applicationShouldHandleReopen(*this, hasVisibleWindows);
}

void NSApplication::run()
{
    // Holds the application through the loop, since a handler may drop the last outside reference.
    auto keep = shared_from_this();
    receiveSessionEvents();
    finishLaunching();
    m_running = true;
    m_stopRequested = false;
    auto runLoop = NSRunLoop::mainRunLoop();
    while (!m_stopRequested) {
        bool handled = runLoop->runMode(NSDefaultRunLoopMode, kDistantFuture);
        // On a manual clock the loop leaves only when the pass handled nothing and no later work
        // has a due time. With a timer still pending it goes round again.
        if (!handled && Clock::current()->isManual() && !runLoop->nextDueTime(NSDefaultRunLoopMode))
            break; // nothing can ever happen on a clock that does not move
    }
    m_running = false;
}

void NSApplication::stop(const NSObjectRef&)
{
    m_stopRequested = true;
    // run() may be blocked in runMode until the distant future, so the flag alone would go
    // unnoticed until something else woke the loop.
    NSRunLoop::mainRunLoop()->wakeUp();
}

void NSApplication::terminate(const NSObjectRef&)
{
    auto keep = shared_from_this();
    // Without a delegate the answer stays terminateNow. terminateLater only notes that a reply is
    // due, and replyToApplicationShouldTerminate carries on from there.
    auto reply = NSApplicationTerminateReply::terminateNow;
    if (auto delegate = this->delegate())
        reply = delegate->applicationShouldTerminate(*this);
    switch (reply) {
    case NSApplicationTerminateReply::terminateCancel:
        return;
    case NSApplicationTerminateReply::terminateLater:
        m_awaitingTerminateReply = true;
        return;
    case NSApplicationTerminateReply::terminateNow:
        finishTermination();
        return;
    }
}

void NSApplication::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    if (!m_awaitingTerminateReply)
        return;
    // Cleared before finishing, so a second reply, even one made from the termination
    // notification, is ignored.
    m_awaitingTerminateReply = false;
    if (shouldTerminate)
        finishTermination();
}

void NSApplication::finishTermination()
{
    // Observers must hear of it first, because the default exit handler ends the process. The stop
    // flag matters with a handler that returns: run() then leaves its loop.
    post(NSApplicationWillTerminateNotification);
    m_stopRequested = true;
    if (m_exitHandler)
        m_exitHandler();
}

void NSApplication::openURLs(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    if (auto delegate = this->delegate())
        delegate->applicationOpenURLs(*this, urls);
}

bool NSApplication::setActivationPolicy(NSApplicationActivationPolicy policy)
{
    m_activationPolicy = policy;
    tellSessionActivationPolicy();
    if (policy == NSApplicationActivationPolicy::prohibited && m_active)
        deactivate();
    return true;
}

void NSApplication::activate(bool)
{
    if (m_active || m_activationPolicy == NSApplicationActivationPolicy::prohibited)
        return;
    m_active = true;
    post(NSApplicationDidBecomeActiveNotification);
}

void NSApplication::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    post(NSApplicationDidResignActiveNotification);
}

std::vector<std::shared_ptr<NSWindow>> NSApplication::windows() const
{
    std::vector<std::shared_ptr<NSWindow>> result;
    for (auto& weak : m_windows)
        if (auto window = weak.lock())
            result.push_back(window);
    return result;
}

std::shared_ptr<NSWindow> NSApplication::windowWithWindowNumber(std::int64_t number) const
{
    for (auto& window : windows())
        if (window->windowNumber() == number)
            return window;
    return nullptr;
}

void NSApplication::addWindow(const std::shared_ptr<NSWindow>& window)
{
    std::erase_if(m_windows, [](auto& weak) { return weak.expired(); });
    for (auto& weak : m_windows)
        if (weak.lock() == window)
            return;
    m_windows.push_back(window);
}

void NSApplication::bringToFront(const std::shared_ptr<NSWindow>& window)
{
    // The window's old entry goes together with the expired ones, so it is listed once after the
    // insert. Bringing C forward in A, B, C gives C, A, B.
    std::erase_if(m_windows, [&](auto& weak) {
        auto each = weak.lock();
        return !each || each == window;
    });
    m_windows.insert(m_windows.begin(), window);
    if (m_windowServer)
        m_windowServer->windowOrderedFront(window);
}

void NSApplication::windowDidOrderOut(NSWindow&)
{
    if (m_windowServer)
        m_windowServer->windowOrderedOut();
}

NSObjectRef NSApplication::targetForAction(std::string_view action, const NSObjectRef& target, const NSObjectRef&)
{
    // An explicit target is final: if it does not respond, the action is not offered to the
    // responder chain.
    if (target)
        return target->respondsToSelector(action) ? target : nullptr;
    auto searchWindow = [&](const std::shared_ptr<NSWindow>& window) -> NSObjectRef {
        if (!window)
            return nullptr;
        for (auto responder = window->firstResponder(); responder; responder = responder->nextResponder()) {
            if (responder->respondsToSelector(action))
                return responder;
            // The window's delegate is asked right after the window itself. The cast means a
            // delegate that is not an NSObject takes no part.
            if (responder == window) {
                auto delegate = std::dynamic_pointer_cast<NSObject>(window->delegate());
                if (delegate && delegate->respondsToSelector(action))
                    return delegate;
            }
        }
        return nullptr;
    };
    auto key = keyWindow();
    if (auto found = searchWindow(key))
        return found;
    if (auto main = mainWindow(); main != key)
        if (auto found = searchWindow(main))
            return found;
    // Last come the application and then its delegate, so a window can override an action that the
    // application also implements.
    if (respondsToSelector(action))
        return shared_from_this();
    auto delegate = std::dynamic_pointer_cast<NSObject>(this->delegate());
    if (delegate && delegate->respondsToSelector(action))
        return delegate;
    return nullptr;
}

bool NSApplication::sendAction(std::string_view action, const NSObjectRef& target, const NSObjectRef& sender)
{
    if (action.empty())
        return false;
    auto receiver = targetForAction(action, target, sender);
    return receiver && receiver->performSelector(action, sender);
}

bool NSApplication::tryToPerform(std::string_view action, const NSObjectRef& sender)
{
    if (respondsToSelector(action))
        return performSelector(action, sender);
    auto delegate = std::dynamic_pointer_cast<NSObject>(this->delegate());
    return delegate && delegate->respondsToSelector(action) && delegate->performSelector(action, sender);
}

bool NSApplication::windowTakesEventsDuringModal(const NSWindow& window) const
{
    auto modal = modalWindow();
    if (!modal)
        return true;
    // Climbs from the window to its owners, preferring the sheet parent. A sheet on a panel that
    // is a child of the modal window goes sheet, panel, modal window and is let through; an
    // unrelated window runs out of parents and is refused.
    for (const NSWindow* each = &window; each;) {
        if (each == modal.get())
            return true;
        auto parent = each->sheetParent() ? each->sheetParent() : each->parentWindow();
        each = parent.get();
    }
    return false;
}

void NSApplication::sendEvent(const NSEventRef& incoming)
{
    // A local monitor can swap the event or swallow it by giving null. The rest works on what came
    // back, not on the incoming event.
    auto event = NSEvent::runLocalMonitors(incoming);
    if (!event)
        return;
    auto keep = shared_from_this();
    NSEvent::noteInputState(*event);
    // The previous event is put back at the end because calls nest: a handler that runs a modal
    // loop sends further events before this one returns.
    auto previous = std::exchange(m_currentEvent, event);
    auto window = event->window();
    if (!window && event->isKeyEvent())
        window = keyWindow();
    bool reachesWindow = window && windowTakesEventsDuringModal(*window);
    // A key-down with Command is a key equivalent first: the window's views, then the main menu.
    bool handled = false;
    if (event->type() == NSEventType::keyDown && (event->modifierFlags() & NSEventModifierFlagCommand)) {
        handled = reachesWindow && window->performKeyEquivalent(event);
        // The menu is tried even when a modal session shuts the window out. An equivalent that
        // nothing takes falls through to a reachable window as a plain key-down.
        if (!handled && m_mainMenu)
            handled = m_mainMenu->performKeyEquivalent(event);
    }
    if (!handled && reachesWindow)
        window->sendEvent(event);
    m_currentEvent = previous;
}

NSModalSessionRef NSApplication::beginModalSessionForWindow(const std::shared_ptr<NSWindow>& window)
{
    auto session = std::make_shared<NSModalSession>();
    session->window = window;
    // Pushed before the window is shown, so modalWindow() already names it while the window
    // becomes key.
    m_modalSessions.push_back(session);
    if (window) {
        window->center();
        window->makeKeyAndOrderFront();
    }
    return session;
}

NSModalResponse NSApplication::runModalSession(const NSModalSessionRef& session)
{
    if (!session)
        return NSModalResponseAbort;
    // One pass with the present time as its limit, so the call does not wait for input. The caller
    // repeats it for as long as it gets NSModalResponseContinue.
    if (!session->response)
        NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, Clock::current()->date());
    return session->response.value_or(NSModalResponseContinue);
}

void NSApplication::endModalSession(const NSModalSessionRef& session) { std::erase(m_modalSessions, session); }

NSModalResponse NSApplication::runModalForWindow(const std::shared_ptr<NSWindow>& window)
{
    auto keep = shared_from_this();
    auto session = beginModalSessionForWindow(window);
    auto runLoop = NSRunLoop::mainRunLoop();
    // A handler run by the loop ends this by setting the response through stopModalWithCode.
    // Nested runs each wait on their own session.
    while (!session->response) {
        bool handled = runLoop->runMode(NSModalPanelRunLoopMode, kDistantFuture);
        if (!handled && !session->response && Clock::current()->isManual()) {
            // Nothing is due now, and only the test driving the clock could bring later work.
            NSLog("Modal session has nothing to run on a clock that does not move; aborting it");
            session->response = NSModalResponseAbort;
        }
    }
    endModalSession(session);
    if (window)
        window->orderOut();
    return *session->response;
}

void NSApplication::stopModalWithCode(NSModalResponse code)
{
    // Goes from the innermost session outwards and answers the first still open. With A outside B,
    // one call ends B; a second call made before B's loop has unwound ends A. Without an open
    // session nothing happens.
    for (auto it = m_modalSessions.rbegin(); it != m_modalSessions.rend(); ++it)
        if (!(*it)->response) {
            (*it)->response = code;
            NSRunLoop::mainRunLoop()->wakeUp();
            return;
        }
}

std::shared_ptr<NSWindow> NSApplication::modalWindow() const
{
    // A session begun without a window, or whose window is gone, gives null here, and
    // windowTakesEventsDuringModal then lets every window through.
    for (auto it = m_modalSessions.rbegin(); it != m_modalSessions.rend(); ++it)
        if (!(*it)->response)
            return (*it)->window.lock();
    return nullptr;
}

void NSApplication::setAppearance(std::shared_ptr<NSAppearance> appearance)
{
    // Read before the member changes, since the effective appearance is worked out from it.
    auto old = effectiveAppearance();
    m_appearance = std::move(appearance);
    announceAppearanceChange(old);
}

std::shared_ptr<NSAppearance> NSApplication::effectiveAppearance() const
{
    return m_appearance ? m_appearance : NSAppearance::systemAppearance();
}

void NSApplication::systemAppearanceDidChange() { announceAppearanceChange(nullptr); }

void NSApplication::announceAppearanceChange(const std::shared_ptr<NSAppearance>& old)
{
    auto now = effectiveAppearance();
    // Old and new are not compared, so setting the same appearance again still notifies observers
    // and windows.
    didChangeValueForKey("effectiveAppearance", old ? Value(old->name()) : Value(), Value(now->name()));
    for (auto& window : windows())
        window->frameView()->noteEffectiveAppearanceMayHaveChanged();
}
