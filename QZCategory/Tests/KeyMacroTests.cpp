/*
 * Checks the keyboard helpers: predicates over modifier flags, matching of an event's flags, the
 * vertical flip of screen coordinates, and posting of key presses. The first three are called
 * directly with plain values. The press test needs a session, because the events travel through it
 * to an event tap that records them. Caps Lock runs through the flag tests as the bit that lies
 * outside the four modifiers.
 */
#include "CFMachPort.h"
#include "KeyMacro.h"
#include "NSScreen.h"
#include "SessionTestFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr ModifierFlags kCapsLock = 0x10000, kShift = 0x20000, kOption = 0x80000, kCommand = 0x100000;

TEST(KeyMacro, ModifierSetTests)
{
    EXPECT_FALSE(isModifierFlags(kCapsLock));
    EXPECT_TRUE(isModifierFlags(kShift | kCapsLock));
    // Two empty sets do not count as equal: there has to be at least one real modifier.
    EXPECT_FALSE(ModifierFlagsEqual(0, 0));
    // Caps Lock is dropped before comparing, so 0x110000 equals 0x100000.
    EXPECT_TRUE(ModifierFlagsEqual(kCommand | kCapsLock, kCommand));
    // The single-modifier tests want exactly that modifier; an added Command spoils the match, an
    // added Caps Lock does not.
    EXPECT_FALSE(IsShiftModifierFlags(kShift | kCommand));
    EXPECT_TRUE(IsShiftModifierFlags(kShift | kCapsLock));
    EXPECT_TRUE(IsOptionModifierFlags(kOption));
    EXPECT_TRUE(ModifierFlagsContain(kShift, 0));
    // Containment does not drop Caps Lock from the wanted set, so asking for it fails when the
    // flags lack it. The empty set above is contained in anything.
    EXPECT_FALSE(ModifierFlagsContain(kShift, kShift | kCapsLock));
    EXPECT_TRUE(IsControlKeyCode(62) && IsShiftKeyCode(60) && IsCommandKeyCode(54) && IsOptionKeyCode(58));
    EXPECT_FALSE(IsCommandKeyCode(56));
}

TEST(KeyMacro, EventMatchesExactlyTheFourModifiers)
{
    auto event = CGEventCreateKeyboardEvent(nullptr, 0, true);
    CGEventSetFlags(event, kCGEventFlagMaskShift | kCGEventFlagMaskAlphaShift);
    // Caps Lock in the event is ignored, but in the wanted flags it is not, which is why the third
    // check fails.
    EXPECT_TRUE(CGEventMatchesModifierFlags(event, kShift));
    EXPECT_FALSE(CGEventMatchesModifierFlags(event, kShift | kOption));
    EXPECT_FALSE(CGEventMatchesModifierFlags(event, kShift | kCapsLock)) << "a bit outside the four never matches";
    CGEventSetFlags(event, kCGEventFlagMaskAlphaShift);
    // Wanting 0 means that none of the four modifiers is held.
    EXPECT_TRUE(CGEventMatchesModifierFlags(event, 0));
}

TEST(KeyMacro, VerticalFlipUsesTheScreenAtTheOrigin)
{
    // The screen at the origin is placed second on purpose. Its height gives 900 - 100 = 800,
    // whereas the first screen in the list would give 300.
    NSScreen::setScreens({ std::make_shared<NSScreen>(NSScreen::Description { .frame = { { -500, 0 }, { 500, 400 } } }),
        std::make_shared<NSScreen>(NSScreen::Description { .frame = { { 0, 0 }, { 1440, 900 } } }) });
    auto flipped = ConvertToBottomLeftCoordinateSystem({ 10, 100 });
    EXPECT_EQ(flipped.x, 10);
    EXPECT_EQ(flipped.y, 800);
    // The flip undoes itself: 900 - 800 = 100.
    EXPECT_EQ(ConvertToBottomLeftCoordinateSystem(flipped).y, 100);
    NSScreen::setScreens({ std::make_shared<NSScreen>(NSScreen::Description { .frame = { { 5, 5 }, { 10, 10 } } }) });
    // No screen stands at the origin, so the height counts as 0 and y becomes 0 - 7 = -7.
    EXPECT_EQ(ConvertToBottomLeftCoordinateSystem({ 1, 7 }).y, -7);
    // The screen list is global and would otherwise carry over into later tests.
    NSScreen::resetScreens();
}

class PressTest : public SessionTestFixture { };

// Stores the event's session form, not the event itself, and passes the event on unchanged.
CGEventRef recordEvent(CGEventTapProxy, CGEventType, CGEventRef event, void* userInfo)
{
    static_cast<std::vector<Dictionary>*>(userInfo)->push_back(event->sessionForm());
    return event;
}

TEST_F(PressTest, PostsDownThenUpWithTheFlags)
{
    std::vector<Dictionary> seen;
    // The tap just listens and is limited to key down and key up. It writes into the vector
    // through the user pointer.
    auto tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
        CGEventMaskBit(kCGEventKeyDown) | CGEventMaskBit(kCGEventKeyUp), recordEvent, &seen);
    ASSERT_TRUE(tap);
    CFRunLoopAddSource(CFRunLoopGetMain(), CFMachPortCreateRunLoopSource(nullptr, tap, 0), kCFRunLoopCommonModes);
    // No flags are given, yet both events are expected to carry the Fn flag; key 31 gets just the
    // Command flag it was given.
    Press(126);
    Press(31, kCGEventFlagMaskCommand);
    Press(124, kCGEventFlagMaskSecondaryFn | kCGEventFlagMaskShift);
    // The tap's callback runs from the main run loop, so nothing is recorded until the clock has
    // been run.
    clock().runUntilIdle();
    // Three presses make six events. The fatal check also keeps the loop below inside the table of
    // expectations.
    ASSERT_EQ(seen.size(), 6u);
    struct Expected {
        CGEventType type;
        std::int64_t key;
        CGEventFlags flags;
    } expected[] = {
        { kCGEventKeyDown, 126, kCGEventFlagMaskSecondaryFn },
        { kCGEventKeyUp, 126, kCGEventFlagMaskSecondaryFn },
        { kCGEventKeyDown, 31, kCGEventFlagMaskCommand },
        { kCGEventKeyUp, 31, kCGEventFlagMaskCommand },
        { kCGEventKeyDown, 124, kCGEventFlagMaskSecondaryFn | kCGEventFlagMaskShift },
        { kCGEventKeyUp, 124, kCGEventFlagMaskSecondaryFn | kCGEventFlagMaskShift },
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        CGEvent event(seen[i]);
        EXPECT_EQ(event.type, expected[i].type);
        EXPECT_EQ(event.keyCode, expected[i].key);
        EXPECT_EQ(event.flags, expected[i].flags);
    }
}

} // namespace
