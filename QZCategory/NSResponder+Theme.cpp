/*
 * Lets a responder hold two appearance-change closures, one for the system setting and one for the
 * application, each paired with a QZThemeObserver. Both setters go through setHandler, which keeps
 * closure and observer under separate keys.
 */
#include "NSResponder+Theme.h"

#include "QZThemeObserver.h"

namespace {

const char kSystemHandlerKey = 0;
const char kSystemObserverKey = 0;
const char kAppHandlerKey = 0;
const char kAppObserverKey = 0;

ResponderThemeHandler handler(const NSResponder& responder, const void* key)
{
    auto* stored = responder.associated<ResponderThemeHandler>(key);
    return stored ? *stored : ResponderThemeHandler {};
}

void setHandler(
    NSResponder& responder, ResponderThemeHandler handler, const void* handlerKey, const void* observerKey, bool system)
{
    // Setting an empty closure clears both values, so no observer is left stored without a
    // closure.
    if (!handler) {
        responder.setAssociatedValue(handlerKey, {});
        responder.setAssociatedValue(observerKey, {});
        return;
    }
    responder.setAssociatedValue(handlerKey, std::move(handler));
    // One observer per pair is enough: a later closure replaces the stored one and the existing
    // observer stays.
    if (responder.associatedValue(observerKey))
        return;
    // The responder must already be owned by a shared_ptr for shared_from_this to work.
    auto owner = std::static_pointer_cast<NSResponder>(responder.shared_from_this());
    // The two flags are always opposites: (true, false) for the system pair, (false, true) for the
    // application pair.
    responder.setAssociatedValue(observerKey, QZThemeObserver::create(owner, system, !system));
}

}

ResponderThemeHandler systemThemeChangedHandler(const NSResponder& responder)
{
    return handler(responder, &kSystemHandlerKey);
}

void setSystemThemeChangedHandler(NSResponder& responder, ResponderThemeHandler closure)
{
    setHandler(responder, std::move(closure), &kSystemHandlerKey, &kSystemObserverKey, true);
}

ResponderThemeHandler appThemeChangedHandler(const NSResponder& responder)
{
    return handler(responder, &kAppHandlerKey);
}

void setAppThemeChangedHandler(NSResponder& responder, ResponderThemeHandler closure)
{
    setHandler(responder, std::move(closure), &kAppHandlerKey, &kAppObserverKey, false);
}
