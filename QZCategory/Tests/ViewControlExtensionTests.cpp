/*
 * Exercises helper functions for controls, views, images and screens through their effects: clicks
 * sent through a real test window, layer properties, pixels read from rendered images, and screen
 * geometry. Click handlers are stored on the control, which acts as its own target, so the tests
 * check both the wiring and the closure. Image filling finishes asynchronously and needs the
 * background work awaited before the clock is run. The screen list is shared state, so the test
 * that replaces it also resets it.
 */
#include "InterfaceTestSupport.h"
#include "NSButton+Extensions.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView+Extensions.h"
#include "NSMenu.h"
#include "NSScreen+Extensions.h"
#include "NSTextField.h"
#include "NSTrackingArea.h"
#include "NSView+Extensions.h"
#include "NSViewController.h"
#include "NSWindowController.h"
#include "ScreenMacro.h"
#include "TextLayout.h"

#include "CALayer.h"
#include "DispatchQueue.h"
#include "NSBezierPath.h"
#include "NSBitmapImageRep.h"

#include <gtest/gtest.h>

namespace {

class ViewControlExtensions : public InterfaceTest { };

TEST_F(ViewControlExtensions, ClickedHandlerRunsOnAClickThroughTheWindow)
{
    auto window = makeWindow();
    int clicks = 0;
    auto button = NSButtonWithTitle("Save", [&](NSControl&) { ++clicks; });
    button->setFrame(CGRectMake(20, 20, 80, 24));
    window->contentView()->addSubview(button);
    EXPECT_FALSE(button->isBordered());
    // The button is its own target: a click sends controlClicked to the button, which runs the
    // stored closure.
    EXPECT_EQ(button->target(), button);
    EXPECT_EQ(button->action(), "controlClicked");

    UIDriver driver(window);
    EXPECT_TRUE(driver.click(*button));
    EXPECT_EQ(clicks, 1);
    // The stored closure is the same code a click runs.
    clickedHandler (*button)(*button);
    // The first call fetches the closure and the second runs it with the button as sender, so the
    // count rises without a mouse event.
    EXPECT_EQ(clicks, 2);

    // None leaves the button targeting itself; a click then does nothing.
    setClickedHandler(*button, nullptr);
    EXPECT_FALSE(clickedHandler(*button));
    EXPECT_EQ(button->target(), button);
    EXPECT_EQ(button->action(), "controlClicked");
    // The click still lands on the button, hence true, but the count stays at 2.
    EXPECT_TRUE(driver.click(*button));
    EXPECT_EQ(clicks, 2);

    // Only controls answer the action name.
    auto plain = makeObject<NSView>();
    EXPECT_FALSE(plain->respondsToSelector("controlClicked"));
}

TEST_F(ViewControlExtensions, IgnoringMouseEventsLetsClicksFallThrough)
{
    auto window = makeWindow();
    auto log = makeObject<ActionLog>();
    auto behind = NSButton::buttonWithTitle("Behind", log, "clicked:");
    behind->setFrame(CGRectMake(10, 10, 200, 100));
    // Has the same rectangle as the button behind it and is added later, so it lies on top and
    // takes the clicks at first.
    auto front = makeObject<NSControl>(CGRectMake(10, 10, 200, 100));
    auto inner = makeObject<NSView>(CGRectMake(0, 0, 50, 50));
    front->addSubview(inner);
    window->contentView()->addSubview(behind);
    window->contentView()->addSubview(front);

    UIDriver driver(window);
    EXPECT_TRUE(driver.reaches(*front));
    EXPECT_FALSE(ignoresMouseEvents(*front));
    setIgnoresMouseEvents(*front, true);
    EXPECT_FALSE(driver.reaches(*front));
    // The setting covers the whole subtree: the inner view has no flag of its own, yet clicks pass
    // it by as well.
    EXPECT_FALSE(driver.reaches(*inner));
    EXPECT_TRUE(driver.click(*behind));
    EXPECT_EQ(log->senders.size(), 1u);
    setIgnoresMouseEvents(*front, false);
    EXPECT_TRUE(driver.reaches(*inner));
}

TEST_F(ViewControlExtensions, FitSizesToTheTextWithinTheWidth)
{
    auto label = NSTextField::labelWithString("A label for fitting");
    label->setFrame(CGRectMake(7, 9, 1, 1));
    // The height is left unbounded so that only the width of 400 constrains the text.
    CGSize expected = label->sizeThatFits({ 400, std::numeric_limits<CGFloat>::max() });
    // Comparing addresses shows that the same label comes back, which lets calls be chained. The
    // origin 7, 9 must survive the resize.
    EXPECT_EQ(&fit(*label, 400), label.get());
    EXPECT_EQ(label->frame(), (CGRect { { 7, 9 }, expected }));
    // The measured text plus the label's insets.
    CGFloat text = TextLayout("A label for fitting", { .font = label->font() }).size().width;
    EXPECT_GE(label->frame().size.width, text);
    EXPECT_LE(label->frame().size.width, text + 8);
}

TEST_F(ViewControlExtensions, ButtonConstructors)
{
    auto image = makeObject<NSImage>(CGSize { 16, 16 });
    auto font = NSFont::systemFontOfSize(15);
    auto tint = NSColor::redColor();
    // A missing title becomes an empty string, and a null handler still leaves the button
    // targeting itself.
    auto withImage = NSButtonWithImage(image, NSCellImagePosition::imageLeft, std::nullopt, tint, font, nullptr);
    EXPECT_EQ(withImage->title(), "");
    EXPECT_EQ(withImage->image(), image);
    EXPECT_EQ(withImage->imageScaling(), NSImageScaling::proportionallyUpOrDown);
    EXPECT_EQ(withImage->imagePosition(), NSCellImagePosition::imageLeft);
    EXPECT_EQ(withImage->contentTintColor(), tint);
    EXPECT_EQ(withImage->font(), font);
    EXPECT_EQ(withImage->target(), withImage);

    auto titled = NSButtonWithTitle("Go", font, tint, nullptr);
    EXPECT_EQ(titled->title(), "Go");
    EXPECT_FALSE(titled->isBordered());
    auto both = NSButtonWithTitleAndImage("Open", image, nullptr);
    EXPECT_EQ(both->image(), image);
    EXPECT_EQ(both->action(), "controlClicked");
}

TEST_F(ViewControlExtensions, LayerBackedLooksAndHousekeeping)
{
    auto view = makeObject<NSView>(CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(backgroundColor(*view), nullptr);
    setBackgroundColor(*view, NSColor::redColor());
    ASSERT_TRUE(view->layer());
    EXPECT_EQ(view->layer()->backgroundColor(), NSColor::redColor()->CGColorValue());
    // A null colour turns layer backing off again instead of leaving a clear layer, so the border
    // step below has to bring the layer back.
    setBackgroundColor(*view, nullptr);
    EXPECT_FALSE(view->wantsLayer());
    EXPECT_EQ(backgroundColor(*view), nullptr);

    setBorder(*view, NSColor::blueColor(), 2, 6);
    EXPECT_EQ(view->layer()->borderWidth(), 2);
    EXPECT_TRUE(view->layer()->masksToBounds());
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    // The mask limits the rounding to one corner; the radius alone would apply to all four.
    setCornerRadius(*view, 4, kCALayerMinXMinYCorner);
    EXPECT_EQ(view->layer()->maskedCorners(), kCALayerMinXMinYCorner);

    // The colour is kept as its value at creation.
    auto colored = viewWithColor<QZFlipView>(NSColor::greenColor());
    EXPECT_TRUE(colored->isFlipped());
    EXPECT_EQ(colored->layer()->backgroundColor(), NSColor::greenColor()->CGColorValue());

    std::shared_ptr<NSView> a = makeObject<NSView>(), b = makeObject<NSButton>(), c = makeObject<NSView>();
    addSubviews(*view, { a, b, c });
    EXPECT_EQ(view->subviews().back(), c);
    // A null predicate matches nothing, so all three views stay.
    removeSubviews(*view, nullptr);
    EXPECT_EQ(view->subviews().size(), 3u);
    // The predicate picks the views to remove. Only b is a control, so a and c remain in their
    // order.
    removeSubviews(*view, &NSObject::isKindOf<NSControl>);
    EXPECT_EQ(view->subviews(), (std::vector<std::shared_ptr<NSView>> { a, c }));
    removeSubviews(*view, &NSObject::isKindOf<NSView>);
    EXPECT_TRUE(view->subviews().empty());
    addSubviews(*view, { a, b });
    removeAllSubviews(*view);
    EXPECT_TRUE(view->subviews().empty());

    auto area = addMouseTracking(*view);
    EXPECT_EQ(area->rect(), view->bounds());
    EXPECT_EQ(area->options(), 129u);
    EXPECT_EQ(area->owner(), view);
    // Adds a second area with a rectangle of its own, so the removal below has more than one to
    // clear.
    addMouseTrackingArea(*view, CGRectMake(0, 0, 5, 5), nullptr);
    removeAllTrackingAreas(*view);
    EXPECT_TRUE(view->trackingAreas().empty());
}

TEST_F(ViewControlExtensions, SnapshotControllersAndScreen)
{
    auto view = viewWithColor(NSColor::redColor());
    view->setFrame(CGRectMake(0, 0, 20, 10));
    auto image = thumbImage(*view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize { 20, 10 }));
    auto rep = image->representations().at(0);
    // Samples the centre in pixels, not points, since the bitmap may be denser than the 20 × 10
    // view.
    auto pixel = rep->colorAt(rep->pixelsWide() / 2, rep->pixelsHigh() / 2);
    EXPECT_NEAR(pixel.red, 1, 0.01);
    EXPECT_NEAR(pixel.alpha, 1, 0.01);
    // A view created without a frame has no area to draw, which gives null and not an empty image.
    EXPECT_EQ(thumbImage(*makeObject<NSView>()), nullptr);

    // A detached view has no controller, window or screen to find, and all three lookups answer
    // null.
    EXPECT_EQ(vc(*view), nullptr);
    EXPECT_EQ(wc(*view), nullptr);
    EXPECT_EQ(screen(*view), nullptr);
    auto window = makeWindow();
    auto controller = makeObject<NSViewController>();
    controller->setView(makeObject<QZFlipView>(CGRectMake(0, 0, 300, 200)));
    window->setContentViewController(controller);
    auto windowController = makeObject<NSWindowController>(window);
    windowController->window();
    // The view goes in below the controller's own view, so the lookup has to climb from it to
    // reach the controller.
    controller->view()->addSubview(view);
    EXPECT_EQ(vc(*view), controller);
    EXPECT_EQ(wc(*view), windowController);
    EXPECT_EQ(screen(*view), NSScreen::mainScreen());
}

TEST_F(ViewControlExtensions, AspectFillCropsTheMiddleLater)
{
    // Left half red, right half blue, 200 × 100; the view is square: the middle square is kept.
    auto source = NSImage::imageWithSize({ 200, 100 }, false, [](const NSRect&) {
        NSColor::redColor()->setFill();
        NSBezierPath::fillRect(CGRectMake(0, 0, 100, 100));
        NSColor::blueColor()->setFill();
        NSBezierPath::fillRect(CGRectMake(100, 0, 100, 100));
        return true;
    });
    auto imageView = NSImageView::imageViewWithImage(source);
    imageView->setFrame(CGRectMake(0, 0, 100, 100));
    aspectFill(*imageView);
    // The call returns before the work is done, and the old image stays in place until then.
    EXPECT_EQ(imageView->image(), source);
    // The order matters: background work must finish first, because the clock can only run what
    // has already been queued. The other way round, it could go idle before the result arrives.
    DispatchQueue::waitForBackgroundWorkForTesting();
    clock().runUntilIdle();
    auto filled = imageView->image();
    // Stops here if the image was not replaced, as the samples below would otherwise read the
    // source.
    ASSERT_NE(filled, source);
    EXPECT_EQ(filled->size(), (CGSize { 100, 100 }));
    auto rep = filled->representations().at(0);
    // The kept square spans source x 50 to 150, so samples at a quarter and three quarters fall at
    // 75, in the red, and 125, in the blue.
    auto left = rep->colorAt(rep->pixelsWide() / 4, rep->pixelsHigh() / 2);
    auto right = rep->colorAt(rep->pixelsWide() * 3 / 4, rep->pixelsHigh() / 2);
    EXPECT_NEAR(left.red, 1, 0.01);
    EXPECT_NEAR(right.blue, 1, 0.01);

    // Nothing to do: no image, an empty frame.
    auto empty = makeObject<NSImageView>(CGRectMake(0, 0, 10, 10));
    aspectFill(*empty);
    auto flat = NSImageView::imageViewWithImage(source);
    flat->setFrame(CGRectMake(0, 0, 0, 10));
    aspectFill(*flat);
    // Waits as in the successful case, so that a replacement made by mistake would have time to
    // show up.
    DispatchQueue::waitForBackgroundWorkForTesting();
    clock().runUntilIdle();
    EXPECT_EQ(empty->image(), nullptr);
    EXPECT_EQ(flat->image(), source);
}

TEST_F(ViewControlExtensions, ScreensAndMenuBar)
{
    auto external
        = makeObject<NSScreen>(NSScreen::Description { .frame = CGRectMake(1440, 0, 1920, 1080), .displayID = 7 });
    auto builtin = makeObject<NSScreen>(
        NSScreen::Description { .frame = CGRectMake(0, 0, 1440, 900), .displayID = 3, .builtin = true });
    // The order of the list decides which screen is main: the external one comes first and wins,
    // although the built-in one sits at the origin.
    NSScreen::setScreens({ external, builtin });
    EXPECT_TRUE(isMain(*external));
    EXPECT_FALSE(isMain(*builtin));
    EXPECT_EQ(displayID(*builtin), 3u);
    EXPECT_FALSE(isBuiltin(*external));
    EXPECT_EQ(builtinScreen(), builtin);
    // Worked from the frame: 1440 + 1920 / 2 = 2400 and 1080 / 2 = 540, with the right edge at
    // 1440 + 1920 = 3360.
    EXPECT_EQ(ScreenFrame::center(*external), CGPointMake(2400, 540));
    EXPECT_EQ(ScreenFrame::maxX(*external), 3360);
    EXPECT_EQ(ScreenFrame::centerY(*builtin), 450);
    NSScreen::setScreens({ external });
    EXPECT_EQ(builtinScreen(), nullptr);
    NSScreen::setScreens({});
    // With no screens the width falls back to 0.
    EXPECT_EQ(kScreenWidth(), 0);
    NSScreen::resetScreens();

    // The height is 0 until the application has a main menu, even an empty one.
    EXPECT_EQ(kStatusBarHeight(), 0);
    NSApp()->setMainMenu(makeObject<NSMenu>());
    EXPECT_GT(kStatusBarHeight(), 0);
}

}
