/*
 * Registers shortcuts with actions, simulates key presses and counts which actions run, then
 * checks the rules for valid, taken and paused combinations. Ordinary shortcuts are served by an
 * event handler. In a certain range of system versions, shortcuts whose modifiers are Option,
 * alone or with Shift, need an event tap, which depends on accessibility permission that a timer
 * keeps checking. Tests of that range set the version before asking for the manager, and advance
 * the clock to let the timer fire.
 */
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSSound.h"
#include "ShortcutTestSupport.h"

#include <gtest/gtest.h>

namespace {

using HotKeys = ShortcutTest;

// The modifier mask is set explicitly, so that each test states the whole combination and does not
// depend on an item's default mask.
std::shared_ptr<NSMenuItem> item(const std::string& key, NSEventModifierFlags mask)
{
    auto result = makeObject<NSMenuItem>("Item", "noop:", key);
    result->setKeyEquivalentModifierMask(mask);
    return result;
}

TEST_F(HotKeys, APressRunsTheActionOncePausedShortcutsStaySilent)
{
    int runs = 0;
    auto s = shortcut(kKeyK, kCommand | kOption);
    ASSERT_TRUE(manager().registerShortcut(s, [&] { ++runs; }));
    EXPECT_TRUE(manager().isRegisterd(s));

    // Shortcuts are described with NSEvent modifier flags while a simulated press carries CGEvent
    // flags; both have to name the same keys for the action to run.
    press(kKeyK, kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
    // Other modifiers are another combination.
    press(kKeyK, kCGEventFlagMaskCommand);
    EXPECT_EQ(runs, 1);

    manager().pauseMonitor(s);
    // The second pause goes through the list overload with a copy. One entry remains, so shortcuts
    // are compared by value and pauses do not stack up: the single continueMonitor below is enough
    // to undo both.
    manager().pauseMonitor(std::vector<QZShortcutRef> { s.copy() });
    EXPECT_EQ(manager().ignoreHotKeys().size(), 1u);
    press(kKeyK, kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
    // A pause silences the action but keeps the registration.
    EXPECT_TRUE(manager().isRegisterd(s));
    manager().continueMonitor(s);
    press(kKeyK, kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 2);

    // Unregistering ends the registration and the pause: the combination is free for others again.
    manager().pauseMonitor(s);
    manager().unregister(s);
    EXPECT_FALSE(manager().isRegisterd(s));
    EXPECT_TRUE(manager().ignoreHotKeys().empty());
    press(kKeyK, kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 2);
    auto other = peer(4242);
    // Another process asks for the same combination in raw numbers. The request would fail if the
    // manager still held the registration.
    EXPECT_TRUE(other->request("hotKeyRegister", { { "keyCode", Value(40) }, { "modifiers", Value(0x900) } }).ok());
}

TEST_F(HotKeys, ReRegisteringReplacesTheActionAndUnregisterAllEmptiesBothLists)
{
    std::vector<std::string> runs;
    auto s = shortcut(kF5, 0);
    ASSERT_TRUE(manager().registerShortcut(s, [&] { runs.push_back("old"); }));
    // Registering an equal shortcut again succeeds and swaps the action; the press below must run
    // the new one alone, not both.
    ASSERT_TRUE(manager().registerShortcut(s, [&] { runs.push_back("new"); }));
    press(kF5, 0);
    EXPECT_EQ(runs, (std::vector<std::string> { "new" }));

    // This shortcut has no registration, which shows that the list of paused shortcuts is kept
    // apart from the registered ones and has to be emptied separately.
    manager().pauseMonitor(shortcut(kKeyJ, kControl));
    manager().unregisterAllShortcuts();
    EXPECT_FALSE(manager().isRegisterd(s));
    EXPECT_TRUE(manager().ignoreHotKeys().empty());
    press(kF5, 0);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(HotKeys, ACombinationHeldByAnotherProcessIsRefusedAndStillUsesAnIdentifier)
{
    auto other = peer(4242);
    ASSERT_TRUE(other->request("hotKeyRegister", { { "keyCode", Value(40) }, { "modifiers", Value(0x1100) } }).ok());
    auto first = shortcut(kKeyJ, kCommand);
    ASSERT_TRUE(manager().registerShortcut(first, [] {}));
    auto taken = shortcut(kKeyK, kCommand | kControl);
    // The refusal is reported by the return value alone: nothing is recorded as registered and no
    // alert appears.
    EXPECT_FALSE(manager().registerShortcut(taken, [] {}));
    EXPECT_FALSE(manager().isRegisterd(taken));
    EXPECT_TRUE(presenter->alerts().empty());
    auto third = shortcut(kKeyQ, kCommand | kControl);
    ASSERT_TRUE(manager().registerShortcut(third, [] {}));
    ASSERT_TRUE(manager().hotKeyIdentifier(first) && manager().hotKeyIdentifier(third));
    // The refused attempt uses up an identifier as well. If the first shortcut has 1, the refused
    // one takes 2 and the third gets 3, hence the difference of two.
    EXPECT_EQ(*manager().hotKeyIdentifier(third), *manager().hotKeyIdentifier(first) + 2);
}

TEST_F(HotKeys, Validity)
{
    struct Case {
        std::uint16_t keyCode;
        NSEventModifierFlags flags;
        bool valid;
    };
    // Key code 0 stands for a key that needs Control, Option or Command; Shift or the Function
    // flag alone is not enough, though Shift beside Command is fine. The key codes kF5, 90 and 122
    // are accepted without any of the three. Zero is a real key code here, not a sign for "no
    // key".
    for (auto& c : std::vector<Case> { { kF5, 0, true }, { 90, 0, true }, { 122, kShift, true }, { 0, kShift, false },
             { 0, 0, false }, { 0, NSEventModifierFlagFunction, false }, { 0, kControl, true }, { 0, kOption, true },
             { 0, kCommand | kShift, true } }) {
        SCOPED_TRACE(::testing::Message() << c.keyCode << " " << c.flags);
        EXPECT_EQ(manager().valid(shortcut(c.keyCode, c.flags)), c.valid);
    }
}

TEST_F(HotKeys, TakenByAMenuItemItsSubmenusAndImpliedShift)
{
    auto menu = makeObject<NSMenu>("Main");
    menu->addItem(item("q", kCommand));
    // The capital letter implies Shift: key code 13 is taken with Command and Shift, but free with
    // Command alone.
    menu->addItem(item("W", kCommand));
    menu->addItem(item("", kCommand)); // no key equivalent: takes nothing
    auto submenuItem = makeObject<NSMenuItem>("Edit", "");
    auto submenu = makeObject<NSMenu>("Edit");
    // Caps Lock in the item's mask has to be left out of the comparison, or Command-Option-K would
    // wrongly look free. The item sits in a submenu, so the search must also go below the top
    // level.
    submenu->addItem(item("k", kCommand | kOption | NSEventModifierFlagCapsLock));
    submenuItem->setSubmenu(submenu);
    menu->addItem(submenuItem);

    struct Case {
        std::uint16_t keyCode;
        NSEventModifierFlags flags;
        bool taken;
    };
    // The last case shares its modifier with the item that has an empty key equivalent, and must
    // still come out as free.
    for (auto& c : std::vector<Case> { { kKeyQ, kCommand, true }, { kKeyQ, kCommand | kShift, false },
             { 13, kCommand | kShift, true }, { 13, kCommand, false }, { kKeyK, kCommand | kOption, true },
             { kKeyK, kCommand, false }, { 56, kCommand, false } }) {
        SCOPED_TRACE(::testing::Message() << c.keyCode << " " << c.flags);
        EXPECT_EQ(manager().alreadyTaken(shortcut(c.keyCode, c.flags), menu), c.taken);
    }
    // Without a menu there is nothing that could take the shortcut, so null is a permitted
    // argument.
    EXPECT_FALSE(manager().alreadyTaken(shortcut(kKeyQ, kCommand), nullptr));
}

TEST_F(HotKeys, TakenByAnEnabledSystemShortcutOrTheMainMenu)
{
    EXPECT_TRUE(manager().alreadyTakenBySystem(shortcut(kSpace, kCommand)));
    // Listed but switched off.
    EXPECT_FALSE(manager().alreadyTakenBySystem(shortcut(kSpace, kControl | kOption)));
    // The same combination is checked before and after the main menu is installed, so the change
    // to taken can come only from the menu item.
    EXPECT_FALSE(manager().alreadyTakenBySystem(shortcut(kKeyK, kCommand | kOption)));
    auto menu = makeObject<NSMenu>("Main");
    menu->addItem(item("k", kCommand | kOption));
    NSApp()->setMainMenu(menu);
    EXPECT_TRUE(manager().alreadyTakenBySystem(shortcut(kKeyK, kCommand | kOption)));

    // Entries without a number for "enabled" are skipped; a table that is not all dictionaries is ignored.
    Array table { Value(Dictionary { { "kHISymbolicHotKeyCode", Value(38) },
                      { "kHISymbolicHotKeyModifiers", Value(0x100) }, { "kHISymbolicHotKeyEnabled", Value("1") } }),
        Value(Dictionary { { "kHISymbolicHotKeyCode", Value(38) }, { "kHISymbolicHotKeyModifiers", Value(0x1000) },
            { "kHISymbolicHotKeyEnabled", Value(1) } }) };
    // Both entries name key code 38. The first has the string "1" for its enabled state and is
    // skipped, which leaves Command-J free; the second has the number 1 and takes Control-J.
    ASSERT_TRUE(setting("symbolicHotKeys", Value(table)));
    EXPECT_FALSE(manager().alreadyTakenBySystem(shortcut(kKeyJ, kCommand)));
    EXPECT_TRUE(manager().alreadyTakenBySystem(shortcut(kKeyJ, kControl)));
    table.push_back(Value("not a dictionary"));
    ASSERT_TRUE(setting("symbolicHotKeys", Value(table)));
    // One element of the wrong type discards the whole table, so Control-J, taken a moment ago, is
    // free again. The main menu is still consulted, as the next check shows.
    EXPECT_FALSE(manager().alreadyTakenBySystem(shortcut(kKeyJ, kControl)));
    EXPECT_TRUE(manager().alreadyTakenBySystem(shortcut(kKeyK, kCommand | kOption)));
}

TEST_F(HotKeys, OutsideTheOptionWindowNothingWatchesAccessibility)
{
    for (const char* version : { "14.6", "15.3", "15.5" }) {
        SCOPED_TRACE(version);
        setSystemVersion(version);
        EXPECT_FALSE(manager().optionModifierInvalidInCurrentSystem());
        // The event handler is present in these versions too; the timer and the beep observer are
        // what is left out.
        EXPECT_TRUE(manager().hasEventHandler());
        EXPECT_FALSE(manager().hasAccessibilityTimer());
        EXPECT_FALSE(manager().isObservingSystemBeep());
        EXPECT_TRUE(manager().validWithOptionModifier(shortcut(kKeyK, kOption)));
        // The event manager takes Option-only shortcuts here.
        EXPECT_TRUE(manager().registerShortcut(shortcut(kKeyK, kOption), [] {}));
        EXPECT_FALSE(manager().hasEventTap());
    }
}

TEST_F(HotKeys, OptionOnlyInsideTheWindowWithoutPermissionShowsTheAlertAndFails)
{
    setSystemVersion("15.2");
    ASSERT_TRUE(manager().optionModifierInvalidInCurrentSystem());
    EXPECT_TRUE(manager().hasAccessibilityTimer());
    EXPECT_TRUE(manager().isObservingSystemBeep());
    // The answer is set beforehand because the alert comes up during the call to registerShortcut.
    presenter->answerAlertWithButton("To Authorize");
    // Shift does not help Option: the pair is treated like Option alone, whereas Control beside
    // Option, further down, avoids the restriction.
    EXPECT_FALSE(manager().registerShortcut(shortcut(kKeyK, kOption | kShift), [] {}));
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->alerts()[0].messageText, "Kind tips");
    EXPECT_EQ(presenter->alerts()[0].buttons, (std::vector<std::string> { "To Authorize", "Cancel" }));
    EXPECT_TRUE(NSApp()->isActive());
    // Choosing "To Authorize" opens the privacy settings, and the session keeps the opened
    // addresses; the last one is the one of interest.
    auto urls = Session::request("settingsURLs").value;
    ASSERT_TRUE(urls.array() && !urls.array()->empty());
    EXPECT_EQ(
        urls.array()->back(), Value("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));

    // Shortcuts with another modifier go through the event manager as usual.
    EXPECT_TRUE(manager().registerShortcut(shortcut(kKeyK, kOption | kControl), [] {}));
    // Option with Space is exempt from the restriction and valid even without permission.
    EXPECT_TRUE(manager().validWithOptionModifier(shortcut(kSpace, kOption)));
    EXPECT_FALSE(manager().validWithOptionModifier(shortcut(kKeyK, kOption)));
    // A list is valid only if each of its shortcuts is, so the single Option-K spoils this one. An
    // empty list has nothing to object to and is valid.
    EXPECT_FALSE(manager().validWithOptionModifier(
        std::vector<QZShortcutRef> { shortcut(kKeyK, kControl).copy(), shortcut(kKeyK, kOption).copy() }));
    EXPECT_TRUE(manager().validWithOptionModifier(std::vector<QZShortcutRef> {}));
}

TEST_F(HotKeys, OptionOnlyWithPermissionIsServedByTheTapWhichMutesTheAlertUntilTheNextBeep)
{
    setSystemVersion("15.2");
    setTrusted(true);
    // The bare call makes sure that the manager and its timer exist before the clock runs.
    manager();
    clock().runUntilIdle(); // the timer's first firing makes the tap
    EXPECT_TRUE(manager().hasEventTap());
    int runs = 0;
    auto optionK = shortcut(kKeyK, kOption);
    ASSERT_TRUE(manager().registerShortcut(optionK, [&] { ++runs; }));
    EXPECT_TRUE(manager().validWithOptionModifier(optionK));
    // A known volume is set before the press, so that muting and the later return to the same
    // value can be told apart.
    ASSERT_TRUE(Session::request("setAlertVolume", { { "volume", Value(0.75) } }).ok());

    press(kKeyK, kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Session::request("alertVolume").value.toDouble(), 0.0);
    // Paused: the tap lets the key through and runs nothing.
    manager().pauseMonitor(optionK);
    press(kKeyK, kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
    manager().continueMonitor(optionK);

    // The beep is announced by a notification, so pending work has to run before the volume is
    // back. The fallback of 0 below makes a missing value fail.
    NSSound::beep();
    clock().runUntilIdle();
    EXPECT_NEAR(Session::request("alertVolume").value.toDouble().value_or(0), 0.75, 1e-6);

    // Trust withdrawn: the next firing removes the tap; granted again, the next one makes a new one.
    setTrusted(false);
    clock().advance(1.0);
    EXPECT_FALSE(manager().hasEventTap());
    setTrusted(true);
    clock().advance(1.0);
    EXPECT_TRUE(manager().hasEventTap());
    // The action runs again without a new registration: shortcuts outlive the tap that served
    // them.
    press(kKeyK, kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 2);
}

TEST_F(HotKeys, OptionAlertClearsOrOpensSettingsAndQuits)
{
    bool terminated = false;
    // The handler stands in for the real exit, which would end the test process.
    NSApp()->setExitHandler([&] { terminated = true; });
    int cleared = 0;
    presenter->answerAlertWithButton("Clear Option Shortcuts");
    manager().showAuthAccessibilityOrClearAlertForOptionModifier([&] { ++cleared; });
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(
        presenter->alerts()[0].buttons, (std::vector<std::string> { "Auth Accessibility", "Clear Option Shortcuts" }));

    presenter->answerAlertWithButton("Auth Accessibility");
    manager().showAuthAccessibilityOrClearAlertForOptionModifier([&] { ++cleared; });
    // The count stays at one because opening the settings must not clear the shortcuts. Quitting
    // is delayed, so the application is still running here and ends within the next second.
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(terminated);
    clock().advance(1.0);
    EXPECT_TRUE(terminated);
}

} // namespace
