#pragma once

#include "NSObject.h"
#include "NSViewController.h"

#include <concepts>
#include <memory>
#include <string>
#include <utility>

// Base of every page controller of the settings window, the guide and the extension prompt: a plain view
// controller that writes one log line when it is released. Owned by its window or parent controller; main thread.
class BaseViewController : public NSViewController {
public:
    BaseViewController() = default;
    ~BaseViewController() override;

    // The unqualified name of the most derived class, fixed when the controller is made through makeObject (a
    // destructor no longer sees the derived type); the base's own name otherwise.
    const std::string& className() const { return m_className; }
    void setClassName(std::string name) { m_className = std::move(name); }

private:
    std::string m_className { "BaseViewController" };
};

// The unqualified, demangled name of a type.
std::string unqualifiedClassName(const std::type_info&);

// Page controllers are made like every other object; this overload also records the controller's class name
// for its release log.
template <typename T, typename... Args>
requires std::derived_from<T, BaseViewController> std::shared_ptr<T> makeObject(Args&&... args)
{
    auto controller = std::make_shared<T>(std::forward<Args>(args)...);
    controller->setClassName(unqualifiedClassName(typeid(T)));
    return controller;
}
