#pragma once

#include "CGEvent.h"
#include "CGGeometry.h"

#include <cstdint>
#include <optional>

// Keyboard helpers: tests on modifier-flag sets of the application layer (the bits of NSEvent's modifier
// flags, passed as their raw value) and of the event layer (CGEventFlags), which share the four modifier
// bits; tests on the key codes of the modifier keys; one synthetic key press; and the vertical flip of a
// screen point. Stateless.

using ModifierFlags = std::uint64_t;

inline constexpr ModifierFlags MODIFIER_MASK = 0x1E0000; // Shift | Control | Option | Command

bool isModifierFlags(ModifierFlags flags);
bool ModifierFlagsEqual(ModifierFlags a, ModifierFlags b);
bool IsControlModifierFlags(ModifierFlags flags);
bool IsShiftModifierFlags(ModifierFlags flags);
bool IsCommandModifierFlags(ModifierFlags flags);
bool IsOptionModifierFlags(ModifierFlags flags);
// Every flag of b is in a (all bits).
bool ModifierFlagsContain(ModifierFlags a, ModifierFlags b);

bool IsControlKeyCode(std::uint16_t keyCode);
bool IsShiftKeyCode(std::uint16_t keyCode);
bool IsCommandKeyCode(std::uint16_t keyCode);
bool IsOptionKeyCode(std::uint16_t keyCode);

ModifierFlags NSEventModifierFlagsFromCGEventFlags(CGEventFlags flags);
bool CGEventFlagsEqualToModifierFlags(CGEventFlags flags, ModifierFlags modifiers);
bool CGEventMatchesModifierFlags(const CGEventRef& event, ModifierFlags modifiers);

// Posts key down then key up at the session event tap; arrow keys also carry the secondary-function flag.
void Press(std::uint16_t key, std::optional<CGEventFlags> flags = std::nullopt);

// (x, H − y) with H the height of the first screen whose origin is (0, 0); (x, −y) without one.
CGPoint ConvertToBottomLeftCoordinateSystem(CGPoint point);
