/*
 * Compares modifier flags, recognises modifier keys by their codes, sends key presses and flips
 * screen points. Event-layer flags are masked down to the four modifier bits and then compared as
 * application-layer flags, which works because both layers use the same bits. The masking keeps
 * other bits, such as caps lock, from affecting the result.
 */
#include "KeyMacro.h"

#include "NSScreen.h"

namespace {

constexpr ModifierFlags kShift = 0x20000;
constexpr ModifierFlags kControl = 0x40000;
constexpr ModifierFlags kOption = 0x80000;
constexpr ModifierFlags kCommand = 0x100000;

bool isArrowKey(std::uint16_t key) { return key >= 123 && key <= 126; }

} // namespace

bool isModifierFlags(ModifierFlags flags) { return flags & MODIFIER_MASK; }

bool ModifierFlagsEqual(ModifierFlags a, ModifierFlags b)
{
    // Two sets without a modifier do not count as equal: 0 and 0 give false, while 0x120000 and
    // 0x130000 both reduce to 0x120000 and give true.
    return (a & MODIFIER_MASK) == (b & MODIFIER_MASK) && (a & MODIFIER_MASK);
}

bool IsControlModifierFlags(ModifierFlags flags) { return (flags & MODIFIER_MASK) == kControl; }
bool IsShiftModifierFlags(ModifierFlags flags) { return (flags & MODIFIER_MASK) == kShift; }
bool IsCommandModifierFlags(ModifierFlags flags) { return (flags & MODIFIER_MASK) == kCommand; }
bool IsOptionModifierFlags(ModifierFlags flags) { return (flags & MODIFIER_MASK) == kOption; }
// An empty b is contained in any a, so b = 0 gives true.
bool ModifierFlagsContain(ModifierFlags a, ModifierFlags b) { return (a & b) == b; }

bool IsControlKeyCode(std::uint16_t keyCode) { return keyCode == 59 || keyCode == 62; }
bool IsShiftKeyCode(std::uint16_t keyCode) { return keyCode == 56 || keyCode == 60; }
bool IsCommandKeyCode(std::uint16_t keyCode) { return keyCode == 55 || keyCode == 54; }
bool IsOptionKeyCode(std::uint16_t keyCode) { return keyCode == 58 || keyCode == 61; }

ModifierFlags NSEventModifierFlagsFromCGEventFlags(CGEventFlags flags) { return flags & MODIFIER_MASK; }

bool CGEventFlagsEqualToModifierFlags(CGEventFlags flags, ModifierFlags modifiers)
{
    // Only the event side is masked, so a modifiers value with bits outside MODIFIER_MASK cannot
    // match; 0 matches an event without modifiers.
    return NSEventModifierFlagsFromCGEventFlags(flags) == modifiers;
}

bool CGEventMatchesModifierFlags(const CGEventRef& event, ModifierFlags modifiers)
{
    return CGEventFlagsEqualToModifierFlags(CGEventGetFlags(event), modifiers);
}

void Press(std::uint16_t key, std::optional<CGEventFlags> flags)
{
    CGEventFlags sent = flags.value_or(0);
    if (isArrowKey(key))
        sent |= kCGEventFlagMaskSecondaryFn;
    for (bool keyDown : { true, false }) {
        if (auto event = CGEventCreateKeyboardEvent(nullptr, key, keyDown)) {
            CGEventSetFlags(event, sent);
            CGEventPost(kCGSessionEventTap, event);
        }
    }
}

CGPoint ConvertToBottomLeftCoordinateSystem(CGPoint point)
{
    for (auto& screen : NSScreen::screens()) {
        auto frame = screen->frame();
        // On a screen 900 points high, y = 100 becomes 800.
        if (frame.origin.x == 0 && frame.origin.y == 0)
            return { point.x, frame.size.height - point.y };
    }
    return { point.x, -point.y };
}
