/*
 * Holds a list of animations as one animation, so a layer can store, time and finish them under a
 * single key.
 */
#pragma once

#include "CAAnimation.h"

#include <vector>

// Several animations run together on one layer for the group's duration.
class CAAnimationGroup : public CAAnimation {
public:
    static std::shared_ptr<CAAnimationGroup> animationGroup() { return makeObject<CAAnimationGroup>(); }

    const std::vector<CAAnimationRef>& animations() const { return m_animations; }
    void setAnimations(std::vector<CAAnimationRef> animations) { m_animations = std::move(animations); }

    // The new group has its own list but shares the child animations, so changing a child affects
    // both groups.
    std::shared_ptr<CAAnimation> copy() const override { return makeObject<CAAnimationGroup>(*this); }

    CAAnimationGroup() = default;
    CAAnimationGroup(const CAAnimationGroup&) = default;

private:
    std::vector<CAAnimationRef> m_animations;
};
