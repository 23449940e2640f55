/*
 * Checks a flipped view's tag, a clickable control and a text field that centres its text
 * vertically. Clicks go through a window by way of UIDriver, or straight to the control where its
 * own handling is in question, and ActionLog records who sent each action. The text field test
 * compares the cell's rectangles with those of its base class, then checks that the editor frame
 * follows the scrolling mode.
 */
#include "InterfaceTestSupport.h"
#include "NSControl+Extensions.h"
#include "NSFont.h"
#include "QZControl.h"
#include "QZTextField.h"
#include "QZTextFieldCell.h"

#include <gtest/gtest.h>

namespace {

class FlipControlTextField : public InterfaceTest { };

// Counts the mouse events that reach it. As the parent of a disabled control, it shows whether
// that control passes them on.
class Responder : public NSView {
public:
    void mouseDown(const NSEventRef&) override { ++downs; }
    void mouseUp(const NSEventRef&) override { ++ups; }
    int downs { 0 };
    int ups { 0 };
};

TEST_F(FlipControlTextField, FlipViewTag)
{
    auto view = makeObject<QZFlipView>();
    EXPECT_EQ(view->tag(), 0);
    EXPECT_TRUE(view->isFlipped());
    view->setTag(7);
    EXPECT_EQ(view->tag(), 7);
    auto root = makeObject<QZFlipView>();
    root->addSubview(view);
    EXPECT_EQ(root->viewWithTag(7), view);
}

TEST_F(FlipControlTextField, ControlClicksThroughTheWindow)
{
    auto window = makeWindow();
    auto log = makeObject<ActionLog>();
    auto control = makeObject<QZControl>(CGRectMake(20, 20, 60, 30));
    control->setTarget(log);
    control->setAction("clicked:");
    window->contentView()->addSubview(control);

    UIDriver driver(window);
    EXPECT_TRUE(driver.click(*control));
    EXPECT_EQ(window->firstResponder(), control);
    ASSERT_EQ(log->senders.size(), 1u);
    EXPECT_EQ(log->senders[0], control);

    // A release after the pointer left the control still counts.
    driver.sendEvent({ .type = NSEventType::leftMouseDown, .locationInWindow = driver.pointInWindow(*control) });
    driver.sendEvent(
        { .type = NSEventType::leftMouseUp, .locationInWindow = driver.pointInWindow(*control, NSPoint { 200, 150 }) });
    EXPECT_EQ(log->senders.size(), 2u);

    // Without an action nothing is sent; with the clicked handler the control is its own target.
    control->setAction(std::nullopt);
    driver.click(*control);
    EXPECT_EQ(log->senders.size(), 2u);
    int handled = 0;
    setClickedHandler(*control, [&](NSControl&) { ++handled; });
    driver.click(*control);
    EXPECT_EQ(handled, 1);
}

TEST_F(FlipControlTextField, DisabledControlNeitherFocusesNorSendsButPassesEventsOn)
{
    auto window = makeWindow();
    auto parent = makeObject<Responder>();
    parent->setFrame(CGRectMake(0, 0, 200, 100));
    window->contentView()->addSubview(parent);
    auto log = makeObject<ActionLog>();
    auto control = makeObject<QZControl>(CGRectMake(10, 10, 50, 20));
    control->setTarget(log);
    control->setAction("clicked:");
    control->setEnabled(false);
    parent->addSubview(control);
    auto other = makeObject<QZControl>(CGRectMake(100, 10, 50, 20));
    parent->addSubview(other);
    // Focus is placed on another control first, so that a disabled control taking it would show.
    window->makeFirstResponder(other);

    // The point (5, 5) inside the control is converted with a null view, which gives window
    // coordinates.
    auto event = [&](NSEventType type) {
        return NSEvent::event(
            { .type = type, .locationInWindow = control->convertPointToView({ 5, 5 }, nullptr), .window = window });
    };
    // The handlers are called directly, so the result does not depend on which view the window
    // would pick for the click.
    control->mouseDown(event(NSEventType::leftMouseDown));
    control->mouseUp(event(NSEventType::leftMouseUp));
    EXPECT_EQ(window->firstResponder(), other);
    EXPECT_TRUE(log->senders.empty());
    EXPECT_EQ(parent->downs, 1);
    EXPECT_EQ(parent->ups, 1);
}

TEST_F(FlipControlTextField, TextFieldCentresItsTextVertically)
{
    auto field = makeObject<QZTextField>();
    EXPECT_TRUE(field->isEditable());
    auto cell = std::dynamic_pointer_cast<QZTextFieldCell>(field->cell());
    // The lines below dereference the cell, so the test must stop here if the field has another
    // cell type.
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isScrollable());
    field->setStringValue("Name");
    field->setFont(NSFont::systemFontOfSize(13));

    NSRect bounds = CGRectMake(0, 0, 200, 40);
    // The qualified name bypasses the override and gives the base class rectangle as a reference.
    NSRect inherited = cell->NSTextFieldCell::drawingRectForBounds(bounds);
    NSSize text = cell->cellSizeForBounds(bounds);
    // Centring only happens when the text is shorter than the inherited rectangle, so this must
    // hold for the checks that follow.
    ASSERT_LT(text.height, inherited.size.height);
    NSRect drawn = cell->drawingRectForBounds(bounds);
    EXPECT_EQ(drawn.size.height, text.height);
    EXPECT_EQ(drawn.size.width, inherited.size.width);
    // The shift is half the height left over in the 40 point bounds: text 16 points high would
    // move down by (40 - 16) / 2 = 12.
    EXPECT_EQ(drawn.origin.y, inherited.origin.y + (40 - text.height) / 2);

    // Too short to centre: the inherited rectangle.
    NSRect tight = CGRectMake(0, 0, 200, text.height / 2);
    EXPECT_EQ(cell->drawingRectForBounds(tight), cell->NSTextFieldCell::drawingRectForBounds(tight));

    // The editor sits over the drawn text while the cell scrolls; a wrapping field edits in the full frame.
    cell->editWithFrame(bounds, *field);
    EXPECT_EQ(cell->editorFrame(), drawn);
    // Turning line feeds on stops the cell from scrolling, so the same bounds now give the full
    // frame to the editor. Turning them off again restores scrolling.
    field->setLineFeed(true);
    EXPECT_FALSE(cell->isScrollable());
    cell->selectWithFrame(bounds, *field, 0, 4);
    EXPECT_EQ(cell->editorFrame(), bounds);
    field->setLineFeed(false);
    EXPECT_TRUE(cell->isScrollable());

    EXPECT_EQ(cell->hitTestForEvent(nullptr, bounds, *field), QZTextFieldCell::kHitEditableTextArea);
}

}
