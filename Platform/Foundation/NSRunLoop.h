#pragma once

#include "NSObject.h"
#include "Value.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class NSTimer;
class RunLoopSource;

using NSRunLoopMode = std::string;
inline const NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
// Not a mode one runs in: work added for it runs in every common mode (default, modal panel, event tracking).
inline const NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";
inline const NSRunLoopMode NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
inline const NSRunLoopMode NSEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";

struct RunLoopPerformOptions {
    std::optional<double> time; // the clock time at which the block falls due; none: at the next iteration
    std::vector<NSRunLoopMode> modes { NSRunLoopCommonModes };
};

// A thread's event loop: runs blocks posted to it, fires its timers and serves its input sources, in the
// mode it is run in. One per thread that asks for one; the main thread's loop also drains the main
// dispatch queue. Work may be added from any thread (the loop wakes); running, stopping excepted, happens
// on the owning thread. Runs nest (a modal session runs the loop again in its own mode). Time comes from
// Clock: with the manual clock the loop never waits, it only runs what is due.
class NSRunLoop : public NSObject {
public:
    explicit NSRunLoop(bool isMain = false);
    ~NSRunLoop() override;

    static std::shared_ptr<NSRunLoop> mainRunLoop();
    static std::shared_ptr<NSRunLoop> currentRunLoop();
    static bool isMainThread();
    // Replaces the main run loop with a fresh one; whatever was scheduled on the old one is dropped.
    static void resetMainRunLoopForTesting();

    // The mode of the innermost run in progress, none when the loop is not running.
    std::optional<NSRunLoopMode> currentMode() const;

    void addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode);
    void performBlock(std::function<void()> block, RunLoopPerformOptions options = {});
    void addSource(const std::shared_ptr<RunLoopSource>& source, const NSRunLoopMode& mode);
    void removeSource(const std::shared_ptr<RunLoopSource>& source);

    // One iteration in the mode: runs the blocks posted before it started (a block posted meanwhile runs
    // on the next), the timers and delayed blocks that are due and the signalled sources; when nothing
    // was ready it waits for work until the limit (not with the manual clock) and handles what came.
    // Returns whether anything was handled.
    bool runMode(const NSRunLoopMode& mode, Date limitDate);
    // Runs in the default mode until the date passes or stop() is called.
    void runUntilDate(Date limitDate);
    // Runs in the default mode until stop() is called (or, on the manual clock, until nothing is due).
    void run();
    // Ends the innermost run in progress; callable from any thread.
    void stop();
    // Makes a waiting loop look at its work again; callable from any thread.
    void wakeUp();

    // The earliest time at which a timer or delayed block that can run in the mode falls due.
    std::optional<double> nextDueTime(const NSRunLoopMode& mode) const;

private:
    friend class NSTimer;
    friend class RunLoopSource;

    struct Task {
        std::function<void()> block;
        std::vector<NSRunLoopMode> modes;
    };
    struct DelayedTask {
        double due;
        std::uint64_t sequence;
        std::function<void()> block;
        std::vector<NSRunLoopMode> modes;
    };
    struct TimerEntry {
        std::shared_ptr<NSTimer> timer;
        std::vector<NSRunLoopMode> modes;
    };
    struct SourceEntry {
        std::shared_ptr<RunLoopSource> source;
        std::vector<NSRunLoopMode> modes;
    };
    struct Frame {
        NSRunLoopMode mode;
        bool stopped { false };
    };
    enum class RunResult { Finished, Stopped, TimedOut, Handled };

    RunResult runInMode(const NSRunLoopMode& mode, double limit, bool returnAfterHandled);
    bool processOnce(const NSRunLoopMode& mode);
    void waitForWork(const NSRunLoopMode& mode, double limit);
    bool hasWorkLocked(const NSRunLoopMode& mode) const;
    void removeTimer(const NSTimer* timer);
    static bool runsIn(const std::vector<NSRunLoopMode>& modes, const NSRunLoopMode& mode);

    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::vector<DelayedTask> m_delayed;
    std::vector<TimerEntry> m_timers;
    std::vector<SourceEntry> m_sources;
    std::vector<Frame> m_frames;
    std::uint64_t m_nextSequence { 0 };
    const bool m_isMain;
    int m_wakeDescriptor { -1 };
};
