/*
 * Checks a label that slides its text back and forth while the pointer is over it and the text is
 * too wide for the frame. The fixture puts a key window on a fresh shared application; tests add
 * labels to it, steer the pointer with UIDriver and advance the fixture's clock by hand. The
 * outcome is read from the label's text layer: its frame width and the animations stored under
 * "scroll" and "reverseScroll". Labels must be laid out in the window before the pointer moves to
 * them.
 */
#include "CABasicAnimation.h"
#include "CATextLayer.h"
#include "NSApplication.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "QZScrollLabel.h"
#include "UIDriver.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class QZScrollLabelTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        m_window = makeObject<NSWindow>(NSRect { { 0, 0 }, { 400, 100 } }, NSWindowStyleMaskTitled);
        m_window->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        m_window = nullptr;
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }

    // A text of about the width, in the label's font.
    static std::string textOfWidth(CGFloat width)
    {
        // The string is measured with one more letter before that letter is kept, so the result
        // does not exceed the width and one further "m" would. A width below a single "m" gives an
        // empty string.
        std::string text;
        NSStringAttributes attributes { .font = NSFont::systemFontOfSize(13) };
        while (NSStringSizeWithAttributes(text + "m", attributes).width <= width)
            text += "m";
        return text;
    }

    // The window is laid out before the label is returned, so tests can read the text layer's
    // frame and aim the pointer straight away.
    std::shared_ptr<QZScrollLabel> addLabel(CGFloat width, const std::string& text)
    {
        auto label = makeObject<QZScrollLabel>(NSRect { { 10, 40 }, { width, 20 } });
        label->setStringValue(text);
        m_window->contentView()->addSubview(label);
        m_window->layoutIfNeeded();
        return label;
    }

    std::shared_ptr<NSWindow> m_window;
};

TEST_F(QZScrollLabelTest, NewLabel)
{
    QZScrollLabel label;
    EXPECT_TRUE(label.isScrollEnable());
    EXPECT_EQ(label.speed(), 40u);
    EXPECT_EQ(label.stringValue(), std::nullopt);
    EXPECT_EQ(label.lineBreakMode(), NSLineBreakMode::byTruncatingMiddle);
    EXPECT_TRUE(label.layer()->masksToBounds());
    EXPECT_EQ(label.textLayer()->superlayer(), label.layer());
    EXPECT_DOUBLE_EQ(label.textLayer()->fontSize(), 13);
    // The speed divides the sliding distance to give the duration, so zero is refused and the
    // former 40 stays.
    label.setSpeed(0);
    EXPECT_EQ(label.speed(), 40u);
    // A wrapping mode is ignored and the current mode stays, while a truncating mode is taken over
    // and passed on to the text layer.
    label.setLineBreakMode(NSLineBreakMode::byWordWrapping);
    EXPECT_EQ(label.lineBreakMode(), NSLineBreakMode::byTruncatingMiddle);
    label.setLineBreakMode(NSLineBreakMode::byTruncatingHead);
    EXPECT_EQ(label.textLayer()->truncationMode(), kCATruncationStart);
    EXPECT_EQ(label.lineBreakMode(), NSLineBreakMode::byTruncatingHead);
}

TEST_F(QZScrollLabelTest, HoverRunsTheCycleForwardPauseBackPause)
{
    std::string text = textOfWidth(300);
    auto label = addLabel(200, text);
    auto layer = label->textLayer();
    // The box is far too large to wrap the text, and the width is rounded up to a whole point as
    // the label is expected to do.
    CGFloat textWidth = std::ceil(
        NSStringBoundingRectWithSize(text, { 1e9, 1e9 }, 3, { .font = NSFont::systemFontOfSize(13) }).size.width);
    EXPECT_EQ(layer->frame().size.width, 200); // at rest: the label's width

    UIDriver driver(m_window);
    driver.movePointerTo(*label);
    EXPECT_EQ(layer->frame().size.width, textWidth);
    auto forward = std::dynamic_pointer_cast<CABasicAnimation>(layer->animationForKey("scroll"));
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->keyPath(), "transform.translation.x");
    // A text 300 wide in this 200 wide label has 100 points to travel, which takes 2.5 seconds at
    // speed 40 and ends at a translation of -100.
    EXPECT_DOUBLE_EQ(forward->duration(), (textWidth - 200) / 40.0);
    EXPECT_DOUBLE_EQ(forward->toValue()->toDouble().value_or(0), 200 - textWidth);

    double slide = forward->duration();
    clock().advance(slide);
    // The end of the slide starts nothing by itself; the way back begins after a pause of half a
    // second.
    EXPECT_FALSE(layer->animationForKey("reverseScroll"));
    clock().advance(0.5);
    auto back = std::dynamic_pointer_cast<CABasicAnimation>(layer->animationForKey("reverseScroll"));
    ASSERT_TRUE(back);
    // The fallback is 1, so a missing end value fails the check instead of passing for the
    // expected 0.
    EXPECT_DOUBLE_EQ(back->toValue()->toDouble().value_or(1), 0);
    clock().advance(slide);
    EXPECT_TRUE(layer->animationKeys().empty());
    clock().advance(0.5);
    EXPECT_TRUE(layer->animationForKey("scroll"));

    // Leaving returns the layer to rest; a pending restart is dropped.
    clock().advance(slide);
    driver.movePointer({ 390, 5 });
    EXPECT_EQ(layer->frame().size.width, 200);
    // With a slide of about 2.5 seconds, a cycle still alive would be in the middle of another
    // slide after five seconds, so an empty list shows that it has stopped.
    clock().advance(5);
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(QZScrollLabelTest, NoScrollingWhenTheTextFitsOrScrollingIsOff)
{
    std::string text = textOfWidth(150);
    auto fits = addLabel(400, text);
    // The frame starts far too narrow and sizeToFit makes it just fit. Rounding the width up
    // matters here: a fraction lost would leave the text wider than the label and set it
    // scrolling.
    auto exact = makeObject<QZScrollLabel>(NSRect { { 0, 0 }, { 10, 20 } });
    exact->setStringValue(text);
    NSSize size = exact->sizeToFit();
    EXPECT_EQ(exact->frame().size, size);
    EXPECT_EQ(size.width, std::ceil(size.width));
    m_window->contentView()->addSubview(exact);
    auto disabled = addLabel(100, textOfWidth(300));
    disabled->setIsScrollEnable(false);
    m_window->layoutIfNeeded();

    UIDriver driver(m_window);
    for (auto* label : { fits.get(), exact.get(), disabled.get() }) {
        driver.movePointerTo(*label);
        EXPECT_TRUE(label->textLayer()->animationKeys().empty());
    }
}

TEST_F(QZScrollLabelTest, ClearingTheTextStopsEverything)
{
    auto label = addLabel(100, textOfWidth(300));
    UIDriver driver(m_window);
    driver.movePointerTo(*label);
    ASSERT_FALSE(label->textLayer()->animationKeys().empty());
    // The text is cleared while the pointer is still over the label, so the animation has to end
    // without a leave event. Clearing reads back as an empty string, unlike the missing value of a
    // new label.
    label->setStringValue(std::nullopt);
    EXPECT_EQ(label->stringValue(), "");
    EXPECT_TRUE(label->textLayer()->animationKeys().empty());
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, (NSSize { 0, 0 }));
}

TEST_F(QZScrollLabelTest, ClickCallsTheHandler)
{
    auto label = addLabel(200, "Click me");
    QZScrollLabel* clicked = nullptr;
    label->setClickHandler([&](QZScrollLabel& which) { clicked = &which; });
    UIDriver driver(m_window);
    driver.click(*label);
    EXPECT_EQ(clicked, label.get());
}

} // namespace
