/*
 * Makes an object observe its own properties and passes each reported change to one stored
 * handler. Switching observation on registers the object for every name in its property list; a
 * change then arrives at observeValueForKeyPath, which checks the name, takes out the new and old
 * values and calls the handler. The handler is looked up at each change, so it can be replaced
 * while observation is on.
 */
#include "KVO.h"

#include <algorithm>

namespace {
// Only the address of this constant matters, as the key of the associated value.
const char kHandlerKey = 0;
} // namespace

KVO::Handler KVO::kvoHandler() const
{
    auto* handler = associated<Handler>(&kHandlerKey);
    return handler ? *handler : Handler {};
}

void KVO::setKvoHandler(Handler handler)
{
    if (handler)
        setAssociatedValue(&kHandlerKey, std::move(handler));
    else
        setAssociatedValue(&kHandlerKey, {});
}

std::vector<std::string> KVO::allProperties() const { return observablePropertyNames(); }

void KVO::kvo(bool on)
{
    // The object observes itself; the registration keeps no reference to it.
    NSObjectRef self(NSObjectRef {}, this);
    for (auto& name : allProperties()) {
        if (on)
            addObserver(self, name, { .newValue = true, .oldValue = true });
        else
            removeObserver(this, name); // an unpaired call finds nothing to remove
    }
}

void KVO::observeValueForKeyPath(
    const std::optional<std::string>& keyPath, NSObject*, const std::optional<Dictionary>& change, void*)
{
    if (!keyPath)
        return;
    auto names = allProperties();
    // Ignores reports for names that are not in the object's own property list.
    if (std::find(names.begin(), names.end(), *keyPath) == names.end())
        return;
    // Gives nothing when the change dictionary is missing, empty or lacks the key, so the handler
    // can tell an absent value from a present one.
    auto entry = [&](std::string_view key) -> std::optional<Value> {
        if (!change || change->empty())
            return std::nullopt;
        auto it = change->find(std::string(key));
        return it == change->end() ? std::nullopt : std::optional<Value>(it->second);
    };
    auto newValue = entry(NSKeyValueChangeNewKey);
    auto oldValue = entry(NSKeyValueChangeOldKey);
    // The handler is a copy, so it can replace or clear the stored one while it runs.
    if (auto handler = kvoHandler())
        handler(*keyPath, newValue, oldValue);
}
