/*
 * Checks how appearances are found by name, matched and made current, and how colours become fixed
 * components under a given appearance. The colour tests resolve one colour object against several
 * appearances and compare the results with expected CGColor values. The system appearance and the
 * accent colour are shared settings, so the tests that change them end by passing null to bring
 * back the default. The drawing appearance belongs to a thread and goes back when its scope object
 * is destroyed.
 */
#include "NSAppearance.h"
#include "NSColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::shared_ptr<NSAppearance> named(const NSAppearanceName& name) { return NSAppearance::appearanceNamed(name); }

TEST(Appearance, BestMatchPrefersOwnNameThenFamily)
{
    // No light name is offered here, so Aqua finds no match and the answer is nullopt.
    const std::vector<NSAppearanceName> darkNames { NSAppearanceNameDarkAqua, NSAppearanceNameVibrantDark };
    // One name from each family: vibrant light passes over the dark name listed first and takes
    // Aqua.
    const std::vector<NSAppearanceName> darkFirst { NSAppearanceNameDarkAqua, NSAppearanceNameAqua };
    struct Case {
        NSAppearanceName appearance;
        std::vector<NSAppearanceName> names;
        std::optional<NSAppearanceName> expected;
    } cases[] = {
        { NSAppearanceNameAqua, darkNames, std::nullopt },
        { NSAppearanceNameDarkAqua, darkNames, NSAppearanceNameDarkAqua },
        { NSAppearanceNameVibrantDark, darkNames, NSAppearanceNameVibrantDark },
        { NSAppearanceNameVibrantDark, darkFirst, NSAppearanceNameDarkAqua },
        { NSAppearanceNameVibrantLight, darkFirst, NSAppearanceNameAqua },
        { NSAppearanceNameAqua, darkFirst, NSAppearanceNameAqua },
        { NSAppearanceNameAccessibilityHighContrastDarkAqua, darkFirst, NSAppearanceNameDarkAqua },
        { NSAppearanceNameDarkAqua, {}, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        auto appearance = named(c.appearance);
        // Stops the test before a null appearance is dereferenced.
        ASSERT_TRUE(appearance);
        EXPECT_EQ(appearance->bestMatchFromAppearancesWithNames(c.names), c.expected);
    }
    EXPECT_EQ(named("NSAppearanceNameNoSuch"), nullptr);
    // Compares pointers: a second lookup of a name gives the same object.
    EXPECT_EQ(named(NSAppearanceNameAqua), named(NSAppearanceNameAqua));
}

TEST(Appearance, CurrentDrawingAppearanceIsPerThreadAndScoped)
{
    EXPECT_EQ(NSAppearance::currentDrawingAppearance()->name(), NSAppearanceNameAqua);
    {
        NSAppearanceScope scope(named(NSAppearanceNameDarkAqua));
        EXPECT_EQ(NSAppearance::currentDrawingAppearance()->name(), NSAppearanceNameDarkAqua);
        std::string other;
        // The join finishes the thread before its result is read. The new thread starts at Aqua
        // although this one is drawing in dark.
        std::thread([&] { other = NSAppearance::currentDrawingAppearance()->name(); }).join();
        EXPECT_EQ(other, NSAppearanceNameAqua);
        named(NSAppearanceNameVibrantLight)->performAsCurrentDrawingAppearance([] {
            EXPECT_EQ(NSAppearance::currentDrawingAppearance()->name(), NSAppearanceNameVibrantLight);
        });
        // Leaving the nested call goes back to the enclosing scope's dark, not to the default.
        EXPECT_EQ(NSAppearance::currentDrawingAppearance()->name(), NSAppearanceNameDarkAqua);
    }
    EXPECT_EQ(NSAppearance::currentDrawingAppearance()->name(), NSAppearanceNameAqua);
}

TEST(Appearance, SystemAppearanceIsASetting)
{
    EXPECT_EQ(NSAppearance::systemAppearance()->name(), NSAppearanceNameAqua);
    NSAppearance::setSystemAppearance(named(NSAppearanceNameDarkAqua));
    EXPECT_TRUE(NSAppearance::systemAppearance()->isDark());
    // Null selects the default again and leaves no dark setting behind for later tests.
    NSAppearance::setSystemAppearance(nullptr);
    EXPECT_EQ(NSAppearance::systemAppearance()->name(), NSAppearanceNameAqua);
}

TEST(Color, SystemColoursResolvePerAppearance)
{
    auto aqua = named(NSAppearanceNameAqua);
    auto dark = named(NSAppearanceNameDarkAqua);
    auto vibrantDark = named(NSAppearanceNameVibrantDark);
    EXPECT_EQ(NSColor::labelColor()->resolvedColor(*aqua), (CGColor { 0, 0, 0, 0.85 }));
    EXPECT_EQ(NSColor::labelColor()->resolvedColor(*dark), (CGColor { 1, 1, 1, 0.85 }));
    EXPECT_EQ(NSColor::windowBackgroundColor()->resolvedColor(*vibrantDark),
        NSColor::windowBackgroundColor()->resolvedColor(*dark));
    EXPECT_NE(
        NSColor::windowBackgroundColor()->resolvedColor(*aqua), NSColor::windowBackgroundColor()->resolvedColor(*dark));
    // The floating-point divisor matters: 122 / 255 in integers would be 0.
    EXPECT_EQ(NSColor::systemBlueColor()->resolvedColor(*aqua), (CGColor { 0, 122 / 255.0, 1, 1 }));

    // Component getters resolve against the thread's drawing appearance.
    EXPECT_EQ(NSColor::textColor()->redComponent(), 0);
    // Declared after the first check on purpose: the red component is read under Aqua as 0, then
    // under dark as 1, and the scope lasts to the end of the test.
    NSAppearanceScope scope(dark);
    EXPECT_EQ(NSColor::textColor()->redComponent(), 1);
}

TEST(Color, DynamicProviderAndAlphaCopies)
{
    int calls = 0;
    auto color = NSColor::colorWithName("test", [&](const NSAppearance& appearance) {
        ++calls;
        return appearance.isDark() ? NSColor::whiteColor() : NSColor::redColor();
    });
    auto aqua = named(NSAppearanceNameAqua);
    auto dark = named(NSAppearanceNameDarkAqua);
    EXPECT_EQ(color->resolvedColor(*aqua), (CGColor { 1, 0, 0, 1 }));
    EXPECT_EQ(color->resolvedColor(*dark), (CGColor { 1, 1, 1, 1 }));
    // The provider ran once for each of the two resolutions and not when the colour was made.
    EXPECT_EQ(calls, 2);

    // The copy stays dynamic: it still asks the provider and then replaces the alpha, so dark
    // gives white at 0.5 and Aqua gives red at 0.5.
    auto faded = color->colorWithAlphaComponent(0.5);
    EXPECT_TRUE(faded->isDynamic());
    EXPECT_EQ(faded->resolvedColor(*dark), (CGColor { 1, 1, 1, 0.5 }));
    EXPECT_EQ(faded->resolvedColor(*aqua), (CGColor { 1, 0, 0, 0.5 }));

    // A provider may return null; the colour then resolves to alpha 0.
    auto nothing = NSColor::colorWithName("none", [](const NSAppearance&) { return nullptr; });
    EXPECT_EQ(nothing->resolvedColor(*aqua).alpha, 0);
}

TEST(Color, WhiteLevelsReadAsRGBAndComponentsAreClamped)
{
    auto grey = NSColor::colorWithWhite(0.25, 0.5);
    EXPECT_TRUE(grey->isWhiteLevel());
    EXPECT_EQ(grey->CGColorValue(), (CGColor { 0.25, 0.25, 0.25, 0.5 }));
    EXPECT_EQ(grey->whiteComponent(), 0.25);
    EXPECT_EQ(grey->colorWithAlphaComponent(1)->CGColorValue(), (CGColor { 0.25, 0.25, 0.25, 1 }));
    // Out-of-range values go to the nearest limit and NaN becomes 0: 2, -1, NaN, 3 read as 1, 0,
    // 0, 1.
    EXPECT_EQ(NSColor::colorWithRed(2, -1, NAN, 3)->CGColorValue(), (CGColor { 1, 0, 0, 1 }));
    EXPECT_EQ(NSColor::clearColor()->alphaComponent(), 0);
}

TEST(Color, AccentColourFollowsTheSetting)
{
    // Fetched once, before the setting changes, so the checks below show that the accent is looked
    // up when the colour is resolved.
    auto accent = NSColor::controlAccentColor();
    auto aqua = named(NSAppearanceNameAqua);
    EXPECT_EQ(accent->resolvedColor(*aqua), NSColor::systemBlueColor()->resolvedColor(*aqua));
    NSColor::setAccentColor(NSColor::orangeColor());
    EXPECT_EQ(accent->resolvedColor(*aqua), (CGColor { 1, 0.5, 0, 1 }));
    NSColor::setAccentColor(nullptr);
    EXPECT_EQ(accent->resolvedColor(*aqua), NSColor::systemBlueColor()->resolvedColor(*aqua));
}

} // namespace
