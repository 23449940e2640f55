/*
 * Carries a pacing curve as a name string that is fixed at construction; nothing here computes the
 * curve.
 */
#pragma once

#include "NSObject.h"

#include <memory>
#include <string>

using CAMediaTimingFunctionName = std::string;
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionLinear = "linear";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseIn = "easeIn";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseOut = "easeOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionDefault = "default";

// The pacing curve of an animation, by name. Immutable; any thread.
class CAMediaTimingFunction : public NSObject {
public:
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const CAMediaTimingFunctionName& name)
    {
        // The name is passed on unchecked, so an unknown one such as "bounce" still gives an
        // object, and whoever reads name() must cope with it.
        return makeObject<CAMediaTimingFunction>(name);
    }
    explicit CAMediaTimingFunction(CAMediaTimingFunctionName name)
        : m_name(std::move(name))
    {
    }
    const CAMediaTimingFunctionName& name() const { return m_name; }

private:
    // Set by the constructor alone, which is why name() can return a reference without a lock.
    CAMediaTimingFunctionName m_name;
};
