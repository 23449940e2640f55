#pragma once

#include "NSObject.h"
#include "ObservableProperty.h"
#include "Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Base class that reports every assignment to its subclasses' observable properties to one handler.
// The owner assigns the handler, then calls kvo(true); later kvo(false) once for each kvo(true). The
// handler runs synchronously inside the assignment, on the assigning thread. Not thread-safe.
class KVO : public NSObject {
public:
    using Handler = std::function<void(
        const std::string& keyPath, const std::optional<Value>& newValue, const std::optional<Value>& oldValue)>;

    KVO() = default;

    // Kept as an associated value of the object; an empty function means none.
    virtual Handler kvoHandler() const;
    virtual void setKvoHandler(Handler handler);

    // Registers (true) or removes (false) the object as observer of itself for every observed name.
    virtual void kvo(bool on);

    void observeValueForKeyPath(const std::optional<std::string>& keyPath, NSObject* object,
        const std::optional<Dictionary>& change, void* context) override;

private:
    // The observable properties of the object's class and its bases, most derived class first.
    std::vector<std::string> allProperties() const;
};
