/*
 * Keeps a stack of open transactions whose top supplies the current settings. Each entry shares a
 * group with the tokens of the animations added meanwhile, so the group outlives the entry after
 * commit. The completion block is posted when the group is both committed and out of pending
 * animations, whichever comes last.
 */
#include "CATransaction.h"

#include "DispatchQueue.h"

#include <memory>
#include <vector>

namespace {

constexpr double kDefaultDuration = 0.25;

struct Group {
    std::function<void()> completion;
    int pending { 0 };
    bool committed { false };

    void finishIfDone()
    {
        if (!committed || pending > 0 || !completion)
            return;
        // Moved out and cleared so that the block is posted at most once.
        auto block = std::move(completion);
        completion = nullptr;
        DispatchQueue::main()->async(std::move(block));
    }
};

struct Open {
    std::shared_ptr<Group> group;
    double duration { kDefaultDuration };
    bool disableActions { false };
};

std::vector<Open>& stack()
{
    static std::vector<Open> transactions;
    return transactions;
}

} // namespace

void CATransaction::begin()
{
    Open open { std::make_shared<Group>() };
    if (!stack().empty()) {
        // A nested transaction starts with the outer one's settings; with an outer duration of 1.0
        // it begins at 1.0, and later changes to it end with its commit.
        open.duration = stack().back().duration;
        open.disableActions = stack().back().disableActions;
    }
    stack().push_back(std::move(open));
}

void CATransaction::commit()
{
    if (stack().empty())
        return;
    // Taken before the pop, which destroys the entry.
    auto group = stack().back().group;
    stack().pop_back();
    group->committed = true;
    group->finishIfDone();
}

double CATransaction::animationDuration() { return stack().empty() ? kDefaultDuration : stack().back().duration; }

void CATransaction::setAnimationDuration(double duration)
{
    if (!stack().empty())
        stack().back().duration = duration;
}

bool CATransaction::disableActions() { return !stack().empty() && stack().back().disableActions; }

void CATransaction::setDisableActions(bool disable)
{
    if (!stack().empty())
        stack().back().disableActions = disable;
}

void CATransaction::setCompletionBlock(std::function<void()> block)
{
    if (!stack().empty())
        stack().back().group->completion = std::move(block);
}

std::function<void()> CATransaction::animationAdded()
{
    std::vector<std::shared_ptr<Group>> groups;
    // Every open level counts the animation, so an outer block also waits for animations added in
    // inner transactions.
    for (auto& open : stack()) {
        ++open.group->pending;
        groups.push_back(open.group);
    }
    // Call the token once per animation, since each call lowers every count by one.
    return [groups = std::move(groups)] {
        for (auto& group : groups) {
            --group->pending;
            group->finishIfDone();
        }
    };
}
