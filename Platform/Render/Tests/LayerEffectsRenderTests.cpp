#include "CALayer.h"
#include "CIFilter.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "WindowRenderer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A flipped view that fills its bounds, or its left part, with a colour in drawRect.
class Fill : public NSView {
public:
    Fill(NSRect frame, CGColor color, CGFloat share = 1)
        : NSView(frame)
        , m_color(color)
        , m_share(share)
    {
    }
    bool isFlipped() const override { return true; }
    void drawRect(const NSRect&) override
    {
        auto context = NSGraphicsContext::currentContext();
        context->setFillColor(m_color);
        context->fillRect({ {}, { bounds().size.width * m_share, bounds().size.height } });
    }

private:
    CGColor m_color;
    CGFloat m_share;
};

class LayerEffectsRenderTest : public PlatformTestFixture {
protected:
    void TearDown() override
    {
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }
    // A borderless window with a white flipped page of 200 by 200 points.
    std::shared_ptr<NSView> page()
    {
        m_window = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 200), NSWindowStyleMaskBorderless);
        auto page = makeObject<Fill>(NSMakeRect(0, 0, 200, 200), CGColor { 1, 1, 1, 1 });
        m_window->setContentView(page);
        return page;
    }
    std::shared_ptr<NSBitmapImageRep> render() { return WindowRenderer::render(*m_window); }
    static double brightness(const CGColor& color) { return (color.red + color.green + color.blue) / 3; }

    std::shared_ptr<NSWindow> m_window;
};

TEST_F(LayerEffectsRenderTest, RoundedLayersClipTheViewsOwnDrawing)
{
    auto root = page();
    auto square = makeObject<Fill>(NSMakeRect(50, 50, 100, 100), CGColor { 1, 0, 0, 1 });
    square->setWantsLayer(true);
    square->layer()->setCornerRadius(30);
    root->addSubview(square);
    auto rep = render();
    ASSERT_TRUE(rep);
    EXPECT_GT(rep->colorAt(52, 52).green, 0.9) << "the corner outside the radius shows the page";
    EXPECT_LT(rep->colorAt(100, 100).green, 0.1) << "the middle is the view's own red";
}

TEST_F(LayerEffectsRenderTest, ShadowsFollowWhatTheViewDraws)
{
    auto root = page();
    // A round button: the shadow is on the view's layer, the round shape is a subview's.
    auto button = makeObject<NSView>(NSMakeRect(60, 60, 80, 80));
    button->setWantsLayer(true);
    button->layer()->setShadowColor(CGColor { 0, 0, 0, 1 });
    button->layer()->setShadowOpacity(0.6f);
    button->layer()->setShadowRadius(6);
    auto disc = makeObject<Fill>(NSMakeRect(0, 0, 80, 80), CGColor { 0.2, 0.4, 1, 1 });
    disc->setWantsLayer(true);
    disc->layer()->setCornerRadius(40);
    button->addSubview(disc);
    root->addSubview(button);
    auto rep = render();
    ASSERT_TRUE(rep);
    double belowEdge = brightness(rep->colorAt(100, 143));
    double squareCorner = brightness(rep->colorAt(62, 62));
    double farAway = brightness(rep->colorAt(10, 10));
    EXPECT_LT(belowEdge, farAway - 0.05) << "the disc casts a shadow";
    EXPECT_GT(squareCorner, belowEdge + 0.03) << "the shadow is round, not the view's square";
    EXPECT_NEAR(farAway, 1.0, 0.01);
}

TEST_F(LayerEffectsRenderTest, VisualEffectViewsBlurWhatLiesBehind)
{
    auto root = page();
    // Black on the left half, white on the right; the effect view covers the edge.
    root->addSubview(makeObject<Fill>(NSMakeRect(0, 0, 200, 200), CGColor { 0, 0, 0, 1 }, 0.5));
    auto effect = makeObject<NSVisualEffectView>(NSMakeRect(40, 40, 120, 120));
    effect->setMaterial(NSVisualEffectMaterial::hudWindow);
    effect->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
    root->addSubview(effect);
    auto rep = render();
    ASSERT_TRUE(rep);
    // Without a blur both sides would be flat up to the edge at x 100.
    double deepLeft = brightness(rep->colorAt(50, 100)), nearLeft = brightness(rep->colorAt(96, 100));
    double nearRight = brightness(rep->colorAt(104, 100)), deepRight = brightness(rep->colorAt(150, 100));
    EXPECT_GT(nearLeft, deepLeft + 0.01);
    EXPECT_LT(nearRight, deepRight - 0.01);
    // Outside the view the page stays sharp.
    EXPECT_LT(brightness(rep->colorAt(96, 20)), 0.05);
    EXPECT_GT(brightness(rep->colorAt(104, 20)), 0.95);
}

// The blur of an unchanged backdrop is reused; a changed backdrop is blurred anew.
TEST_F(LayerEffectsRenderTest, VisualEffectViewsFollowAChangedBackdrop)
{
    auto root = page();
    auto left = makeObject<Fill>(NSMakeRect(0, 0, 200, 200), CGColor { 0, 0, 0, 1 }, 0.5);
    root->addSubview(left);
    auto effect = makeObject<NSVisualEffectView>(NSMakeRect(40, 40, 120, 120));
    effect->setMaterial(NSVisualEffectMaterial::light);
    effect->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
    root->addSubview(effect);
    auto first = render(), again = render();
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->pixels(), again->pixels());
    // Half black, half white behind: black no more, and the effect view lightens at once (through its tint).
    left->setHidden(true);
    auto changed = render();
    ASSERT_TRUE(changed);
    EXPECT_GT(brightness(changed->colorAt(60, 100)), brightness(first->colorAt(60, 100)) + 0.1);
    left->setHidden(false);
    EXPECT_EQ(render()->pixels(), first->pixels());
}

// A colour clamp with equal colour bounds tints what the view and its subviews draw, keeping its opacity; what
// lies outside the view, and what it leaves transparent, stays as it was.
TEST_F(LayerEffectsRenderTest, ContentFiltersTintTheViewAndItsSubviews)
{
    auto root = page();
    root->addSubview(makeObject<Fill>(NSMakeRect(0, 0, 200, 20), CGColor { 1, 0, 0, 1 }));
    auto tinted = makeObject<Fill>(NSMakeRect(20, 40, 100, 100), CGColor { 1, 0, 0, 1 }, 0.5);
    tinted->addSubview(makeObject<Fill>(NSMakeRect(60, 0, 20, 100), CGColor { 0, 0.5, 1, 0.5 }));
    auto filter = CIFilter::filterWithName("CIColorClamp");
    ASSERT_TRUE(filter);
    filter->setDefaults();
    filter->setValueForKey(CIVector::vectorWithXYZW(0, 0.5, 0, 0), "inputMinComponents");
    filter->setValueForKey(CIVector::vectorWithXYZW(0, 0.5, 0, 1), "inputMaxComponents");
    tinted->setContentFilters({ filter });
    root->addSubview(tinted);
    auto rep = render();
    ASSERT_TRUE(rep);
    auto near = [](const CGColor& actual, const CGColor& expected) {
        return std::abs(actual.red - expected.red) < 0.02 && std::abs(actual.green - expected.green) < 0.02
            && std::abs(actual.blue - expected.blue) < 0.02 && std::abs(actual.alpha - expected.alpha) < 0.02;
    };
    EXPECT_TRUE(near(rep->colorAt(40, 80), { 0, 0.5, 0, 1 })); // the view's red
    // The half-transparent subview over white: tinted at half opacity, then over the page.
    EXPECT_TRUE(near(rep->colorAt(90, 80), { 0.5, 0.75, 0.5, 1 }));
    EXPECT_TRUE(near(rep->colorAt(110, 80), { 1, 1, 1, 1 })); // left transparent: the page
    EXPECT_TRUE(near(rep->colorAt(40, 10), { 1, 0, 0, 1 })); // outside the view
    EXPECT_FALSE(CIFilter::filterWithName("CIUnknownFilter"));
    // Inputs the filter does not have are ignored.
    filter->setValueForKey(CIVector::vectorWithXYZW(1, 1, 1, 1), "inputRadius");
    EXPECT_FALSE(filter->valueForKey("inputRadius"));
}

} // namespace
