#pragma once

#include "NSTimer.h"

#include <functional>
#include <memory>

// The target of an Async timer: forwards firings to a handler while the real owner lives (held weakly),
// and puts the timer back on schedule 2 seconds after the machine wakes. Kept alive by its timer while the
// timer is valid; keeps the timer in turn. Lives on the main thread. Internal to the library.
class WeakTimerTarget : public NSObject {
public:
    using Handler = std::function<void(const std::shared_ptr<NSTimer>&)>;

    // Makes the object and registers it for the workspace's wake notification.
    static std::shared_ptr<WeakTimerTarget> create();
    ~WeakTimerTarget() override;

    const Handler& handler() const { return m_handler; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const std::shared_ptr<NSTimer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<NSTimer> timer) { m_timer = std::move(timer); }
    const std::weak_ptr<void>& target() const { return m_target; }
    void setTarget(std::weak_ptr<void> target) { m_target = std::move(target); }
    const NSObjectRef& observer() const { return m_observer; }
    void setObserver(NSObjectRef observer) { m_observer = std::move(observer); }

    // The timer's action ("fire").
    void fire();

    const SelectorTable* selectorTable() const override;

private:
    void didWake();

    Handler m_handler;
    std::shared_ptr<NSTimer> m_timer;
    std::weak_ptr<void> m_target;
    NSObjectRef m_observer;
};
