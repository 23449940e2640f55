#include "CALayer.h"
#include "CAShapeLayer.h"
#include "CATextLayer.h"
#include "CGPath.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "TemporaryDirectory.h"
#include "WindowRenderer.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class FlippedBox : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
    // A blue bar across the top 10 points (the top, because the view is flipped).
    void drawRect(const NSRect&) override
    {
        NSColor::blueColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, bounds().size.width, 10));
    }
};

class WindowRenderTest : public PlatformTestFixture {
protected:
    void TearDown() override
    {
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }
};

bool near(const CGColor& a, const CGColor& b)
{
    auto close = [](double x, double y) { return std::abs(x - y) < 0.02; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

TEST_F(WindowRenderTest, DrawsBackgroundsLayersCornersMasksAndFlippedDrawing)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 120), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    window->setTitle("Render");
    window->setBackgroundColor(NSColor::whiteColor());
    auto content = window->contentView(); // 200 × 120 below a 28-point title bar

    // A red layer-backed box with rounded corners at the content's bottom left.
    auto box = makeObject<NSView>(NSMakeRect(10, 10, 60, 40));
    box->setWantsLayer(true);
    box->layer()->setBackgroundColor(CGColor { 1, 0, 0, 1 });
    box->layer()->setCornerRadius(12);
    content->addSubview(box);

    // A flipped view drawing its top bar, with a green sublayer masked to its bounds.
    auto flipped = makeObject<FlippedBox>(NSMakeRect(100, 10, 80, 60));
    flipped->setWantsLayer(true);
    flipped->layer()->setMasksToBounds(true);
    auto green = CALayer::layer();
    green->setFrame(NSMakeRect(60, 40, 40, 40)); // half outside: clipped
    green->setBackgroundColor(CGColor { 0, 1, 0, 1 });
    flipped->layer()->addSublayer(green);
    content->addSubview(flipped);

    auto hidden = makeObject<NSView>(NSMakeRect(0, 0, 200, 120));
    hidden->setWantsLayer(true);
    hidden->layer()->setBackgroundColor(CGColor { 0, 0, 0, 1 });
    hidden->setHidden(true);
    content->addSubview(hidden);

    auto rep = WindowRenderer::render(*window);
    ASSERT_TRUE(rep);
    ASSERT_EQ(rep->pixelsWide(), 200);
    ASSERT_EQ(rep->pixelsHigh(), 148); // the content rectangle plus the title bar
    // Pixel rows run from the top: content y (up) maps to row 148 - y.
    const CGColor red { 1, 0, 0, 1 }, white { 1, 1, 1, 1 }, blue { 0, 0, 1, 1 }, green_ { 0, 1, 0, 1 };
    EXPECT_TRUE(near(rep->colorAt(40, 148 - 30), red));
    EXPECT_TRUE(near(rep->colorAt(11, 148 - 11), white)); // the rounded corner leaves the background
    EXPECT_TRUE(near(rep->colorAt(5, 148 - 5), white));
    EXPECT_TRUE(near(rep->colorAt(140, 148 - 65), blue)); // the top bar of the flipped view (its y 0..10)
    EXPECT_TRUE(near(rep->colorAt(140, 148 - 15), white)); // its bottom is not painted
    EXPECT_TRUE(near(rep->colorAt(175, 148 - 15), green_)); // flipped sublayer: y 40..60 from its top
    EXPECT_TRUE(near(rep->colorAt(175, 148 - 5), white)); // clipped below the view
    EXPECT_TRUE(near(rep->colorAt(15, 14), (CGColor { 1, 0.37, 0.34, 1 }))); // the close button in the title bar

    TemporaryDirectory directory;
    const char* keep = std::getenv("CLICKORA_RENDER_OUTPUT"); // a folder to keep the picture in, for a person
    auto path = (keep ? std::string(keep) : directory.path()) + "/window.png";
    ASSERT_TRUE(WindowRenderer::renderToPNG(*window, path, { .scale = 2 }));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

std::shared_ptr<NSView> filledView(NSRect frame, CGColor color)
{
    auto view = makeObject<NSView>(frame);
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(color);
    return view;
}

TEST_F(WindowRenderTest, TitledWindowsAreRoundedAndLayersClipTheirSubviewsToCornersAndMasks)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 120), NSWindowStyleMaskTitled);
    window->setBackgroundColor(NSColor::whiteColor());
    auto content = window->contentView();
    // A box with round corners masking to its bounds, filled edge to edge by a red subview.
    auto box = makeObject<NSView>(NSMakeRect(10, 10, 60, 60));
    box->setWantsLayer(true);
    box->layer()->setCornerRadius(20);
    box->layer()->setMasksToBounds(true);
    box->addSubview(filledView(NSMakeRect(0, 0, 60, 60), CGColor { 1, 0, 0, 1 }));
    content->addSubview(box);
    // A view whose layer has a diamond-shaped mask, filled by a green subview.
    auto masked = makeObject<NSView>(NSMakeRect(100, 10, 60, 60));
    masked->setWantsLayer(true);
    auto diamond = CAShapeLayer::layer();
    diamond->setFrame(NSMakeRect(0, 0, 60, 60));
    auto path = CGPath::create();
    path->moveTo({ 30, 0 });
    path->addLineTo({ 60, 30 });
    path->addLineTo({ 30, 60 });
    path->addLineTo({ 0, 30 });
    path->closeSubpath();
    diamond->setPath(path);
    masked->layer()->setMask(diamond);
    masked->addSubview(filledView(NSMakeRect(0, 0, 60, 60), CGColor { 0, 1, 0, 1 }));
    content->addSubview(masked);

    auto rep = WindowRenderer::render(*window);
    ASSERT_TRUE(rep);
    const CGColor red { 1, 0, 0, 1 }, white { 1, 1, 1, 1 }, green { 0, 1, 0, 1 };
    EXPECT_EQ(rep->colorAt(0, 0).alpha, 0); // outside the window's rounded corners
    EXPECT_EQ(rep->colorAt(199, 147).alpha, 0);
    EXPECT_TRUE(near(rep->colorAt(12, 73), white)); // just inside the window's edge
    EXPECT_TRUE(near(rep->colorAt(40, 148 - 40), red));
    EXPECT_TRUE(near(rep->colorAt(12, 148 - 12), white)); // the subview is cut at the box's corner
    EXPECT_TRUE(near(rep->colorAt(40, 148 - 12), red)); // but not along its edge
    EXPECT_TRUE(near(rep->colorAt(130, 148 - 40), green));
    EXPECT_TRUE(near(rep->colorAt(104, 148 - 14), white)); // outside the diamond

    // A borderless window keeps square corners.
    auto plain = makeObject<NSWindow>(NSMakeRect(0, 0, 50, 50), NSWindowStyleMaskBorderless);
    plain->setBackgroundColor(NSColor::whiteColor());
    auto plainRep = WindowRenderer::render(*plain);
    ASSERT_TRUE(plainRep);
    EXPECT_TRUE(near(plainRep->colorAt(0, 0), white));
}

} // namespace
