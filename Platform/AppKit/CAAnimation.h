#pragma once

#include "CAMediaTimingFunction.h"
#include "NSObject.h"

#include <memory>
#include <string>

class CAAnimation;

using CAMediaTimingFillMode = std::string;
inline const CAMediaTimingFillMode kCAFillModeRemoved = "removed";
inline const CAMediaTimingFillMode kCAFillModeForwards = "forwards";
inline const CAMediaTimingFillMode kCAFillModeBackwards = "backwards";
inline const CAMediaTimingFillMode kCAFillModeBoth = "both";

// Told when an animation attached to a layer starts and stops (finished: it ran to its end; otherwise it was
// removed first).
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(const std::shared_ptr<CAAnimation>&) { }
    virtual void animationDidStop(const std::shared_ptr<CAAnimation>&, bool /*finished*/) { }
};

// Base of the animations recorded on layers. The layer keeps a copy of what is added; the clock completes it
// after its active duration. The delegate is held weakly. Main thread.
class CAAnimation : public NSObject {
public:
    static std::shared_ptr<CAAnimation> animation() { return makeObject<CAAnimation>(); }

    // 0: the enclosing transaction's duration.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    float repeatCount() const { return m_repeatCount; }
    void setRepeatCount(float count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool autoreverses) { m_autoreverses = autoreverses; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }
    const CAMediaTimingFillMode& fillMode() const { return m_fillMode; }
    void setFillMode(CAMediaTimingFillMode mode) { m_fillMode = std::move(mode); }
    const std::shared_ptr<CAMediaTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> function) { m_timingFunction = std::move(function); }
    std::shared_ptr<CAAnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CAAnimationDelegate>& delegate) { m_delegate = delegate; }

    // Seconds from start to end: one run (with its reverse) times the repeat count (infinite: never ends).
    double activeDuration(double transactionDuration) const;

    // A copy of the same kind, as a layer stores.
    virtual std::shared_ptr<CAAnimation> copy() const { return makeObject<CAAnimation>(*this); }

    CAAnimation() = default;
    CAAnimation(const CAAnimation& other)
        : NSObject()
        , m_duration(other.m_duration)
        , m_beginTime(other.m_beginTime)
        , m_repeatCount(other.m_repeatCount)
        , m_autoreverses(other.m_autoreverses)
        , m_removedOnCompletion(other.m_removedOnCompletion)
        , m_fillMode(other.m_fillMode)
        , m_timingFunction(other.m_timingFunction)
        , m_delegate(other.m_delegate)
    {
    }

private:
    double m_duration { 0 };
    double m_beginTime { 0 };
    float m_repeatCount { 0 };
    bool m_autoreverses { false };
    bool m_removedOnCompletion { true };
    CAMediaTimingFillMode m_fillMode { kCAFillModeRemoved };
    std::shared_ptr<CAMediaTimingFunction> m_timingFunction;
    std::weak_ptr<CAAnimationDelegate> m_delegate;
};

using CAAnimationRef = std::shared_ptr<CAAnimation>;
