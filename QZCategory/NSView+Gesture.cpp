/*
 * Connects gesture recognisers to closures through target and action. add makes the recogniser
 * with the view as target and stores the closure on the view under a key for its kind; when the
 * action is sent, the selector table leads to fire, which looks the closure up again and calls it.
 */
#include "NSView+Gesture.h"

#include "Selector.h"

namespace {

// The addresses of these constants are the keys, so each kind needs its own variable; the value
// plays no part.
const char kClickKey = 0;
const char kPanKey = 0;
const char kPressKey = 0;

// The receiver is cast unchecked, which relies on the table being registered for NSView kinds
// alone. A sender of another type or a missing closure ends the call quietly.
template <typename Recognizer, typename Handler>
void fire(NSObject& receiver, const NSObjectRef& sender, const void* key)
{
    auto& view = static_cast<NSView&>(receiver);
    auto recognizer = std::dynamic_pointer_cast<Recognizer>(sender);
    auto* stored = view.associated<Handler>(key);
    if (!recognizer || !stored || !*stored)
        return;
    // The call runs on a copy, so a closure that adds another gesture of its kind, and so replaces
    // the stored one, does not destroy itself while running.
    auto handler = *stored;
    handler(view, *recognizer);
}

// Every view answers the three action names from the first use on.
void installGestureActions()
{
    // Static because its address is registered and has to stay valid afterwards.
    static const SelectorTable table(nullptr,
        {
            { "clickHandler:",
                [](NSObject& r, const NSObjectRef& s) {
                    fire<NSClickGestureRecognizer, ClickGestureHandler>(r, s, &kClickKey);
                } },
            { "panHandler:",
                [](NSObject& r, const NSObjectRef& s) {
                    fire<NSPanGestureRecognizer, PanGestureHandler>(r, s, &kPanKey);
                } },
            { "pressHandler:",
                [](NSObject& r, const NSObjectRef& s) {
                    fire<NSPressGestureRecognizer, PressGestureHandler>(r, s, &kPressKey);
                } },
        });
    // The static initialiser makes the registration happen once, however many gestures are added.
    static const bool installed = (NSObject::addCategory(&table, &NSObject::isKindOf<NSView>), true);
    (void)installed;
}

// The view has to be owned by a shared_ptr already, since shared_from_this supplies the target.
template <typename Recognizer, typename Handler>
std::shared_ptr<Recognizer> add(NSView& view, Handler handler,
    const std::shared_ptr<NSGestureRecognizerDelegate>& delegate, const char* action, const void* key)
{
    installGestureActions();
    auto recognizer = makeObject<Recognizer>(view.shared_from_this(), action);
    if (delegate)
        recognizer->setDelegate(delegate);
    view.addGestureRecognizer(recognizer);
    view.setAssociatedValue(key, std::move(handler));
    return recognizer;
}

}

std::shared_ptr<NSClickGestureRecognizer> addClickGesture(
    NSView& view, ClickGestureHandler handler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate)
{
    return add<NSClickGestureRecognizer>(view, std::move(handler), delegate, "clickHandler:", &kClickKey);
}

std::shared_ptr<NSPanGestureRecognizer> addPanGesture(
    NSView& view, PanGestureHandler handler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate)
{
    return add<NSPanGestureRecognizer>(view, std::move(handler), delegate, "panHandler:", &kPanKey);
}

std::shared_ptr<NSPressGestureRecognizer> addPressGesture(
    NSView& view, PressGestureHandler handler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate)
{
    return add<NSPressGestureRecognizer>(view, std::move(handler), delegate, "pressHandler:", &kPressKey);
}
