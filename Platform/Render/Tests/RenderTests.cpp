/*
 * Runs the renderer with real drawing code. One test writes a sample to a PNG and compares the
 * image read back with a second render, one checks that failing calls return false and log, and
 * one draws and measures text to pin down line spacing.
 */
#include "NSBezierPath.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGradient.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "PNGWriter.h"
#include "Renderer.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

void drawSample(NSGraphicsContext&)
{
    // Covers the full 120 by 60 points, so a pixel clear of the other shapes is still opaque.
    NSColor::windowBackgroundColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 120, 60));
    NSGradient::create(NSColor::systemBlueColor(), NSColor::controlAccentColor()->colorWithAlphaComponent(0.2))
        ->drawInRect(NSMakeRect(0, 0, 120, 20), 0);
    NSColor::redColor()->setFill();
    // The context is not flipped, so y 28 to 52 from the bottom is 8 to 32 from the top of the
    // 60-point picture.
    NSBezierPath::bezierPathWithRoundedRect(NSMakeRect(8, 28, 24, 24), 6, 6)->fill();
    NSStringDrawAtPoint("Clickora 右键", { 40, 30 },
        { .font = NSFont::systemFontOfSize(13), .foregroundColor = NSColor::labelColor() });
}

TEST(Renderer, WritesAPNGThatReadsBackPixelForPixel)
{
    TemporaryDirectory folder;
    std::string path = folder / "sample.png";
    Renderer::Options options { .size = { 120, 60 }, .scale = 2 };
    ASSERT_TRUE(Renderer::renderToPNG(options, drawSample, path));
    // Drawn afresh, so the comparison below also needs the drawing to be repeatable.
    auto expected = Renderer::render(options, drawSample);

    auto image = NSImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), NSMakeSize(120, 60)); // a 2× bitmap records its resolution
    auto rep = image->representations().at(0);
    EXPECT_EQ(rep->pixelsWide(), 240);
    EXPECT_EQ(rep->pixelsHigh(), 120);
    EXPECT_EQ(rep->pixels(), expected->pixels());
    // The rounded square sits at the top left (points 8…32 from the left, 8…32 from the top).
    EXPECT_EQ(rep->colorAt(40, 40), (CGColor { 1, 0, 0, 1 }));
    EXPECT_EQ(rep->colorAt(2, 2).alpha, 1);
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path())->path().filename(), "sample.png");
}

TEST(Renderer, FailuresAreReportedNotHidden)
{
    std::vector<std::string> logged;
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // ends.
    SystemLog::setSink([&](const SystemLog::Entry& entry) { logged.push_back(entry.message); });
    TemporaryDirectory folder;
    EXPECT_FALSE(Renderer::renderToPNG({ .size = { 0, 10 } }, drawSample, folder / "empty.png"));
    // The size is fine here; the write fails because the folder does not exist.
    EXPECT_FALSE(Renderer::renderToPNG({ .size = { 10, 10 } }, drawSample, folder / "missing/folder/out.png"));
    EXPECT_FALSE(PNGWriter::write(nullptr, folder / "none.png"));
    SystemLog::setSink(nullptr);
    // One entry for each failed call: the first from the renderer, the other two from the PNG
    // writer.
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The lowest row (from the top) that has ink in it, or -1.
int lowestInkedRow(const NSBitmapImageRep& rep)
{
    // Scanning upwards makes the first hit the lowest row; the 0.5 threshold passes over faint
    // antialiased edges.
    for (int y = rep.pixelsHigh() - 1; y >= 0; --y)
        for (int x = 0; x < rep.pixelsWide(); ++x)
            if (rep.colorAt(x, y).alpha > 0.5)
                return y;
    return -1;
}

// Line spacing is the extra room between the lines of a paragraph: measured and drawn, never after the last line.
TEST(Renderer, LineSpacingSeparatesTheLinesOfAParagraph)
{
    auto font = NSFont::systemFontOfSize(13);
    auto inked = [&](const std::string& text, double spacing) {
        NSStringAttributes attributes { .font = font, .lineSpacing = spacing };
        // Nothing but the text is drawn on the transparent bitmap, so alpha marks its ink.
        auto rep = Renderer::render({ .size = { 120, 80 }, .flipped = true },
            [&](NSGraphicsContext&) { NSStringDrawInRect(text, NSMakeRect(0, 0, 120, 80), attributes); });
        // The height of 1000 leaves ample room, so the measured box follows the text.
        auto box = NSStringBoundingRectWithSize(text, { 120, 1000 }, NSStringDrawingUsesLineFragmentOrigin, attributes);
        return std::pair { lowestInkedRow(*rep), box.size.height };
    };
    auto [twoLinesInk, twoLinesHeight] = inked("Ag\nAg", 0);
    auto [spacedInk, spacedHeight] = inked("Ag\nAg", 10);
    EXPECT_NEAR(spacedHeight, twoLinesHeight + 10, 0.01);
    // The drawn position may differ by one row, as ink falls on whole pixels.
    EXPECT_NEAR(spacedInk, twoLinesInk + 10, 1);
    // One line: nothing to separate.
    EXPECT_NEAR(inked("Ag", 10).second, inked("Ag", 0).second, 0.01);
    EXPECT_EQ(inked("Ag", 10).first, inked("Ag", 0).first);
    // Three lines: two gaps. Nonsense spacing counts as none.
    EXPECT_NEAR(inked("A\nA\nA", 3).second, inked("A\nA\nA", 0).second + 6, 0.01);
    for (double nonsense : { -5.0, std::nan(""), double(INFINITY) })
        EXPECT_NEAR(inked("Ag\nAg", nonsense).second, twoLinesHeight, 0.01) << nonsense;
}

} // namespace
