/*
 * Lets any thread call for a handler to run on a run loop: signal() sets a flag and wakes the
 * attached loops, and perform() runs the handler.
 */
#include "RunLoopSource.h"

#include "NSRunLoop.h"

std::shared_ptr<RunLoopSource> RunLoopSource::create(std::function<void()> handler)
{
    return std::make_shared<RunLoopSource>(-1, std::move(handler));
}

std::shared_ptr<RunLoopSource> RunLoopSource::forFileDescriptor(int descriptor, std::function<void()> handler)
{
    return std::make_shared<RunLoopSource>(descriptor, std::move(handler));
}

RunLoopSource::RunLoopSource(int descriptor, std::function<void()> handler)
    : m_descriptor(descriptor)
    , m_handler(std::move(handler))
{
}

void RunLoopSource::signal()
{
    m_signalled = true;
    std::vector<std::weak_ptr<NSRunLoop>> runLoops;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that wakeUp() runs without m_mutex held.
        runLoops = m_runLoops;
    }
    for (auto& weakRunLoop : runLoops) {
        if (auto runLoop = weakRunLoop.lock())
            runLoop->wakeUp();
    }
}

void RunLoopSource::invalidate()
{
    m_valid = false;
    // Declared before the lock, so the old handler is destroyed after the mutex is released, and
    // destructors of its captures may call back into this source.
    std::function<void()> handler;
    std::lock_guard lock(m_mutex);
    std::swap(handler, m_handler);
    m_runLoops.clear();
}

void RunLoopSource::attach(const std::shared_ptr<NSRunLoop>& runLoop)
{
    std::lock_guard lock(m_mutex);
    m_runLoops.push_back(runLoop);
}

void RunLoopSource::perform()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        // Calling a copy outside the lock lets the handler call invalidate() on its own source
        // without deadlock.
        handler = m_handler;
    }
    if (m_valid && handler)
        handler();
}
