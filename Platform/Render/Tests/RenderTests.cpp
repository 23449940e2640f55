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

#include <filesystem>
#include <gtest/gtest.h>

namespace {

void drawSample(NSGraphicsContext&)
{
    NSColor::windowBackgroundColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 120, 60));
    NSGradient::create(NSColor::systemBlueColor(), NSColor::controlAccentColor()->colorWithAlphaComponent(0.2))
        ->drawInRect(NSMakeRect(0, 0, 120, 20), 0);
    NSColor::redColor()->setFill();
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
    SystemLog::setSink([&](const SystemLog::Entry& entry) { logged.push_back(entry.message); });
    TemporaryDirectory folder;
    EXPECT_FALSE(Renderer::renderToPNG({ .size = { 0, 10 } }, drawSample, folder / "empty.png"));
    EXPECT_FALSE(Renderer::renderToPNG({ .size = { 10, 10 } }, drawSample, folder / "missing/folder/out.png"));
    EXPECT_FALSE(PNGWriter::write(nullptr, folder / "none.png"));
    SystemLog::setSink(nullptr);
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
