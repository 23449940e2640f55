#pragma once

#include "NSObject.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class NSRunLoop;

// An input source of a run loop: either signalled from any thread (signal() wakes the loops it is in
// and its handler runs there once), or a file descriptor whose handler runs on the loop's thread while
// the descriptor is readable (the handler reads). The source does not own the descriptor.
class RunLoopSource : public NSObject {
public:
    static std::shared_ptr<RunLoopSource> create(std::function<void()> handler);
    static std::shared_ptr<RunLoopSource> forFileDescriptor(int descriptor, std::function<void()> handler);

    RunLoopSource(int descriptor, std::function<void()> handler);

    void signal();
    // Stops the source: the handler is dropped and never runs again.
    void invalidate();
    bool isValid() const { return m_valid; }
    int fileDescriptor() const { return m_descriptor; }

private:
    friend class NSRunLoop;
    void attach(const std::shared_ptr<NSRunLoop>& runLoop);
    bool takeSignal() { return m_signalled.exchange(false); }
    void perform();

    int m_descriptor;
    std::atomic<bool> m_signalled { false };
    std::atomic<bool> m_valid { true };
    mutable std::mutex m_mutex;
    std::function<void()> m_handler;
    std::vector<std::weak_ptr<NSRunLoop>> m_runLoops;
};
