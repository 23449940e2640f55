#pragma once

#include "CAMediaTimingFunction.h"
#include "NSObject.h"

#include <functional>
#include <memory>

// The settings of a group of view animations: a layer transaction of the group's duration whose completion
// runs once every animation added inside the group has stopped. Main thread.
class NSAnimationContext : public NSObject {
public:
    // The context of the innermost running group (a default one outside any group).
    static std::shared_ptr<NSAnimationContext> currentContext();
    static void runAnimationGroup(
        const std::function<void(NSAnimationContext&)>& changes, std::function<void()> completion = nullptr);
    static void beginGrouping();
    static void endGrouping();

    double duration() const;
    void setDuration(double);
    const std::shared_ptr<CAMediaTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> function) { m_timingFunction = std::move(function); }
    bool allowsImplicitAnimation() const { return m_allowsImplicitAnimation; }
    void setAllowsImplicitAnimation(bool allows) { m_allowsImplicitAnimation = allows; }
    void setCompletionHandler(std::function<void()>);

private:
    std::shared_ptr<CAMediaTimingFunction> m_timingFunction;
    bool m_allowsImplicitAnimation { false };
};
