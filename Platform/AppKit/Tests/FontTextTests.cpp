/*
 * Checks font lookup and metrics, then the text measurement built on them. The string functions
 * and TextLayout take the same attributes, and a layout adds an optional width at which lines wrap
 * or truncate. Fonts and shared layouts are cached, which the tests prove by comparing pointers,
 * while sizes are compared to show that a cached result matches a fresh one. The expected family
 * names require the DejaVu fonts to be installed.
 */
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "TextLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <thread>

namespace {

const std::string kSentence = "The quick brown fox jumps over the lazy dog and runs far away";

TEST(Font, SystemFontHasRealMetrics)
{
    auto font = NSFont::systemFontOfSize(13);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_EQ(font->pointSize(), 13);
    EXPECT_GT(font->ascender(), 0);
    EXPECT_LT(font->descender(), 0);
    EXPECT_GE(font->leading(), 0);
    EXPECT_GT(font->capHeight(), font->xHeight());
    EXPECT_LT(font->capHeight(), font->ascender());
    EXPECT_GT(font->xHeight(), 0);
    // The descender is negative, below the baseline, so subtracting it adds its depth to the line
    // height.
    EXPECT_DOUBLE_EQ(font->lineHeight(), font->ascender() - font->descender() + font->leading());
    // Metrics scale with the size.
    EXPECT_NEAR(NSFont::systemFontOfSize(26)->ascender(), 2 * font->ascender(), 0.01);
}

TEST(Font, CachedByNameWeightAndSize)
{
    // These compare the shared pointers, not the font's properties: equal requests must return the
    // same object.
    EXPECT_EQ(NSFont::systemFontOfSize(12), NSFont::systemFontOfSize(12));
    EXPECT_NE(NSFont::systemFontOfSize(12), NSFont::boldSystemFontOfSize(12));
    // A size of zero or less falls back to the default system size.
    EXPECT_EQ(NSFont::systemFontOfSize(0)->pointSize(), NSFont::systemFontSize());
    EXPECT_EQ(NSFont::systemFontOfSize(-3)->pointSize(), NSFont::systemFontSize());
    EXPECT_EQ(NSFont::boldSystemFontOfSize(12)->weight(), NSFontWeightBold);
}

TEST(Font, ByNameOnlyForInstalledFamilies)
{
    auto bold = NSFont::fontWithName("DejaVu Sans Bold", 14);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->familyName(), "DejaVu Sans");
    EXPECT_EQ(bold->fontName(), "DejaVu Sans Bold");
    // fontName() can be fed back to fontWithName() and finds the same cached object, so a font can
    // be stored by name and size.
    EXPECT_EQ(bold, NSFont::fontWithName(bold->fontName(), 14));
    EXPECT_EQ(NSFont::fontWithName("No Such Family Anywhere", 12), nullptr);
    EXPECT_EQ(NSFont::fontWithName("", 12), nullptr);
    // Bytes that are not valid UTF-8 give null, as an unknown family does, instead of a substitute
    // font.
    EXPECT_EQ(NSFont::fontWithName("\xff\xfe", 12), nullptr);
    EXPECT_EQ(NSFont::monospacedSystemFontOfSize(12)->familyName(), "DejaVu Sans Mono");
}

TEST(TextLayout, BoldIsWiderThanRegular)
{
    double regular = NSStringSizeWithAttributes(kSentence, { .font = NSFont::systemFontOfSize(13) }).width;
    double bold = NSStringSizeWithAttributes(kSentence, { .font = NSFont::boldSystemFontOfSize(13) }).width;
    EXPECT_GT(regular, 100);
    EXPECT_GT(bold, regular * 1.05);
}

TEST(TextLayout, WrappingAtHalfTheWidthDoublesTheHeight)
{
    auto font = NSFont::systemFontOfSize(13);
    TextLayout line(kSentence, { .font = font });
    EXPECT_EQ(line.lineCount(), 1);
    EXPECT_NEAR(line.size().height, font->lineHeight(), 0.5);

    // Lines break between words, so the first may end short and push more than half the text onto
    // the second. The extra 20 leaves room for that and keeps the count at two.
    TextLayout wrapped(kSentence, { .font = font }, line.size().width / 2 + 20);
    EXPECT_EQ(wrapped.lineCount(), 2);
    EXPECT_NEAR(wrapped.size().height, 2 * line.size().height, 0.01);
    EXPECT_LE(wrapped.size().width, line.size().width / 2 + 20);

    // A width too large to matter and an unusable one both mean one line.
    for (double width : { std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(), -5.0,
             std::numeric_limits<double>::quiet_NaN() }) {
        SCOPED_TRACE(width);
        EXPECT_EQ(TextLayout(kSentence, { .font = font }, width).size(), line.size());
    }
}

TEST(TextLayout, MeasurementIsDeterministicAndUnrounded)
{
    auto font = NSFont::systemFontOfSize(13);
    NSSize here = NSStringSizeWithAttributes("Clickora 1.0", { .font = font });
    NSSize there;
    // Measuring on a new thread shows that the result does not depend on what the calling thread
    // has measured before.
    std::thread([&] { there = NSStringSizeWithAttributes("Clickora 1.0", { .font = font }); }).join();
    EXPECT_EQ(here, there);
    // A fractional width shows that sizes are not rounded to whole points; callers that need whole
    // ones must round themselves.
    EXPECT_NE(here.width, std::floor(here.width));
}

TEST(TextLayout, ChineseAndOddInputMeasure)
{
    auto font = NSFont::systemFontOfSize(13);
    NSSize chinese = NSStringSizeWithAttributes("右键菜单设置", { .font = font });
    // Six characters at 13 points, each expected to take more than 10 in width.
    EXPECT_GT(chinese.width, 6 * 10);
    EXPECT_GT(chinese.height, 10);
    // Empty text has no height either, not that of one blank line.
    EXPECT_EQ(NSStringSizeWithAttributes("", { .font = font }), CGSizeZero);
    EXPECT_GT(NSStringSizeWithAttributes("bad \xff\xfe bytes", { .font = font }).width, 0);
    // Line feeds start new lines even when no width is given.
    EXPECT_EQ(TextLayout("a\nb\nc", { .font = font }).lineCount(), 3);
}

TEST(TextLayout, BoundingRectFromBaselineWithoutLineFragmentOrigin)
{
    auto font = NSFont::systemFontOfSize(20);
    NSRect rect = NSStringBoundingRectWithSize("Hello", { 1000, 1000 }, NSStringDrawingNone, { .font = font });
    // Without the line fragment option the origin is on the baseline, so the rectangle starts
    // below it, at the negative descender. With the option it starts at zero, and the size stays
    // the same.
    EXPECT_LT(rect.origin.y, 0);
    EXPECT_NEAR(rect.origin.y, font->descender(), 0.5);
    NSRect fragment = NSStringBoundingRectWithSize(
        "Hello", { 1000, 1000 }, NSStringDrawingUsesLineFragmentOrigin, { .font = font });
    EXPECT_EQ(fragment.origin, CGPointZero);
    EXPECT_EQ(fragment.size, rect.size);
}

// A kept layout is the one for exactly the same text, font, colour, paragraph style and width, and measures as
// a fresh one does.
TEST(TextLayout, SharedLayoutsAreKeptPerTextAttributesAndWidth)
{
    auto font = NSFont::systemFontOfSize(13);
    NSStringAttributes attributes { .font = font, .lineBreakMode = NSLineBreakMode::byTruncatingTail };
    auto layout = TextLayout::shared("Display Name (Click to Edit)", attributes, 80);
    EXPECT_EQ(TextLayout::shared("Display Name (Click to Edit)", attributes, 80), layout);
    EXPECT_EQ(layout->size(), TextLayout("Display Name (Click to Edit)", attributes, 80).size());
    struct Case {
        const char* name;
        std::string text;
        NSStringAttributes attributes;
        std::optional<CGFloat> width;
    };
    // Each variant copies the base attributes and changes one field, so a failing case names the
    // part the cache key has lost.
    auto other = attributes;
    other.font = NSFont::boldSystemFontOfSize(13);
    auto centred = attributes;
    centred.alignment = NSTextAlignment::center;
    auto red = attributes;
    red.foregroundColor = NSColor::redColor();
    auto wrapping = attributes;
    wrapping.lineBreakMode = NSLineBreakMode::byWordWrapping;
    for (const auto& each : std::vector<Case> {
             { "text", "Display Name", attributes, 80 },
             { "font", "Display Name (Click to Edit)", other, 80 },
             { "colour", "Display Name (Click to Edit)", red, 80 },
             { "alignment", "Display Name (Click to Edit)", centred, 80 },
             { "line breaking", "Display Name (Click to Edit)", wrapping, 80 },
             { "width", "Display Name (Click to Edit)", attributes, 81 },
             { "no width", "Display Name (Click to Edit)", attributes, std::nullopt },
         }) {
        SCOPED_TRACE(each.name);
        auto shared = TextLayout::shared(each.text, each.attributes, each.width);
        // The first layout is still held here, so a new one cannot turn up at its address and the
        // pointers differ only if the objects do. A width of 81 has to count as different from 80.
        EXPECT_NE(shared, layout);
        EXPECT_EQ(shared->size(), TextLayout(each.text, each.attributes, each.width).size());
    }
    // Each thread keeps its own.
    std::shared_ptr<const TextLayout> there;
    // The returned pointer keeps the layout alive after its thread has ended, so it can still be
    // compared and measured here.
    std::thread([&] { there = TextLayout::shared("Display Name (Click to Edit)", attributes, 80); }).join();
    EXPECT_NE(there, layout);
    EXPECT_EQ(there->size(), layout->size());
}

} // namespace
