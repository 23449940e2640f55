/*
 * Passes timer fires to a handler for as long as a weakly held target lives, and stops the timer
 * on the first fire after the target has gone. It also listens for the system waking and then,
 * after two seconds, moves the next fire to one full interval ahead.
 */
#include "WeakTimerTarget.h"

#include "Clock.h"
#include "DispatchQueue.h"
#include "NSWorkspace.h"
#include "Selector.h"

#include <cstdio>

std::shared_ptr<WeakTimerTarget> WeakTimerTarget::create()
{
    auto timerTarget = std::make_shared<WeakTimerTarget>();
    std::weak_ptr<WeakTimerTarget> weakTarget = timerTarget;
    // Registered here because a weak pointer to the object exists only once make_shared has
    // returned. A strong capture would let the registration keep the object alive, and the
    // destructor that removes it would not run.
    timerTarget->m_observer = NSWorkspace::sharedWorkspace()->notificationCenter()->addObserverForName(
        NSWorkspaceDidWakeNotification, nullptr, nullptr, [weakTarget](const std::shared_ptr<NSNotification>&) {
            if (auto strongTarget = weakTarget.lock())
                strongTarget->didWake();
        });
    return timerTarget;
}

WeakTimerTarget::~WeakTimerTarget()
{
    if (m_observer)
        NSWorkspace::sharedWorkspace()->notificationCenter()->removeObserver(m_observer.get());
    std::fputs("timer deinit\n", stdout);
}

const SelectorTable* WeakTimerTarget::selectorTable() const
{
    static const SelectorTable table(
        NSObject::selectorTable(), { SelectorTable::action("fire", &WeakTimerTarget::fire) });
    return &table;
}

void WeakTimerTarget::fire()
{
    if (!m_target.expired()) {
        if (m_handler && m_timer)
            m_handler(m_timer);
        // A living target keeps the timer running even when no handler is set.
        return;
    }
    if (m_timer)
        m_timer->invalidate();
    m_timer = nullptr;
}

void WeakTimerTarget::didWake()
{
    // Weak again, so the pending block does not prolong the object's life; it may be gone, or its
    // timer cleared, before the two seconds pass.
    std::weak_ptr<WeakTimerTarget> weakThis = std::static_pointer_cast<WeakTimerTarget>(shared_from_this());
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 2.0, [weakThis] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !strongThis->m_timer)
            return;
        auto& timer = strongThis->m_timer;
        auto clock = Clock::current();
        // Counts from the moment the block runs: at time 100 with an interval of 5, the next fire
        // is at 105.
        timer->setFireDate(clock->dateForTime(clock->now() + timer->timeInterval()));
    });
}
