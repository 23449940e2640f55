#pragma once

#include <atomic>
#include <functional>
#include <memory>

// A block submitted to a dispatch queue that its submitter may cancel before it runs. Shared between
// the submitter and the queue; cancel() and isCancelled() are safe from any thread.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block);

    static std::shared_ptr<DispatchWorkItem> create(std::function<void()> block)
    {
        return std::make_shared<DispatchWorkItem>(std::move(block));
    }

    // Runs the block unless the item was cancelled.
    void perform();
    // Keeps the block from running from now on; a run in progress finishes.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    std::function<void()> m_block;
    std::atomic<bool> m_cancelled { false };
};
