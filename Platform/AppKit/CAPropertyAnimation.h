/*
 * Adds a key path and an additive flag to the base animation, and a copy that keeps both.
 */
#pragma once

#include "CAAnimation.h"

// An animation of one key path of a layer ("opacity", "transform.translation.x" ...).
class CAPropertyAnimation : public CAAnimation {
public:
    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    bool isAdditive() const { return m_additive; }
    void setAdditive(bool additive) { m_additive = additive; }

    // Goes through the copy constructor, so the base class state is copied too. A subclass with
    // fields of its own must override this, or its copy is a plain CAPropertyAnimation without
    // them.
    std::shared_ptr<CAAnimation> copy() const override { return makeObject<CAPropertyAnimation>(*this); }

    CAPropertyAnimation() = default;
    explicit CAPropertyAnimation(std::string keyPath)
        : m_keyPath(std::move(keyPath))
    {
    }
    CAPropertyAnimation(const CAPropertyAnimation&) = default;

private:
    std::string m_keyPath;
    bool m_additive { false };
};
