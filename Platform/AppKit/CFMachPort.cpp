/*
 * Connects event taps held by the session with callbacks in this process. CGEventTapCreate asks
 * the session for a tap and registers the port under its identifier; receiveTapEvent finds the
 * port for each incoming event and queues it. The port's run-loop source then runs perform(),
 * which calls the callback and sends back the answer where one is awaited. Invalidation takes the
 * port out of the registry and the session.
 */
#include "CFMachPort.h"

#include "Accessibility.h"
#include "Session.h"

#include <map>

namespace {

// Guards both the registry and the creation of the listener.
std::mutex s_tapsMutex;
// Weak entries let a port die with its last outside owner. The map is never freed, so ports
// destroyed during process exit can still erase themselves.
std::map<std::int64_t, std::weak_ptr<CFMachPort>>& taps()
{
    static auto* instance = new std::map<std::int64_t, std::weak_ptr<CFMachPort>>;
    return *instance;
}

std::shared_ptr<void>& tapListener()
{
    static auto* instance = new std::shared_ptr<void>;
    return *instance;
}

} // namespace

void receiveTapEvent(const Dictionary& payload)
{
    auto identifier = payload.count("tap") ? payload.at("tap").toInt64().value_or(0) : 0;
    auto serial = payload.count("serial") ? payload.at("serial").toUInt64().value_or(0) : 0;
    auto* event = payload.count("event") ? payload.at("event").dictionary() : nullptr;
    // Declared outside the locked block on purpose: if this turns out to be the last reference,
    // the destructor runs invalidate(), which takes s_tapsMutex itself and would deadlock under
    // the lock.
    std::shared_ptr<CFMachPort> port;
    {
        std::lock_guard lock(s_tapsMutex);
        auto found = taps().find(identifier);
        if (found != taps().end())
            port = found->second.lock();
    }
    if (port && event)
        port->enqueue(serial, *event);
}

CFMachPort::CFMachPort(std::int64_t identifier, bool listenOnly, CGEventTapCallBack callback, void* userInfo)
    : m_identifier(identifier)
    , m_listenOnly(listenOnly)
    , m_callback(callback)
    , m_userInfo(userInfo)
{
}

CFMachPort::~CFMachPort() { invalidate(); }

void CFMachPort::setEnabled(bool enabled)
{
    if (!m_valid)
        return;
    m_enabled = enabled;
    Session::request("tapEnable", { { "tap", Value(m_identifier) }, { "enabled", Value(enabled) } });
}

void CFMachPort::invalidate()
{
    if (!m_valid)
        return;
    // Cleared first, so an explicit invalidate() followed by the destructor sends a single
    // tapRemove.
    m_valid = false;
    {
        std::lock_guard lock(s_tapsMutex);
        taps().erase(m_identifier);
    }
    if (m_source)
        m_source->invalidate();
    Session::request("tapRemove", { { "tap", Value(m_identifier) } });
}

const std::shared_ptr<RunLoopSource>& CFMachPort::runLoopSource()
{
    if (!m_source) {
        // The port owns the source, so a strong capture here would form a cycle and the port would
        // never be destroyed.
        std::weak_ptr<CFMachPort> weak = weak_from_this();
        m_source = RunLoopSource::create([weak] {
            if (auto port = weak.lock())
                port->perform();
        });
    }
    return m_source;
}

// Without a source the event just stays queued until CFRunLoopAddSource signals.
void CFMachPort::enqueue(std::uint64_t serial, Dictionary event)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.emplace_back(serial, std::move(event));
    }
    if (m_source)
        m_source->signal();
}

void CFMachPort::perform()
{
    // Checked again for each event, because the callback may invalidate the port; the rest of the
    // queue is then left undelivered.
    while (m_valid) {
        std::pair<std::uint64_t, Dictionary> next;
        {
            // Held only while taking one event, so new ones can be queued while the callback runs.
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return;
            next = std::move(m_pending.front());
            m_pending.pop_front();
        }
        auto event = std::make_shared<CGEvent>(next.second);
        auto type = event->type;
        // The flag drops before the callback sees the notice, so a callback that answers it with
        // CGEventTapEnable(proxy's port, true) leaves the tap enabled.
        if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput)
            m_enabled = false;
        // Without a callback the event passes through unchanged.
        auto answer = m_callback ? m_callback(this, type, event, m_userInfo) : event;
        // Only an active tap's events wait for an answer (they carry a serial).
        if (m_listenOnly || next.first == 0)
            continue;
        // A reply that has a serial but no "event" entry is how a null answer is reported.
        Dictionary reply { { "serial", Value(next.first) } };
        if (answer)
            reply["event"] = Value(answer->sessionForm());
        Session::send("tapReply", reply);
    }
}

CFMachPortRef CGEventTapCreate(CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions options,
    CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo)
{
    bool listenOnly = options == kCGEventTapOptionListenOnly;
    // Listening needs no accessibility trust; only a tap that can change events does.
    if (!listenOnly && !AXIsProcessTrusted())
        return nullptr;
    auto result = Session::request(
        "tapCreate", { { "mask", Value(std::uint64_t(eventsOfInterest)) }, { "listenOnly", Value(listenOnly) } });
    auto identifier = result.ok() ? result.value.toInt64() : std::nullopt;
    if (!identifier)
        return nullptr;
    auto port = std::make_shared<CFMachPort>(*identifier, listenOnly, callback, userInfo);
    std::lock_guard lock(s_tapsMutex);
    // One listener serves all taps: it is added with the first successful tap and kept afterwards.
    if (!tapListener())
        tapListener() = Session::addListener("tapEvent", receiveTapEvent);
    taps()[*identifier] = port;
    return port;
}

void CGEventTapEnable(const CFMachPortRef& tap, bool enable)
{
    if (tap)
        tap->setEnabled(enable);
}

// Validity is tested as well because invalidate() leaves the enabled flag as it was.
bool CGEventTapIsEnabled(const CFMachPortRef& tap) { return tap && tap->isValid() && tap->isEnabled(); }

void CFMachPortInvalidate(const CFMachPortRef& port)
{
    if (port)
        port->invalidate();
}

// A null port gives a null source, which CFRunLoopAddSource ignores, so a failed tap creation
// passes through the chain quietly.
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(void*, const CFMachPortRef& port, long)
{
    return port ? port->runLoopSource() : nullptr;
}

CFRunLoopRef CFRunLoopGetCurrent() { return NSRunLoop::currentRunLoop(); }
CFRunLoopRef CFRunLoopGetMain() { return NSRunLoop::mainRunLoop(); }

void CFRunLoopAddSource(const CFRunLoopRef& runLoop, const CFRunLoopSourceRef& source, const NSRunLoopMode& mode)
{
    if (runLoop && source) {
        runLoop->addSource(source, mode);
        // Events that came before the source was scheduled are waiting.
        source->signal();
    }
}

void CFRunLoopRemoveSource(const CFRunLoopRef& runLoop, const CFRunLoopSourceRef& source, const NSRunLoopMode&)
{
    if (runLoop && source)
        runLoop->removeSource(source);
}
