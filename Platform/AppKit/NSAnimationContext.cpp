/*
 * Keeps a stack of open animation groups and opens one layer transaction for each. Callers reach
 * the innermost context, but its duration and completion handler are read from and written to
 * CATransaction. Begin and end must pair up, since each end closes one group and one transaction.
 */
#include "NSAnimationContext.h"

#include "CATransaction.h"

#include <vector>

namespace {

std::vector<std::shared_ptr<NSAnimationContext>>& groups()
{
    static std::vector<std::shared_ptr<NSAnimationContext>> open;
    return open;
}

} // namespace

std::shared_ptr<NSAnimationContext> NSAnimationContext::currentContext()
{
    if (groups().empty()) {
        static auto outside = makeObject<NSAnimationContext>();
        return outside;
    }
    return groups().back();
}

void NSAnimationContext::beginGrouping()
{
    CATransaction::begin();
    groups().push_back(makeObject<NSAnimationContext>());
}

void NSAnimationContext::endGrouping()
{
    // An end without an open group is ignored, so it commits no transaction begun elsewhere.
    if (groups().empty())
        return;
    groups().pop_back();
    CATransaction::commit();
}

void NSAnimationContext::runAnimationGroup(
    const std::function<void(NSAnimationContext&)>& changes, std::function<void()> completion)
{
    beginGrouping();
    CATransaction::setCompletionBlock(std::move(completion));
    if (changes)
        changes(*groups().back());
    endGrouping();
}

double NSAnimationContext::duration() const { return CATransaction::animationDuration(); }

void NSAnimationContext::setDuration(double duration) { CATransaction::setAnimationDuration(duration); }

void NSAnimationContext::setCompletionHandler(std::function<void()> handler)
{
    CATransaction::setCompletionBlock(std::move(handler));
}
