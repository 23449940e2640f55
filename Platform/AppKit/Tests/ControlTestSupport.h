#pragma once

#include "AppKitTestFixture.h"
#include "NSControl.h"
#include "NSEvent.h"
#include "NSView.h"
#include "NSWindow.h"
#include "Selector.h"

#include <string>
#include <vector>

// A target that records the actions it receives and, for controls, the state or value at that moment.
class ActionRecorder : public NSObject {
public:
    struct Call {
        std::string action;
        NSObjectRef sender;
        long integerValue;
    };
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(NSObject::selectorTable(),
            { SelectorTable::action("clicked:", &ActionRecorder::clicked),
                SelectorTable::action("doubleClicked:", &ActionRecorder::doubleClicked) });
        return &table;
    }
    void clicked(const NSObjectRef& sender) { record("clicked:", sender); }
    void doubleClicked(const NSObjectRef& sender) { record("doubleClicked:", sender); }

    std::vector<Call> calls;

private:
    void record(const char* action, const NSObjectRef& sender)
    {
        auto control = std::dynamic_pointer_cast<NSControl>(sender);
        calls.push_back({ action, sender, control ? control->integerValue() : 0 });
    }
};

// A flipped container, as hand-built windows use.
class FlippedContainer : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
};

// Sends mouse events to a window as the user's input would reach it, at points given in a view's coordinates.
inline NSPoint windowPoint(const NSView& view, NSPoint local) { return view.convertPointToView(local, nullptr); }

inline void sendMouse(const std::shared_ptr<NSWindow>& window, NSEventType type, NSPoint point, int clickCount = 1,
    NSEventModifierFlags modifiers = 0)
{
    window->sendEvent(NSEvent::event({ .type = type,
        .locationInWindow = point,
        .modifierFlags = modifiers,
        .window = window,
        .clickCount = clickCount }));
}

inline void clickAt(
    const std::shared_ptr<NSWindow>& window, NSPoint point, int clickCount = 1, NSEventModifierFlags modifiers = 0)
{
    sendMouse(window, NSEventType::leftMouseDown, point, clickCount, modifiers);
    sendMouse(window, NSEventType::leftMouseUp, point, clickCount, modifiers);
}

inline void clickView(const std::shared_ptr<NSWindow>& window, const NSView& view, int clickCount = 1)
{
    NSRect bounds = view.bounds();
    clickAt(window, windowPoint(view, { CGRectGetMidX(bounds), CGRectGetMidY(bounds) }), clickCount);
}

inline void pressKey(const std::shared_ptr<NSWindow>& window, std::string characters, std::uint16_t keyCode = 0)
{
    window->sendEvent(NSEvent::event(
        { .type = NSEventType::keyDown, .window = window, .keyCode = keyCode, .characters = std::move(characters) }));
}

// A borderless window of the size whose content view is a flipped container.
inline std::shared_ptr<NSWindow> makeTestWindow(NSSize size)
{
    auto window = makeObject<NSWindow>(NSRect { { 100, 100 }, size }, NSWindowStyleMaskBorderless);
    window->setContentView(makeObject<FlippedContainer>(NSRect { { 0, 0 }, size }));
    window->makeKeyAndOrderFront();
    return window;
}
