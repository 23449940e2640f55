/*
 * Describes a change between two values as plain data; nothing here interpolates or checks that
 * the values suit the key path.
 */
#pragma once

#include "CAPropertyAnimation.h"
#include "Value.h"

#include <optional>

// A key path animated from one value to another (numbers as values; none: the layer's current value).
class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath)
    {
        return makeObject<CABasicAnimation>(std::move(keyPath));
    }

    const std::optional<Value>& fromValue() const { return m_fromValue; }
    void setFromValue(std::optional<Value> value) { m_fromValue = std::move(value); }
    const std::optional<Value>& toValue() const { return m_toValue; }
    void setToValue(std::optional<Value> value) { m_toValue = std::move(value); }
    const std::optional<Value>& byValue() const { return m_byValue; }
    void setByValue(std::optional<Value> value) { m_byValue = std::move(value); }

    // Overridden so that a layer, which copies through the base class, keeps the key path and the
    // three values. A subclass with further fields needs its own override.
    std::shared_ptr<CAAnimation> copy() const override { return makeObject<CABasicAnimation>(*this); }

    CABasicAnimation() = default;
    using CAPropertyAnimation::CAPropertyAnimation;
    CABasicAnimation(const CABasicAnimation&) = default;

private:
    // An unset optional differs from a Value of 0: it means that no value was given.
    std::optional<Value> m_fromValue;
    std::optional<Value> m_toValue;
    std::optional<Value> m_byValue;
};
