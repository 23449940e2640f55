/*
 * Builds colours that follow the appearance, parses hexadecimal text into colours and prints
 * colours back. Parsing brings each accepted form to eight digits before it reads any channel.
 * Printing rounds the channels to whole numbers first, and the choice between the short and long
 * form uses the rounded opacity. A printed colour can therefore differ slightly from its source.
 */
#include "NSColor+Extensions.h"

#include "NSAppearance.h"
#include "NSProcessInfo.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace {

struct Bytes {
    long red, green, blue, alpha;
};

// Scales channels from 0...1 to 0...255 and rounds to the nearest number: 0.5 becomes 127.5 and
// then 128, printed as 80.
Bytes roundedComponents(const NSColor& color)
{
    CGColor value = color.CGColorValue();
    return { std::lround(value.red * 255), std::lround(value.green * 255), std::lround(value.blue * 255),
        std::lround(value.alpha * 255) };
}

// The character must already be known to be a hexadecimal digit. Letters are lowered first, so 'C'
// and 'c' both give 2 + 10 = 12.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

} // namespace

std::shared_ptr<NSColor> NSColorLightDark(std::shared_ptr<NSColor> light, std::shared_ptr<NSColor> dark)
{
    if (!light)
        return nullptr;
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 10, 15, 0 }))
        return NSColor::colorWithCGColor(light->CGColorValue());
    // The closure owns both colours, which keeps them alive as long as the dynamic colour may ask
    // for them. It picks again for each appearance it is given.
    return NSColor::colorWithName(std::string(), [light, dark](const NSAppearance& appearance) {
        auto match
            = appearance.bestMatchFromAppearancesWithNames({ NSAppearanceNameDarkAqua, NSAppearanceNameVibrantDark });
        // Only a match with one of the two dark names selects dark; any other outcome falls
        // through to light.
        if (match == NSAppearanceNameDarkAqua || match == NSAppearanceNameVibrantDark)
            return dark ? dark : light;
        return light;
    });
}

std::shared_ptr<NSColor> NSColorFromHexString(const std::string& text)
{
    std::string digits = !text.empty() && text.front() == '#' ? text.substr(1) : text;
    if (digits.empty() || digits.size() < 3 || digits.size() > 8)
        return nullptr;
    // All characters are checked before any is converted, because hexDigit does no checking. The
    // cast avoids passing a negative char to isxdigit, which is undefined.
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return nullptr;
    }
    // Short forms repeat each digit: "1af" becomes "11aaff", and the next step adds "FF" for full
    // opacity.
    if (digits.size() == 3 || digits.size() == 4) {
        std::string doubled;
        for (char c : digits)
            doubled += std::string(2, c);
        digits = doubled;
    }
    if (digits.size() == 6)
        digits += "FF";
    // Turns away texts of five or seven digits, which pass the first length check but are not
    // completed by the steps above.
    if (digits.size() != 8)
        return nullptr;
    // Reads one channel from two digits: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about
    // 0.502.
    auto pair
        = [&](size_t index) { return (hexDigit(digits[index * 2]) * 16 + hexDigit(digits[index * 2 + 1])) / 255.0; };
    return NSColor::colorWithRed(pair(0), pair(1), pair(2), pair(3));
}

std::shared_ptr<NSColor> alpha(const NSColor& color, CGFloat a) { return color.colorWithAlphaComponent(a); }

std::string hexString(const NSColor& color)
{
    // An opacity of 0.999 scales to 254.7 and rounds to 255, so it prints without the alpha
    // digits.
    return roundedComponents(color).alpha == 255 ? hexStringWithoutAlpha(color) : hexStringWithAlpha(color);
}

std::string hexStringWithAlpha(const NSColor& color)
{
    Bytes bytes = roundedComponents(color);
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", bytes.red, bytes.green, bytes.blue, bytes.alpha);
}

std::string hexStringWithoutAlpha(const NSColor& color)
{
    Bytes bytes = roundedComponents(color);
    return fmt::format("#{:02X}{:02X}{:02X}", bytes.red, bytes.green, bytes.blue);
}
