/*
 * Pins down exact values for colour parsing and printing, colour constructors, light and dark
 * colours, system fonts, screen metrics and text measuring. Colours are mostly compared by their
 * components. For a colour with two sides these depend on the appearance in force when they are
 * read, so such checks run inside an appearance scope. The system version and the screen list are
 * shared overrides, which the tests put back by hand.
 */
#include "NSAppearance.h"
#include "NSColor+Extensions.h"
#include "NSFont.h"
#include "NSProcessInfo.h"
#include "NSScreen.h"
#include "Other/Macro/ColorMacro.h"
#include "Other/Macro/FontMacro.h"
#include "Other/Macro/ScreenMacro.h"
#include "String+Size.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ColorExtensions, ParsingHexStrings)
{
    // After at most one leading #, exactly 3, 4, 6 or 8 hexadecimal digits are accepted. In the
    // short forms each digit is doubled, so #1234 means 11, 22, 33 and an alpha of 44; in the long
    // form 80 is 128 of 255. Spaces are not trimmed.
    struct Case {
        const char* text;
        std::optional<CGColor> expected;
    } cases[] = {
        { "FFF", CGColor { 1, 1, 1, 1 } },
        { "#FFF", CGColor { 1, 1, 1, 1 } },
        { "#ffffff", CGColor { 1, 1, 1, 1 } },
        { "0000FF80", CGColor { 0, 0, 1, 128 / 255.0 } },
        { "#1234", CGColor { 0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0 } },
        { "#aBcDeF", CGColor { 0xAB / 255.0, 0xCD / 255.0, 0xEF / 255.0, 1 } },
        { "FFFFF", std::nullopt },
        { "FFFFFFF", std::nullopt },
        { "#", std::nullopt },
        { "", std::nullopt },
        { "##FFF", std::nullopt },
        { "#FFG", std::nullopt },
        { "FF", std::nullopt },
        { "#FFFFFFFFF", std::nullopt },
        { " FFF", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = NSColorFromHexString(c.text);
        // Rejected text gives a null colour; the assertion stops a wrongly accepted text before
        // its missing expected value is read.
        ASSERT_EQ(color != nullptr, c.expected.has_value());
        if (color) {
            EXPECT_EQ(color->CGColorValue(), *c.expected);
        }
    }
}

TEST(ColorExtensions, PrintingHexStrings)
{
    auto red = RedColor();
    // The plain form adds alpha only when its rounded byte is below FF. An alpha of 0.5 is 127.5
    // of 255 and prints as 80, while 0.999 is about 254.7, rounds to FF and is left out.
    struct Case {
        std::shared_ptr<NSColor> color;
        const char* hex;
        const char* withAlpha;
        const char* withoutAlpha;
    } cases[] = {
        { red, "#FF0000", "#FF0000FF", "#FF0000" },
        { alpha(*red, 0.5), "#FF000080", "#FF000080", "#FF0000" },
        { Hex(0x12AB34), "#12AB34", "#12AB34FF", "#12AB34" },
        { WhiteColor(0.5, 1), "#808080", "#808080FF", "#808080" },
        { ClearColor(), "#00000000", "#00000000", "#000000" },
        { RGBA(1, 2, 3, 0.999), "#010203", "#010203FF", "#010203" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(hexString(*c.color), c.hex);
        EXPECT_EQ(hexStringWithAlpha(*c.color), c.withAlpha);
        EXPECT_EQ(hexStringWithoutAlpha(*c.color), c.withoutAlpha);
        // The round trip compares text and not components, because printing has already rounded
        // those to bytes.
        EXPECT_EQ(hexStringWithAlpha(*NSColorFromHexString(hexStringWithAlpha(*c.color))), c.withAlpha);
    }
}

TEST(ColorMacro, Constructors)
{
    // 51 of 255 is exactly the 0.2 expected here.
    EXPECT_EQ(RGB(51)->CGColorValue(), (CGColor { 0.2, 0.2, 0.2, 1 }));
    EXPECT_EQ(RGBA(255, 0, 51, 0.3)->CGColorValue(), (CGColor { 1, 0, 0.2, 0.3 }));
    // Bits above the lowest 24 are ignored, so the leading FF is not taken as alpha.
    EXPECT_EQ(Hex(0xFF00FF00)->CGColorValue(), Hex(0x00FF00)->CGColorValue());
    EXPECT_EQ(BlackColorAlpha(0.4)->CGColorValue(), (CGColor { 0, 0, 0, 0.4 }));
    EXPECT_EQ(WhiteColorAlpha(0.4)->CGColorValue(), (CGColor { 1, 1, 1, 0.4 }));
    EXPECT_TRUE(WhiteColor(0.3, 1)->isWhiteLevel());
    // Compares the pointers: both calls hand out the same shared object.
    EXPECT_EQ(WhiteColor(), WhiteColor());
    EXPECT_EQ(ControlAccentColor()->CGColorValue(), NSColor::systemBlueColor()->CGColorValue());
    // Repeated because a single draw could easily miss a channel that reaches 1, which must stay
    // excluded.
    for (int i = 0; i < 500; ++i) {
        CGColor random = RandomColor()->CGColorValue();
        ASSERT_LT(random.red, 1);
        ASSERT_LT(random.green, 1);
        ASSERT_LT(random.blue, 1);
        ASSERT_EQ(random.alpha, 1);
    }
}

TEST(ColorExtensions, LightDarkFollowsTheDrawingAppearance)
{
    auto color = NSColorLightDark(WhiteColor(), BlackColor());
    // Without a dark colour the light one serves for both appearances, as the loop checks with
    // red.
    auto lightOnly = NSColorLightDark(RedColor());
    struct Case {
        NSAppearanceName appearance;
        CGColor expected;
    } cases[] = {
        { NSAppearanceNameAqua, { 1, 1, 1, 1 } },
        { NSAppearanceNameVibrantLight, { 1, 1, 1, 1 } },
        { NSAppearanceNameDarkAqua, { 0, 0, 0, 1 } },
        { NSAppearanceNameVibrantDark, { 0, 0, 0, 1 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        NSAppearanceScope scope(NSAppearance::appearanceNamed(c.appearance));
        EXPECT_EQ(color->CGColorValue(), c.expected);
        EXPECT_EQ(lightOnly->CGColorValue(), (CGColor { 1, 0, 0, 1 }));
    }

    // Before 10.15 the colour is a fixed copy of the light one.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 10, 14, 6 });
    // The version counts when the colour is made, not when it is read: the override is removed
    // straight after, and the colour still ignores the dark scope below.
    auto fixed = NSColorLightDark(WhiteColor(), BlackColor());
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
    EXPECT_FALSE(fixed->isDynamic());
    NSAppearanceScope dark(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    EXPECT_EQ(fixed->CGColorValue(), (CGColor { 1, 1, 1, 1 }));
}

TEST(FontMacro, WeightsOfTheSystemFont)
{
    // Equal pointers again: the helper returns the very font object that the system call gives for
    // that size.
    EXPECT_EQ(Font(14), NSFont::systemFontOfSize(14));
    EXPECT_EQ(BoldFont(14)->weight(), NSFontWeightBold);
    EXPECT_EQ(MediumFont(14)->weight(), NSFontWeightMedium);
    EXPECT_EQ(ThinFont(14)->weight(), NSFontWeightThin);
    EXPECT_EQ(ThinFont(14)->pointSize(), 14);
}

TEST(ScreenMacro, MainScreenMetricsOrZero)
{
    EXPECT_EQ(kScreenScale(), 2);
    EXPECT_EQ(kScreenWidth(), 1440);
    EXPECT_EQ(kScreenHeight(), 900);
    // With no screen there is no main screen to ask, and each metric falls back to 0.
    NSScreen::setScreens({});
    EXPECT_EQ(kScreenScale(), 0);
    EXPECT_EQ(kScreenWidth(), 0);
    EXPECT_EQ(kScreenHeight(), 0);
    // The list is shared by the process, so leaving it empty would affect later tests.
    NSScreen::resetScreens();
}

TEST(StringSize, WrapsAtTheMaximumWidthWithUnlimitedHeight)
{
    const std::string text = "Add new file templates to the right-click menu of every folder";
    auto font = Font(13);
    CGSize line = String::sizeWith(text, std::numeric_limits<CGFloat>::max(), font);
    // Half the one-line width plus 15 points leaves room for breaking between words, so the text
    // fills two lines and not three.
    CGSize wrapped = String::sizeWith(text, line.width / 2 + 15, font);
    EXPECT_LE(wrapped.width, line.width / 2 + 15);
    EXPECT_NEAR(wrapped.height, 2 * line.height, 0.01);
    EXPECT_GT(String::sizeWith("设置", 100, font).width, 0);
    EXPECT_EQ(String::sizeWith("", 100, font), CGSizeZero);
    // A null font measures like the system font at size 13.
    EXPECT_EQ(String::sizeWith("x", 100, nullptr), String::sizeWith("x", 100, Font(13)));
}

} // namespace
