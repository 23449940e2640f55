/*
 * Adds a click closure, a flag for ignoring the mouse and size fitting to controls without
 * subclassing them. The closure and the flag are stored on the control as associated values.
 * Setting either one first installs the shared "controlClicked" method and the hit test filter, so
 * reading needs no installation. A click sends "controlClicked" to the control itself, which looks
 * up its closure and runs it.
 */
#include "NSControl+Extensions.h"

#include "Selector.h"

#include <limits>

namespace {

// The two constants hold the same value but have different addresses, and the address is the key.
const char kClickedHandlerKey = 0;
const char kIgnoresMouseEventsKey = 0;

bool ignoresMouseEventsFilter(const NSControl& control) { return ignoresMouseEvents(control); }

// Every control answers the names, and every control's hit test consults the flag, from the first use on.
void installControlMethods()
{
    // Both statics are initialised once, on the first call, so repeated calls add nothing twice.
    // The table is static because its address is handed over and has to stay valid.
    static const SelectorTable table(nullptr,
        {
            { "controlClicked",
                [](NSObject& receiver, const NSObjectRef&) { controlClicked(static_cast<NSControl&>(receiver)); } },
        });
    static const bool installed = [] {
        // Limiting the category to NSControl and its subclasses is what makes the static_cast in
        // the table entry valid.
        NSObject::addCategory(&table, &NSObject::isKindOf<NSControl>);
        NSControl::addHitTestFilter(&ignoresMouseEventsFilter);
        return true;
    }();
    (void)installed;
}

}

ControlClickedHandler clickedHandler(const NSControl& control)
{
    auto* handler = control.associated<ControlClickedHandler>(&kClickedHandlerKey);
    return handler ? *handler : ControlClickedHandler {};
}

void setClickedHandler(NSControl& control, ControlClickedHandler handler)
{
    installControlMethods();
    if (handler)
        control.setAssociatedValue(&kClickedHandlerKey, std::move(handler));
    else
        control.setAssociatedValue(&kClickedHandlerKey, {});
    // The control must be owned by a shared pointer, or shared_from_this throws. Any earlier
    // target and action are replaced, even when the handler is empty.
    control.setTarget(control.shared_from_this());
    control.setAction("controlClicked");
}

void controlClicked(NSControl& control)
{
    // A copy: the closure may replace itself.
    if (auto handler = clickedHandler(control))
        handler(control);
}

bool ignoresMouseEvents(const NSControl& control)
{
    auto* flag = control.associated<bool>(&kIgnoresMouseEventsKey);
    // A control whose flag was never set counts as taking mouse events.
    return flag && *flag;
}

void setIgnoresMouseEvents(NSControl& control, bool ignores)
{
    installControlMethods();
    control.setAssociatedValue(&kIgnoresMouseEventsKey, ignores);
}

CGSize fitSize(NSControl& control, CGFloat maxWidth)
{
    // The height is left unbounded, so text can wrap within maxWidth and grow downwards. The frame
    // keeps its origin and takes the measured size.
    CGSize size = control.sizeThatFits({ maxWidth, std::numeric_limits<CGFloat>::max() });
    control.setFrame({ control.frame().origin, size });
    return size;
}

// Returns the same control, so that fitting can be chained with other calls.
NSControl& fit(NSControl& control, CGFloat maxWidth)
{
    fitSize(control, maxWidth);
    return control;
}
