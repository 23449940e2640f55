#pragma once

#include "NSObject.h"
#include "Value.h"

#include <optional>
#include <string>

using NSNotificationName = std::string;

// A posted notification: its name, the object that posted it (if any) and optional details. Immutable.
class NSNotification : public NSObject {
public:
    NSNotification(
        NSNotificationName name, NSObjectRef object = nullptr, std::optional<Dictionary> userInfo = std::nullopt)
        : m_name(std::move(name))
        , m_object(std::move(object))
        , m_userInfo(std::move(userInfo))
    {
    }

    const NSNotificationName& name() const { return m_name; }
    const NSObjectRef& object() const { return m_object; }
    const std::optional<Dictionary>& userInfo() const { return m_userInfo; }

private:
    NSNotificationName m_name;
    NSObjectRef m_object;
    std::optional<Dictionary> m_userInfo;
};
