#pragma once

#include "NSColor.h"

#include <cstdint>
#include <memory>

// The library's colour vocabulary. The constants are made once, on first use, from the platform colours; those
// that follow the appearance or the accent colour keep doing so. The constructors make a new colour per call.

std::shared_ptr<NSColor> WhiteColor();
std::shared_ptr<NSColor> BlackColor();
std::shared_ptr<NSColor> ClearColor();
std::shared_ptr<NSColor> GrayColor();
std::shared_ptr<NSColor> DarkGrayColor();
std::shared_ptr<NSColor> LightGrayColor();
std::shared_ptr<NSColor> RedColor();
std::shared_ptr<NSColor> GreenColor();
std::shared_ptr<NSColor> OrangeColor();
std::shared_ptr<NSColor> YellowColor();
std::shared_ptr<NSColor> BlueColor();
std::shared_ptr<NSColor> SystemBlueColor();
std::shared_ptr<NSColor> ControlAccentColor();

// Grey of one byte level: red = green = blue = v / 255, opaque.
std::shared_ptr<NSColor> RGB(std::uint8_t v);
std::shared_ptr<NSColor> RGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, CGFloat a);
// Bits 16–23 red, 8–15 green, 0–7 blue; higher bits are ignored.
std::shared_ptr<NSColor> Hex(std::uint64_t v);
std::shared_ptr<NSColor> BlackColorAlpha(CGFloat a);
std::shared_ptr<NSColor> WhiteColorAlpha(CGFloat a);
std::shared_ptr<NSColor> WhiteColor(CGFloat white, CGFloat alpha);
// Each component a random 32-bit number modulo 255, over 255 (never 1); opaque.
std::shared_ptr<NSColor> RandomColor();
