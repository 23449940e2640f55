/*
 * Turns two key chords into toggles of the log flags while event monitors are installed.
 * addKeyMonitor() takes both monitors from a replaceable backend, points them at handleKeyEvent(),
 * and queues a delayed block that hands them back through removeKeyMonitor(). One mutex guards the
 * backend and the shared instance; the monitor tokens lie outside it and rely on use from the main
 * thread.
 */
#include "__QZLog.h"

#include "DispatchQueue.h"
#include "NSEvent.h"
#include "QZLog.h"

#include <mutex>

namespace {

std::mutex& stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

__QZLog::MonitorBackend& backend()
{
    static __QZLog::MonitorBackend backend = __QZLog::eventMonitorBackend();
    return backend;
}

std::shared_ptr<__QZLog>& sharedInstance()
{
    static std::shared_ptr<__QZLog> instance;
    return instance;
}

} // namespace

__QZLog::MonitorBackend __QZLog::eventMonitorBackend()
{
    return {
        .addLocalMonitor = [](std::uint64_t mask, KeyHandler handler) -> MonitorToken {
            // A local monitor's handler decides what the application receives: returning the event
            // lets it through, while returning null would swallow the key press.
            return NSEvent::addLocalMonitorForEventsMatchingMask(mask, [handler](const NSEventRef& event) {
                handler(event->keyCode(), event->modifierFlags());
                return event;
            });
        },
        .addGlobalMonitor = [](std::uint64_t mask, KeyHandler handler) -> MonitorToken {
            return NSEvent::addGlobalMonitorForEventsMatchingMask(
                mask, [handler](const NSEventRef& event) { handler(event->keyCode(), event->modifierFlags()); });
        },
        .removeMonitor
        = [](const MonitorToken& token) { NSEvent::removeMonitor(std::static_pointer_cast<NSObject>(token)); },
    };
}

void __QZLog::setMonitorBackend(MonitorBackend newBackend)
{
    std::lock_guard lock(stateMutex());
    backend() = std::move(newBackend);
}

std::shared_ptr<__QZLog> __QZLog::shared()
{
    std::lock_guard lock(stateMutex());
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::shared_ptr<__QZLog>(new __QZLog);
    return instance;
}

void __QZLog::setShared(std::shared_ptr<__QZLog> instance)
{
    std::lock_guard lock(stateMutex());
    sharedInstance() = std::move(instance);
}

void __QZLog::handleKeyEvent(std::uint16_t keyCode, std::uint64_t modifierFlags)
{
    // All four modifier bits must be set, and extra ones such as Caps Lock don't matter. Without
    // Shift the masked value is 0x1C0000, not 0x1E0000, so the event is ignored.
    if ((modifierFlags & kChordModifiers) != kChordModifiers)
        return;
    if (keyCode == kKeyCodeP)
        QZ_LOG_RELEASE.store(!QZ_LOG_RELEASE.load(std::memory_order_relaxed), std::memory_order_relaxed);
    if (keyCode == kKeyCodeM)
        QZ_LOG_MORE.store(!QZ_LOG_MORE.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void __QZLog::addKeyMonitor()
{
    MonitorBackend installer;
    {
        // The backend is copied out so its functions run unlocked: the mutex isn't recursive, and
        // one that called setMonitorBackend() would deadlock.
        std::lock_guard lock(stateMutex());
        installer = backend();
    }
    // A held token is kept, so repeated calls don't install twice.
    if (!m_localMonitor && installer.addLocalMonitor)
        m_localMonitor = installer.addLocalMonitor(kEventMask, &__QZLog::handleKeyEvent);
    if (!m_globalMonitor && installer.addGlobalMonitor)
        m_globalMonitor = installer.addGlobalMonitor(kEventMask, &__QZLog::handleKeyEvent);
    // The block's strong reference keeps this instance alive until its monitors are removed, even
    // if setShared() replaces it meanwhile.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 10.0,
        [self = std::static_pointer_cast<__QZLog>(shared_from_this())] { self->removeKeyMonitor(); });
}

void __QZLog::removeKeyMonitor()
{
    std::function<void(const MonitorToken&)> remove;
    {
        std::lock_guard lock(stateMutex());
        remove = backend().removeMonitor;
    }
    for (auto* monitor : { &m_localMonitor, &m_globalMonitor }) {
        if (!*monitor)
            continue;
        if (remove)
            remove(*monitor);
        // Clearing the field lets a later addKeyMonitor() install again and makes a repeated
        // removal do nothing.
        monitor->reset();
    }
}
