/*
 * Runs queued blocks, timers and sources on a thread, one pass at a time, and sleeps between
 * passes. runMode, runUntilDate and run all go through runInMode, which repeats processOnce and
 * calls waitForWork when a pass did nothing. Adding work or stopping changes the shared lists
 * under m_mutex and then writes to an event descriptor, which ends the sleep. Blocks, timers and
 * sources are called with the mutex released, so they may add work, stop the loop or run it again
 * in a nested frame.
 */
#include "NSRunLoop.h"

#include "Clock.h"
#include "NSTimer.h"
#include "RunLoopSource.h"

#include <algorithm>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

const std::vector<NSRunLoopMode>& commonModes()
{
    static const std::vector<NSRunLoopMode> modes { NSDefaultRunLoopMode, NSModalPanelRunLoopMode,
        NSEventTrackingRunLoopMode };
    return modes;
}

std::mutex& mainRunLoopMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NSRunLoop>& mainRunLoopStorage()
{
    static std::shared_ptr<NSRunLoop> runLoop;
    return runLoop;
}

// Holds one reference per thread, so a secondary loop goes away with its thread unless something
// else holds it too.
thread_local std::shared_ptr<NSRunLoop> t_currentRunLoop;

std::shared_ptr<NSRunLoop> makeMainRunLoop() { return std::make_shared<NSRunLoop>(true); }

double limitForDate(Date date)
{
    // The far-future date becomes infinity, which waitForWork treats as no time limit.
    if (date >= kDistantFuture)
        return INFINITY;
    return Clock::current()->timeForDate(date);
}

} // namespace

// The descriptor must be non-blocking: waitForWork reads it after each wait, even when nobody has
// written, and a blocking read would hang there.
NSRunLoop::NSRunLoop(bool isMain)
    : m_isMain(isMain)
    , m_wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

NSRunLoop::~NSRunLoop()
{
    if (m_wakeDescriptor >= 0)
        close(m_wakeDescriptor);
}

// On Linux the first thread's id equals the process id.
bool NSRunLoop::isMainThread() { return syscall(SYS_gettid) == getpid(); }

std::shared_ptr<NSRunLoop> NSRunLoop::mainRunLoop()
{
    std::lock_guard lock(mainRunLoopMutex());
    auto& runLoop = mainRunLoopStorage();
    if (!runLoop)
        runLoop = makeMainRunLoop();
    return runLoop;
}

std::shared_ptr<NSRunLoop> NSRunLoop::currentRunLoop()
{
    if (isMainThread())
        return mainRunLoop();
    if (!t_currentRunLoop)
        t_currentRunLoop = std::make_shared<NSRunLoop>();
    return t_currentRunLoop;
}

void NSRunLoop::resetMainRunLoopForTesting()
{
    std::shared_ptr<NSRunLoop> old;
    {
        std::lock_guard lock(mainRunLoopMutex());
        old = std::exchange(mainRunLoopStorage(), makeMainRunLoop());
    }
    if (!old)
        return;
    // Invalidate the old loop's timers so that timers and targets holding each other are released.
    std::vector<TimerEntry> timers;
    {
        // The list is copied so that invalidate runs without the mutex, and a call that leads back
        // into removeTimer can take it.
        std::lock_guard lock(old->m_mutex);
        timers = old->m_timers;
    }
    for (auto& entry : timers)
        entry.timer->invalidate();
}

std::optional<NSRunLoopMode> NSRunLoop::currentMode() const
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return std::nullopt;
    return m_frames.back().mode;
}

bool NSRunLoop::runsIn(const std::vector<NSRunLoopMode>& modes, const NSRunLoopMode& mode)
{
    for (auto& entry : modes) {
        if (entry == mode)
            return true;
        // Work added for the common modes runs in each of the three listed above, so such a timer
        // still fires during NSEventTrackingRunLoopMode, while one added for the default mode
        // alone does not.
        if (entry == NSRunLoopCommonModes
            && std::find(commonModes().begin(), commonModes().end(), mode) != commonModes().end())
            return true;
    }
    return false;
}

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode)
{
    if (!timer || !timer->isValid())
        return;
    timer->attach(std::static_pointer_cast<NSRunLoop>(shared_from_this()));
    {
        std::lock_guard lock(m_mutex);
        // Adding the same timer again only adds the mode, so a timer has one entry and is
        // collected once per pass.
        auto it = std::find_if(
            m_timers.begin(), m_timers.end(), [&](const TimerEntry& entry) { return entry.timer == timer; });
        if (it == m_timers.end())
            m_timers.push_back({ timer, { mode } });
        else if (std::find(it->modes.begin(), it->modes.end(), mode) == it->modes.end())
            it->modes.push_back(mode);
    }
    wakeUp();
}

void NSRunLoop::removeTimer(const NSTimer* timer)
{
    // Declared before the lock so that it is destroyed after the unlock: if this was the last
    // reference, the timer's destructor runs without the mutex held.
    std::shared_ptr<NSTimer> released;
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(
        m_timers.begin(), m_timers.end(), [&](const TimerEntry& entry) { return entry.timer.get() == timer; });
    if (it != m_timers.end()) {
        released = std::move(it->timer);
        m_timers.erase(it);
    }
}

void NSRunLoop::performBlock(std::function<void()> block, RunLoopPerformOptions options)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_mutex);
        // A NaN time has no place in a sorted list, so such a block is queued as an ordinary task.
        if (options.time && !std::isnan(*options.time)) {
            DelayedTask task { *options.time, m_nextSequence++, std::move(block), std::move(options.modes) };
            // upper_bound puts the new task behind those with the same due time: with 1, 2, 2, 3
            // queued, a new 2 goes in just before the 3. Equal times thus stay in the order they
            // were added.
            auto position = std::upper_bound(m_delayed.begin(), m_delayed.end(), task,
                [](const DelayedTask& a, const DelayedTask& b) { return a.due < b.due; });
            m_delayed.insert(position, std::move(task));
        } else
            m_tasks.push_back({ std::move(block), std::move(options.modes) });
    }
    wakeUp();
}

void NSRunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, const NSRunLoopMode& mode)
{
    if (!source || !source->isValid())
        return;
    source->attach(std::static_pointer_cast<NSRunLoop>(shared_from_this()));
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(
            m_sources.begin(), m_sources.end(), [&](const SourceEntry& entry) { return entry.source == source; });
        if (it == m_sources.end())
            m_sources.push_back({ source, { mode } });
        else if (std::find(it->modes.begin(), it->modes.end(), mode) == it->modes.end())
            it->modes.push_back(mode);
    }
    wakeUp();
}

void NSRunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sources, [&](const SourceEntry& entry) { return entry.source == source; });
}

void NSRunLoop::wakeUp()
{
    if (m_wakeDescriptor < 0)
        return;
    // The count stays in the descriptor until it is read, so a wake-up sent just before the loop
    // goes to sleep is not lost.
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wakeDescriptor, &one, sizeof one);
}

void NSRunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Marks only the innermost run; an outer run of the same loop goes on. With no run active
        // there is nothing to mark, and a later run is not affected.
        if (!m_frames.empty())
            m_frames.back().stopped = true;
    }
    wakeUp();
}

std::optional<double> NSRunLoop::nextDueTime(const NSRunLoopMode& mode) const
{
    std::lock_guard lock(m_mutex);
    std::optional<double> earliest;
    auto consider = [&](double time) {
        if (!earliest || time < *earliest)
            earliest = time;
    };
    for (auto& task : m_delayed) {
        if (runsIn(task.modes, mode)) {
            consider(task.due);
            break; // sorted by due time
        }
    }
    // Timers are not kept in order of time, so each one is looked at.
    for (auto& entry : m_timers) {
        if (entry.timer->isValid() && runsIn(entry.modes, mode))
            consider(entry.timer->fireTime());
    }
    return earliest;
}

// The caller must hold m_mutex.
bool NSRunLoop::hasWorkLocked(const NSRunLoopMode& mode) const
{
    if (m_isMain)
        return true; // the main dispatch queue can always bring work
    auto inMode = [&](auto& entry) { return runsIn(entry.modes, mode); };
    return std::any_of(m_tasks.begin(), m_tasks.end(), inMode)
        || std::any_of(m_delayed.begin(), m_delayed.end(), inMode)
        || std::any_of(m_timers.begin(), m_timers.end(), inMode)
        || std::any_of(m_sources.begin(), m_sources.end(), inMode);
}

// Makes one pass without waiting and tells whether anything ran. Work is collected under the lock
// and then run without it: plain tasks, then due delayed blocks and timers, then sources. A block
// queued meanwhile waits for the next pass, so one that keeps requeueing itself cannot hold up the
// rest.
bool NSRunLoop::processOnce(const NSRunLoopMode& mode)
{
    std::vector<std::function<void()>> tasks;
    struct Due {
        double time;
        std::uint64_t sequence;
        std::function<void()> block;
        std::shared_ptr<NSTimer> timer;
    };
    std::vector<Due> due;
    std::vector<std::shared_ptr<RunLoopSource>> sources;
    std::vector<pollfd> descriptors;
    std::vector<std::shared_ptr<RunLoopSource>> descriptorSources;
    double now = Clock::current()->now();
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if (runsIn(it->modes, mode)) {
                tasks.push_back(std::move(it->block));
                it = m_tasks.erase(it);
            } else
                ++it;
        }
        // The list is sorted by due time, so the scan can end at the first entry that lies ahead.
        // Due entries for other modes stay queued.
        for (auto it = m_delayed.begin(); it != m_delayed.end() && it->due <= now;) {
            if (runsIn(it->modes, mode)) {
                due.push_back({ it->due, it->sequence, std::move(it->block), nullptr });
                it = m_delayed.erase(it);
            } else
                ++it;
        }
        for (auto& entry : m_timers) {
            if (entry.timer->isValid() && entry.timer->fireTime() <= now && runsIn(entry.modes, mode))
                due.push_back({ entry.timer->fireTime(), 0, nullptr, entry.timer });
        }
        for (auto& entry : m_sources) {
            // Skipped before takeSignal is asked, so a pass in another mode does not use up the
            // source's signal.
            if (!runsIn(entry.modes, mode) || !entry.source->isValid())
                continue;
            if (entry.source->fileDescriptor() >= 0) {
                descriptors.push_back({ entry.source->fileDescriptor(), POLLIN, 0 });
                descriptorSources.push_back(entry.source);
            } else if (entry.source->takeSignal())
                sources.push_back(entry.source);
        }
    }
    // Timers and delayed blocks run in the order they fell due; at equal times delayed blocks go in the
    // order they were added, before timers.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (!a.timer != !b.timer)
            return !a.timer;
        return a.sequence < b.sequence;
    });
    // The timeout of 0 only checks. POLLHUP and POLLERR count as ready too, so a source is also
    // called when its other end closes or fails.
    if (!descriptors.empty() && poll(descriptors.data(), descriptors.size(), 0) > 0) {
        for (size_t index = 0; index < descriptors.size(); ++index) {
            if (descriptors[index].revents & (POLLIN | POLLHUP | POLLERR))
                sources.push_back(descriptorSources[index]);
        }
    }

    bool handled = !tasks.empty() || !due.empty() || !sources.empty();
    for (auto& task : tasks)
        task();
    for (auto& item : due) {
        // An earlier item of this pass may have invalidated or moved a timer, so its state is
        // checked again before it fires.
        if (item.block)
            item.block();
        else if (item.timer->isValid() && item.timer->fireTime() <= now)
            item.timer->fireFromRunLoop(now);
    }
    for (auto& source : sources)
        source->perform();
    return handled;
}

void NSRunLoop::waitForWork(const NSRunLoopMode& mode, double limit)
{
    // The limit is a point in time on the current clock, not a duration; an earlier timer or
    // delayed block shortens the wait.
    double deadline = limit;
    if (auto next = nextDueTime(mode))
        deadline = std::min(deadline, *next);
    std::vector<pollfd> descriptors { { m_wakeDescriptor, POLLIN, 0 } };
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_sources) {
            if (runsIn(entry.modes, mode) && entry.source->isValid() && entry.source->fileDescriptor() >= 0)
                descriptors.push_back({ entry.source->fileDescriptor(), POLLIN, 0 });
        }
    }
    double remaining = deadline - Clock::current()->now();
    if (remaining > 0) {
        timespec timeout {};
        timespec* timeoutPointer = nullptr;
        // An infinite wait keeps the null timeout. Otherwise 1.25 seconds becomes tv_sec 1 and
        // tv_nsec 250000000.
        if (std::isfinite(remaining)) {
            timeout.tv_sec = static_cast<time_t>(remaining);
            timeout.tv_nsec = static_cast<long>((remaining - static_cast<double>(timeout.tv_sec)) * 1e9);
            timeoutPointer = &timeout;
        }
        ppoll(descriptors.data(), descriptors.size(), timeoutPointer, nullptr);
    }
    // Sets the event count back to zero, or the next ppoll would return at once. The caller then
    // makes another pass, so work announced before this read is still found.
    std::uint64_t count;
    [[maybe_unused]] auto bytes = read(m_wakeDescriptor, &count, sizeof count);
}

NSRunLoop::RunResult NSRunLoop::runInMode(const NSRunLoopMode& mode, double limit, bool returnAfterHandled)
{
    // This name stands for a set of modes and cannot be run itself.
    if (mode == NSRunLoopCommonModes)
        return RunResult::Finished;
    // Keeps the loop alive if a block drops the last outside reference during the run.
    auto protectedThis = std::static_pointer_cast<NSRunLoop>(shared_from_this());
    bool manual = Clock::current()->isManual();
    {
        // The frame is pushed only once there is work, so the early return leaves none behind.
        std::lock_guard lock(m_mutex);
        if (!hasWorkLocked(mode))
            return RunResult::Finished;
        m_frames.push_back({ mode });
    }
    // Nested runs pop their own frame before they return, so the last frame is this run's again by
    // the time it is checked.
    auto stopped = [&] {
        std::lock_guard lock(m_mutex);
        return m_frames.back().stopped;
    };
    RunResult result;
    while (true) {
        bool handled = processOnce(mode);
        // Tested before handled, so a pass that did work and was also stopped counts as Stopped,
        // and runMode then returns false.
        if (stopped()) {
            result = RunResult::Stopped;
            break;
        }
        if (handled) {
            if (returnAfterHandled) {
                result = RunResult::Handled;
                break;
            }
            continue;
        }
        // With a manual clock the loop does not sleep, and the first idle pass ends the run. Since
        // the limit is tested only after an idle pass, work already due runs even when the limit
        // has passed.
        if (manual || Clock::current()->now() >= limit) {
            result = RunResult::TimedOut;
            break;
        }
        {
            // Earlier passes may have used up or removed the last work for this mode, leaving
            // nothing to wait for.
            std::lock_guard lock(m_mutex);
            if (!hasWorkLocked(mode)) {
                result = RunResult::Finished;
                break;
            }
        }
        waitForWork(mode, limit);
    }
    std::lock_guard lock(m_mutex);
    m_frames.pop_back();
    return result;
}

bool NSRunLoop::runMode(const NSRunLoopMode& mode, Date limitDate)
{
    // A timeout, a stop and a mode without work all give false.
    return runInMode(mode, limitForDate(limitDate), true) == RunResult::Handled;
}

void NSRunLoop::runUntilDate(Date limitDate) { runInMode(NSDefaultRunLoopMode, limitForDate(limitDate), false); }

// Has no time limit: it returns when stopped, when a secondary loop runs out of work, or after an
// idle pass under a manual clock.
void NSRunLoop::run() { runInMode(NSDefaultRunLoopMode, INFINITY, false); }
