/*
 * Supplies colours as shared NSColor objects. The parameterless constants, apart from RandomColor,
 * each keep one object in a function-local static, whose first initialisation the language makes
 * thread-safe, so callers share the same instance. The other functions turn bytes, packed integers
 * or fractions into components and build a new object each time.
 */
#include "ColorMacro.h"

#include <random>

std::shared_ptr<NSColor> WhiteColor()
{
    static const auto color = NSColor::whiteColor();
    return color;
}

std::shared_ptr<NSColor> BlackColor()
{
    static const auto color = NSColor::blackColor();
    return color;
}

std::shared_ptr<NSColor> ClearColor()
{
    static const auto color = NSColor::clearColor();
    return color;
}

std::shared_ptr<NSColor> GrayColor()
{
    static const auto color = NSColor::grayColor();
    return color;
}

std::shared_ptr<NSColor> DarkGrayColor()
{
    static const auto color = NSColor::darkGrayColor();
    return color;
}

std::shared_ptr<NSColor> LightGrayColor()
{
    static const auto color = NSColor::lightGrayColor();
    return color;
}

std::shared_ptr<NSColor> RedColor()
{
    static const auto color = NSColor::redColor();
    return color;
}

std::shared_ptr<NSColor> GreenColor()
{
    static const auto color = NSColor::greenColor();
    return color;
}

std::shared_ptr<NSColor> OrangeColor()
{
    static const auto color = NSColor::orangeColor();
    return color;
}

std::shared_ptr<NSColor> YellowColor()
{
    static const auto color = NSColor::yellowColor();
    return color;
}

std::shared_ptr<NSColor> BlueColor()
{
    static const auto color = NSColor::blueColor();
    return color;
}

std::shared_ptr<NSColor> SystemBlueColor()
{
    static const auto color = NSColor::systemBlueColor();
    return color;
}

std::shared_ptr<NSColor> ControlAccentColor()
{
    static const auto color = NSColor::controlAccentColor();
    return color;
}

// Dividing by 255.0 rather than 255 keeps the fraction: 51 gives 0.2, where integer division would
// give 0.
std::shared_ptr<NSColor> RGB(std::uint8_t v) { return NSColor::colorWithRed(v / 255.0, v / 255.0, v / 255.0, 1); }

std::shared_ptr<NSColor> RGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, CGFloat a)
{
    return NSColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a);
}

// 0xFF8000 splits into 255, 128 and 0, giving red 1, green about 0.502 and blue 0.
std::shared_ptr<NSColor> Hex(std::uint64_t v)
{
    return NSColor::colorWithRed(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1);
}

std::shared_ptr<NSColor> BlackColorAlpha(CGFloat a) { return NSColor::colorWithWhite(0, a); }

std::shared_ptr<NSColor> WhiteColorAlpha(CGFloat a) { return NSColor::colorWithWhite(1, a); }

std::shared_ptr<NSColor> WhiteColor(CGFloat white, CGFloat alpha) { return NSColor::colorWithWhite(white, alpha); }

std::shared_ptr<NSColor> RandomColor()
{
    // One generator per thread, seeded on that thread's first call, so no lock is needed.
    thread_local std::mt19937 generator { std::random_device {}() };
    // The remainder is 0 to 254, so the largest component is 254 / 255, about 0.996.
    auto component = [] { return std::uint32_t(generator()) % 255 / 255.0; };
    // Separate statements fix the order of the draws; as call arguments their order would be
    // unspecified.
    CGFloat red = component();
    CGFloat green = component();
    CGFloat blue = component();
    return NSColor::colorWithRed(red, green, blue, 1);
}
