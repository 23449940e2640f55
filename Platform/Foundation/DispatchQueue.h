#pragma once

#include "DispatchTime.h"
#include "DispatchWorkItem.h"
#include "NSObject.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Quality-of-service classes of the global queues, most urgent first.
enum class DispatchQoS { UserInteractive, UserInitiated, Default, Utility, Background };

// A queue of blocks. The main queue is drained by the main run loop (in its common modes); the global
// queues run blocks concurrently on one shared thread pool, more urgent classes first; a serial queue
// runs its blocks one at a time, in order, on the pool. Delayed blocks are held by the main run loop's
// clock and handed to their queue when due. Blocks may be submitted from any thread.
class DispatchQueue : public NSObject {
public:
    enum class Kind { Main, Global, Serial };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global(DispatchQoS qos = DispatchQoS::Default);
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label, DispatchQoS qos = DispatchQoS::Default);

    DispatchQueue(Kind kind, std::string label, DispatchQoS qos);

    Kind kind() const { return m_kind; }
    const std::string& label() const { return m_label; }
    DispatchQoS qos() const { return m_qos; }

    void async(std::function<void()> block);
    void async(std::shared_ptr<DispatchWorkItem> item);
    void asyncAfter(DispatchTime deadline, std::function<void()> block);
    void asyncAfter(DispatchTime deadline, std::shared_ptr<DispatchWorkItem> item);

    // Blocks until the thread pool has no queued or running work. For tests, which then drain the main
    // queue deterministically.
    static void waitForBackgroundWorkForTesting();

private:
    void drainSerial();

    const Kind m_kind;
    const std::string m_label;
    const DispatchQoS m_qos;
    std::mutex m_serialMutex;
    std::deque<std::function<void()>> m_serialBlocks;
    bool m_serialDraining { false };
};
