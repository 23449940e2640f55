/*
 * Runs blocks on the main run loop or on a process-wide pool of detached threads. Main blocks go
 * to the run loop and global ones straight to the pool, while a serial queue keeps its own list,
 * from which drainSerial runs one block per turn in the pool. m_serialDraining says that such a
 * turn is queued or running, which keeps the blocks in order and one at a time. Delayed blocks
 * wait on the main run loop, whatever their queue, so they depend on that loop running.
 */
#include "DispatchQueue.h"

#include "NSRunLoop.h"

#include <array>
#include <condition_variable>
#include <thread>

namespace {

// The threads behind the global and serial queues: a fixed set of workers started on first use, taking
// the most urgent queued block first. Lives for the whole process.
class ThreadPool {
public:
    static ThreadPool& shared()
    {
        static ThreadPool* pool = new ThreadPool; // never destroyed: workers may outlive static destructors
        return *pool;
    }

    void submit(DispatchQoS qos, std::function<void()> block)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queues[static_cast<size_t>(qos)].push_back(std::move(block));
            ++m_pending;
            // A thread is added only when no worker is waiting. It needs m_mutex first, so it
            // starts looking after this scope ends and finds the block already queued.
            if (m_idleWorkers == 0 && m_workerCount < m_maximumWorkers) {
                ++m_workerCount;
                std::thread([this] { work(); }).detach();
            }
        }
        m_workAvailable.notify_one();
    }

    // Must not be called from a block in the pool: that block counts as pending itself, so the
    // wait would not end. Blocks still waiting on the main run loop are not counted.
    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_pending == 0; });
    }

private:
    // hardware_concurrency may return 0 when the number is unknown, which gives 4 workers; 64
    // gives 16.
    ThreadPool()
        : m_maximumWorkers(std::clamp(std::thread::hardware_concurrency(), 4u, 16u))
    {
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idleWorkers;
            m_workAvailable.wait(lock, [this] { return hasQueuedBlock(); });
            --m_idleWorkers;
            std::function<void()> block;
            // Lower indexes go first, and blocks within one index run in the order they came. A
            // later index waits as long as an earlier one has blocks.
            for (auto& queue : m_queues) {
                if (!queue.empty()) {
                    block = std::move(queue.front());
                    queue.pop_front();
                    break;
                }
            }
            lock.unlock();
            block();
            // Destroys the block and what it captured while the mutex is free: a captured object's
            // destructor may submit another block, which would deadlock under the lock. It also
            // comes before the block is counted as done.
            block = nullptr;
            lock.lock();
            if (--m_pending == 0)
                m_idle.notify_all();
        }
    }

    bool hasQueuedBlock() const
    {
        for (auto& queue : m_queues) {
            if (!queue.empty())
                return true;
        }
        return false;
    }

    const unsigned m_maximumWorkers;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_idle;
    std::array<std::deque<std::function<void()>>, 5> m_queues;
    unsigned m_workerCount { 0 };
    unsigned m_idleWorkers { 0 };
    size_t m_pending { 0 }; // queued plus running
};

const char* globalLabel(DispatchQoS qos)
{
    switch (qos) {
    case DispatchQoS::UserInteractive:
        return "com.apple.root.user-interactive-qos";
    case DispatchQoS::UserInitiated:
        return "com.apple.root.user-initiated-qos";
    case DispatchQoS::Default:
        return "com.apple.root.default-qos";
    case DispatchQoS::Utility:
        return "com.apple.root.utility-qos";
    case DispatchQoS::Background:
        return "com.apple.root.background-qos";
    }
    return "com.apple.root.default-qos";
}

} // namespace

DispatchQueue::DispatchQueue(Kind kind, std::string label, DispatchQoS qos)
    : m_kind(kind)
    , m_label(std::move(label))
    , m_qos(qos)
{
}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static const auto queue
        = std::make_shared<DispatchQueue>(Kind::Main, "com.apple.main-thread", DispatchQoS::UserInteractive);
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(DispatchQoS qos)
{
    static const auto queues = [] {
        std::array<std::shared_ptr<DispatchQueue>, 5> queues;
        for (size_t index = 0; index < queues.size(); ++index) {
            auto qos = static_cast<DispatchQoS>(index);
            queues[index] = std::make_shared<DispatchQueue>(Kind::Global, globalLabel(qos), qos);
        }
        return queues;
    }();
    auto index = static_cast<size_t>(qos);
    // A value outside the array falls back to the default queue.
    return queues[index < queues.size() ? index : static_cast<size_t>(DispatchQoS::Default)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label, DispatchQoS qos)
{
    return std::make_shared<DispatchQueue>(Kind::Serial, std::move(label), qos);
}

void DispatchQueue::async(std::function<void()> block)
{
    if (!block)
        return;
    switch (m_kind) {
    case Kind::Main:
        NSRunLoop::mainRunLoop()->performBlock(std::move(block));
        return;
    case Kind::Global:
        ThreadPool::shared().submit(m_qos, std::move(block));
        return;
    case Kind::Serial: {
        std::lock_guard lock(m_serialMutex);
        m_serialBlocks.push_back(std::move(block));
        // The turn already queued or running will find the new block, and a second one would let
        // two blocks run at once.
        if (m_serialDraining)
            return;
        m_serialDraining = true;
    }
        // The captured pointer keeps the queue alive until its blocks have run, even if its owner
        // lets go.
        ThreadPool::shared().submit(
            m_qos, [queue = std::static_pointer_cast<DispatchQueue>(shared_from_this())] { queue->drainSerial(); });
        return;
    }
}

// Needs at least one block in the list: async adds one before submitting a turn, and a turn
// submits the next only when blocks are left. Going back to the pool after each block gives other
// queues a chance between them.
void DispatchQueue::drainSerial()
{
    std::function<void()> block;
    {
        std::lock_guard lock(m_serialMutex);
        block = std::move(m_serialBlocks.front());
        m_serialBlocks.pop_front();
    }
    block();
    {
        std::lock_guard lock(m_serialMutex);
        // The list is checked and the flag cleared under one lock, so a block added at this moment
        // is either seen here or starts a new turn itself.
        if (m_serialBlocks.empty()) {
            m_serialDraining = false;
            return;
        }
    }
    ThreadPool::shared().submit(
        m_qos, [queue = std::static_pointer_cast<DispatchQueue>(shared_from_this())] { queue->drainSerial(); });
}

void DispatchQueue::async(std::shared_ptr<DispatchWorkItem> item)
{
    if (item)
        async([item = std::move(item)] { item->perform(); });
}

void DispatchQueue::asyncAfter(DispatchTime deadline, std::function<void()> block)
{
    asyncAfter(deadline, DispatchWorkItem::create(std::move(block)));
}

void DispatchQueue::asyncAfter(DispatchTime deadline, std::shared_ptr<DispatchWorkItem> item)
{
    if (!item)
        return;
    if (m_kind == Kind::Main) {
        NSRunLoop::mainRunLoop()->performBlock(
            [item = std::move(item)] { item->perform(); }, { .time = deadline.uptime });
        return;
    }
    // The main run loop only serves as the timer; at the deadline the item moves to its own queue,
    // so a busy main thread delays it. An item cancelled by then is not queued.
    NSRunLoop::mainRunLoop()->performBlock(
        [queue = std::static_pointer_cast<DispatchQueue>(shared_from_this()), item = std::move(item)] {
            if (!item->isCancelled())
                queue->async(item);
        },
        { .time = deadline.uptime });
}

void DispatchQueue::waitForBackgroundWorkForTesting() { ThreadPool::shared().waitUntilIdle(); }
