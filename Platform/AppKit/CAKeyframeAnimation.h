/*
 * Stores the values and key times of a multi-step animation exactly as given; the two lists are
 * set separately and their lengths are not compared here.
 */
#pragma once

#include "CAPropertyAnimation.h"
#include "Value.h"

#include <vector>

// A key path animated through a list of values, optionally at given fractions of the duration.
class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath)
    {
        return makeObject<CAKeyframeAnimation>(std::move(keyPath));
    }

    const Array& values() const { return m_values; }
    void setValues(Array values) { m_values = std::move(values); }
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> times) { m_keyTimes = std::move(times); }

    // Needed because layers store the result of copy(); the inherited version would not produce a
    // keyframe animation with these lists.
    std::shared_ptr<CAAnimation> copy() const override { return makeObject<CAKeyframeAnimation>(*this); }

    CAKeyframeAnimation() = default;
    using CAPropertyAnimation::CAPropertyAnimation;
    CAKeyframeAnimation(const CAKeyframeAnimation&) = default;

private:
    Array m_values;
    std::vector<double> m_keyTimes;
};
