/*
 * Checks which control answers a key press: a button in the key window, a main menu item, the
 * field being edited, or none. Buttons and menu items share one receiver that appends to a log,
 * and a driver sends the presses to the window. Each test compares the whole log once at its end,
 * so the order of the presses matters and a press that should do nothing shows up as an extra
 * entry if it is answered.
 */
#include "AppKitTestFixture.h"
#include "NSButton.h"
#include "NSMenu.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "Selector.h"
#include "UIDriver.h"

#include <gtest/gtest.h>

namespace {

class KeyEquivalentTest : public AppKitTestFixture { };

struct Receiver : NSObject {
    const SelectorTable* selectorTable() const override
    {
        // The table is built once, on first use, and linked to the NSObject table.
        static const SelectorTable table(NSObject::selectorTable(),
            { SelectorTable::action("pressed:", &Receiver::pressed), SelectorTable::action("quit:", &Receiver::quit) });
        return &table;
    }
    void pressed(const NSObjectRef& sender)
    {
        if (auto button = std::dynamic_pointer_cast<NSButton>(sender))
            log.push_back(button->title());
    }
    // The sender is ignored, so the menu's "Save" also logs "menu quit"; that is how the test
    // tells the menu's answer from the button's.
    void quit(const NSObjectRef&) { log.push_back("menu quit"); }
    std::vector<std::string> log;
};

std::shared_ptr<NSButton> addButton(NSView& parent, const std::shared_ptr<Receiver>& receiver, const std::string& title,
    const std::string& key, NSEventModifierFlags mask, CGFloat x)
{
    auto button = NSButton::buttonWithTitle(title, receiver, "pressed:");
    button->setKeyEquivalent(key);
    button->setKeyEquivalentModifierMask(mask);
    button->setFrameOrigin({ x, 10 });
    parent.addSubview(button);
    return button;
}

TEST_F(KeyEquivalentTest, CommandKeysGoToTheViewTreeThenToTheMainMenu)
{
    auto receiver = makeObject<Receiver>();
    auto mainMenu = makeObject<NSMenu>("Main");
    auto appItem = mainMenu->addItemWithTitle("Clickora", "");
    appItem->setSubmenu(makeObject<NSMenu>("Clickora"));
    appItem->submenu()->addItemWithTitle("Quit Clickora", "quit:", "q")->setTarget(receiver);
    appItem->submenu()->addItemWithTitle("Save", "quit:", "s")->setTarget(receiver);
    NSApp()->setMainMenu(mainMenu);

    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 200), NSWindowStyleMaskTitled);
    auto group = makeObject<NSView>(NSMakeRect(0, 0, 400, 100));
    window->contentView()->addSubview(group);
    auto save = addButton(*group, receiver, "Save", "s", NSEventModifierFlagCommand, 10);
    auto quit = addButton(*group, receiver, "Quit", "q", NSEventModifierFlagCommand, 100);
    auto reload = addButton(*group, receiver, "Reload", "R", NSEventModifierFlagCommand, 200);
    window->makeKeyAndOrderFront();
    UIDriver driver(window);

    driver.pressKey(1, "s", NSEventModifierFlagCommand); // the button answers before the menu's "Save"
    driver.pressKey(1, "s"); // no Command: an ordinary key
    driver.pressKey(1, "s", NSEventModifierFlagCommand | NSEventModifierFlagOption); // other modifiers: none
    // Enabled and hidden states are put back after each press, so that the next one tests a single
    // condition.
    quit->setEnabled(false);
    driver.pressKey(12, "q", NSEventModifierFlagCommand); // a disabled button passes it on to the menu
    quit->setEnabled(true);
    group->setHidden(true);
    driver.pressKey(1, "s", NSEventModifierFlagCommand); // hidden views take none
    group->setHidden(false);
    driver.pressKey(15, "r", NSEventModifierFlagCommand); // a capital key equivalent needs Shift
    driver.pressKey(15, "R", NSEventModifierFlagCommand | NSEventModifierFlagShift);
    // Of the seven presses, three log nothing: plain "s", Command-Option-S and Command with a
    // small "r". The second "menu quit" comes from the menu's "Save" while the group is hidden.
    EXPECT_EQ(receiver->log, (std::vector<std::string> { "Save", "menu quit", "menu quit", "Reload" }));
}

TEST_F(KeyEquivalentTest, ReturnAndEscapeReachTheDefaultAndCancelButtons)
{
    auto receiver = makeObject<Receiver>();
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 200), NSWindowStyleMaskTitled);
    auto content = window->contentView();
    addButton(*content, receiver, "OK", "\r", 0, 300);
    addButton(*content, receiver, "Cancel", "\x1b", 0, 200);
    auto field = NSTextField::textFieldWithString("");
    field->setFrame(NSMakeRect(10, 100, 200, 22));
    content->addSubview(field);
    window->makeKeyAndOrderFront();
    UIDriver driver(window);

    driver.commit();
    driver.pressKey(UIDriver::kKeyCodeEscape, "\x1b");
    driver.pressKey(76, "\x03"); // Enter answers as Return
    driver.pressKey(UIDriver::kKeyCodeReturn, "\r", NSEventModifierFlagShift); // Shift-Return is another key
    // A field being edited takes Return itself.
    ASSERT_TRUE(driver.click(*field));
    driver.typeTextAndCommit("x");
    // The entries come from Return, Escape and Enter, in that order. Shift-Return and the Return
    // typed in the field add none.
    EXPECT_EQ(receiver->log, (std::vector<std::string> { "OK", "Cancel", "OK" }));
    EXPECT_EQ(field->stringValue(), "x");
}

} // namespace
