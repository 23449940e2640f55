/*
 * Shows HUD panels over a simulated 400 by 300 window and checks the resulting window chain, view
 * frames, colours and completion counts. The fixture copies the icon artwork into a temporary
 * application bundle and makes it the main bundle, so that icon lookups find images. Delays are
 * driven by advancing the fixture's clock instead of waiting. The static helpers reach into a
 * panel through its subviews, so they depend on the hud view being the content view's first
 * subview. Configuration, system appearance and main bundle are process-wide, which is why
 * TearDown puts them back.
 */
#include "CIFilter.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSProgressIndicator.h"
#include "NSTextField.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "QZHud.h"
#include "QZHudContentView.h"
#include "QZHudProgressView.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

// Reads in binary mode so that the PNG bytes are copied unchanged. A path that cannot be opened
// gives an empty string, not an error, so wrong artwork would show up later as a failing icon
// check.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class QZHudTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so everything set here is undone
        // while it is still in place.
        PlatformTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        // The TestBundle object ends with SetUp, but icons are loaded later, during the test. The
        // files therefore have to outlive it, in the folder that m_directory holds for the whole
        // test.
        TestBundle bundle(m_directory.path() + "/App.app");
        // Both icons are needed in both colours, since the panel's style decides which artwork is
        // used.
        for (const char* name :
            { "success_white@2x.png", "success_black@2x.png", "error_white@2x.png", "error_black@2x.png" })
            bundle.writeResource(
                std::string("QZHud.bundle/") + name, readFile(std::string(QZ_RESOURCES_DIR) + "/QZHud.bundle/" + name));
        NSBundle::setMainBundlePathForTesting(bundle.path());
        // Tests rely on these numbers: the frame's centre is (300, 250), and drags are measured
        // from the origin (100, 100).
        m_window = makeObject<NSWindow>(
            NSRect { { 100, 100 }, { 400, 300 } }, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
        // Being key matters to the test that passes no window and expects the panel over this one.
        m_window->makeKeyAndOrderFront();
    }

    void TearDown() override
    {
        // The configuration is static, so a style, font or movable flag left here would reach the
        // panels of the next test.
        QZHud::setConfig({});
        NSAppearance::setSystemAppearance(nullptr);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        m_window = nullptr;
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }

    // Throws if the content view has no subviews, and gives null if the first one is of another
    // type.
    static std::shared_ptr<QZHudContentView> hudView(QZHud& hud)
    {
        return std::dynamic_pointer_cast<QZHudContentView>(hud.contentView()->subviews().at(0));
    }
    // Finds the label by type, so the first text field among the subviews wins; null when there is
    // none.
    static std::shared_ptr<NSTextField> label(QZHud& hud)
    {
        for (auto& view : hudView(hud)->subviews())
            if (auto field = std::dynamic_pointer_cast<NSTextField>(view))
                return field;
        return nullptr;
    }
    // The hud view's subview after the effect view and before the label, if any.
    static std::shared_ptr<NSView> customView(QZHud& hud)
    {
        // Excludes by identity and not by type, so the result may be an icon, a spinner or a
        // progress view. Callers cast it to the kind they expect, and null means the panel shows
        // text alone.
        for (auto& view : hudView(hud)->subviews())
            if (view != std::static_pointer_cast<NSView>(hudView(hud)->visualEffectView()) && view != label(hud))
                return view;
        return nullptr;
    }
    // Whether the icon's mark is drawn light (white artwork) or dark.
    static bool iconIsWhite(const NSImageView& view)
    {
        auto& reps = view.image()->representations();
        EXPECT_FALSE(reps.empty());
        // EXPECT_FALSE records the failure but lets the code run on, so this return is what keeps
        // front() from being called on an empty list.
        if (reps.empty())
            return false;
        auto rep = reps.front();
        // A point on the ring at the left edge, middle height.
        CGColor color = rep->colorAt(int(rep->pixelsWide() * 0.06), rep->pixelsHigh() / 2);
        // Proves that the sample hit the ring. On a transparent pixel the red value would say
        // nothing about the artwork.
        EXPECT_GT(color.alpha, 0.5);
        // One channel is enough, because the artwork is either white or black.
        return color.red > 0.5;
    }

    TemporaryDirectory m_directory;
    std::shared_ptr<NSWindow> m_window;
};

// Raw values just outside the range 0 to 2 give no style, not a default one.
TEST_F(QZHudTest, StyleRawValues)
{
    EXPECT_EQ(fromRaw<QZHudStyle>(0), QZHudStyle::followSystem);
    EXPECT_EQ(fromRaw<QZHudStyle>(2), QZHudStyle::light);
    EXPECT_EQ(fromRaw<QZHudStyle>(3), std::nullopt);
    EXPECT_EQ(fromRaw<QZHudStyle>(-1), std::nullopt);
}

// Checks the chain of parents: the target holds a blocker of the same frame, and the blocker holds
// the panel. Hiding has to take both away.
TEST_F(QZHudTest, ShownPanelSitsOnABlockerOverTheTargetAndHidesAfterItsDelay)
{
    int calls = 0;
    auto hud = QZHud::showSuccess("Saved", m_window, 2, [&] { ++calls; });
    auto blocker = hud->parentWindow();
    // The lines below dereference the blocker, so the test must stop here if it is missing.
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->parentWindow(), m_window);
    EXPECT_EQ(blocker->frame(), m_window->frame());
    EXPECT_EQ(blocker->level(), 101);
    EXPECT_FALSE(blocker->isMovable());
    EXPECT_TRUE(hud->isVisible());
    EXPECT_FALSE(hud->canBecomeKeyWindow());
    EXPECT_FALSE(hud->canBecomeMainWindow());

    // Centred on the target.
    NSRect frame = hud->frame(), target = m_window->frame();
    EXPECT_DOUBLE_EQ(CGRectGetMidX(frame), CGRectGetMidX(target));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(frame), CGRectGetMidY(target));

    // The two steps bracket the delay of 2: nothing has happened at 1.9, and at 2.1 the panel is
    // gone and the handler has run once.
    clock().advance(1.9);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hud->parentWindow());
    clock().advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hud->parentWindow());
    EXPECT_FALSE(hud->isVisible());
    // The blocker must leave the target too, or it would go on covering the window.
    EXPECT_TRUE(m_window->childWindows().empty());
}

// Zero, negative and absent delays differ: zero hides on the next run of the clock's pending work,
// while the other two leave the panel up until someone hides it.
TEST_F(QZHudTest, DelaysZeroNegativeAndNone)
{
    auto zero = QZHud::showText("zero", m_window, 0);
    auto negative = QZHud::showText("negative", m_window, -1);
    auto none = QZHud::showText("none", m_window, std::nullopt);
    // Even a zero delay does not hide within the call, so the caller gets back a panel that is
    // still attached.
    EXPECT_TRUE(zero->parentWindow());
    clock().runUntilIdle();
    EXPECT_FALSE(zero->parentWindow());
    clock().advance(1000);
    EXPECT_TRUE(negative->parentWindow());
    EXPECT_TRUE(none->parentWindow());
    // The static and the instance form both hide at once when no positive delay is involved.
    QZHud::hideHUD(negative);
    none->hide(std::nullopt);
    EXPECT_FALSE(negative->parentWindow());
    EXPECT_FALSE(none->parentWindow());
}

TEST_F(QZHudTest, StackedPanelsAndHidingEveryPanelOfAWindowAndItsChildren)
{
    auto first = QZHud::showText("first", m_window, 1);
    auto second = QZHud::showText("second", m_window, 3);
    auto child = makeObject<NSWindow>(NSRect { { 150, 150 }, { 100, 100 } }, NSWindowStyleMaskTitled);
    m_window->addChildWindow(child);
    auto overChild = QZHud::showText("child", child, std::nullopt);
    // Counts the two blockers and the plain child window. The blocker of the third panel belongs
    // to the child, so it is not among them.
    EXPECT_EQ(m_window->childWindows().size(), 3u);
    // Compares midpoints, not origins, because panels with different texts may differ in width.
    EXPECT_EQ(first->frame().origin.x + first->frame().size.width / 2,
        second->frame().origin.x + second->frame().size.width / 2);

    // 1.5 lies between the delays 1 and 3, so just the first panel goes; each panel keeps its own
    // timer.
    clock().advance(1.5);
    EXPECT_FALSE(first->parentWindow());
    EXPECT_TRUE(second->parentWindow());

    // Reaches the child window as well: its panel has no delay and could not have gone by itself.
    QZHud::hideHUDForWindow(m_window);
    EXPECT_FALSE(second->parentWindow());
    EXPECT_FALSE(overChild->parentWindow());
    EXPECT_TRUE(child->childWindows().empty());
    EXPECT_EQ(m_window->childWindows().size(), 1u); // the plain child window stays
}

TEST_F(QZHudTest, NoWindowGiven_UsesTheKeyWindow_AndWithoutAnyWindowStillCompletes)
{
    auto hud = QZHud::showText("to the key window", nullptr, std::nullopt);
    EXPECT_EQ(hud->parentWindow()->parentWindow(), m_window);

    // Takes away the fallback that the first half used. The assertion guards this precondition,
    // since with a key window left the next panel would simply be shown there.
    m_window->orderOut();
    m_window->resignKeyWindow();
    ASSERT_FALSE(NSApplication::sharedApplication()->keyWindow());
    int calls = 0;
    auto lost = QZHud::showError("nowhere", nullptr, 1, [&] { ++calls; });
    EXPECT_FALSE(lost->parentWindow());
    EXPECT_FALSE(lost->isVisible());
    clock().advance(1);
    // Mended: the caller's completion runs when the message would have gone.
    EXPECT_EQ(calls, 1);
    QZHud::hideHUDForWindow(nullptr); // no window at all: nothing happens
}

TEST_F(QZHudTest, CompletionRunsOnceWhenThePanelIsHiddenTwice)
{
    int calls = 0;
    auto hud = QZHud::showText("twice", m_window, 1, [&] { ++calls; });
    // Hiding early uses up the handler, so the timer that is still due at 1 finds nothing left to
    // call.
    QZHud::hideHUD(hud);
    EXPECT_EQ(calls, 1);
    clock().advance(1);
    EXPECT_EQ(calls, 1);
    // A new handler given to hide runs (once) even on a hidden panel.
    hud->hide(-1, [&] { calls += 10; });
    // 1 + 10 = 11: the new handler ran, and the first one did not run again.
    EXPECT_EQ(calls, 11);
}

// Pins the panel's geometry: margins of 20, an icon of 40 by 40, text no wider than 260, and a
// panel that is never taller than it is wide.
TEST_F(QZHudTest, Layout)
{
    struct Case {
        const char* name;
        std::function<QZHudRef(const NSWindowRef&)> show;
        bool hasCustomView;
    };
    const Case cases[] = {
        { "icon without text", [](auto& w) { return QZHud::showSuccess("", w, std::nullopt); }, true },
        { "short text", [](auto& w) { return QZHud::showText("OK", w, std::nullopt); }, false },
        { "long text",
            [](auto& w) {
                // The run of 400 letters has no space to break at, so it tests that the width
                // limit holds even inside a word.
                return QZHud::showText(
                    std::string(400, 'x') + " wrapped over several lines of the panel", w, std::nullopt);
            },
            false },
        { "icon and text", [](auto& w) { return QZHud::showError("Could not save the file", w, std::nullopt); }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hud = c.show(m_window);
        auto view = hudView(*hud);
        auto text = label(*hud);
        NSSize panel = hud->frame().size;
        EXPECT_EQ(view->frame(), (NSRect { { 0, 0 }, panel }));
        EXPECT_GE(panel.width, panel.height);
        NSSize textSize = text->frame().size;
        EXPECT_LE(textSize.width, 260);
        auto custom = customView(*hud);
        ASSERT_EQ(bool(custom), c.hasCustomView);
        if (custom) {
            EXPECT_EQ(custom->frame().size, (NSSize { 40, 40 }));
            EXPECT_DOUBLE_EQ(custom->frame().origin.y, 20);
            EXPECT_DOUBLE_EQ(custom->frame().origin.x, (panel.width - 40) / 2);
            // Icon and text stack as 20 margin + 40 icon + 20 gap, so the text starts at 80;
            // another 20 below it makes the height the text's height plus 100. Without text just
            // 20 + 40 + 20 = 80 remains, a square.
            if (textSize.height > 0) {
                EXPECT_DOUBLE_EQ(text->frame().origin.y, 80);
                EXPECT_DOUBLE_EQ(panel.height, textSize.height + 100);
            } else {
                EXPECT_EQ(panel, (NSSize { 80, 80 }));
            }
        } else {
            EXPECT_EQ(text->frame().origin, (NSPoint { 20, 20 }));
            EXPECT_DOUBLE_EQ(panel.height, textSize.height + 40);
            // The width grows to the height when the text is narrow. A text of 15 by 17 would give
            // a height of 57 and a width of max(55, 57) = 57.
            EXPECT_DOUBLE_EQ(panel.width, std::max(textSize.width + 40, textSize.height + 40));
        }
        QZHud::hideHUD(hud);
    }
}

// The panel takes the opposite of the system appearance: a light panel with dark text on a dark
// system, and a dark panel with white text on a light one.
TEST_F(QZHudTest, FollowSystemContrastsWithTheSystemAppearance)
{
    struct Case {
        NSAppearanceName system;
        QZHudStyle panel;
        bool whiteText;
    };
    for (auto& c : { Case { NSAppearanceNameDarkAqua, QZHudStyle::light, false },
             Case { NSAppearanceNameAqua, QZHudStyle::dark, true } }) {
        SCOPED_TRACE(c.system);
        NSAppearance::setSystemAppearance(NSAppearance::appearanceNamed(c.system));
        NSApplication::sharedApplication()->systemAppearanceDidChange();
        auto hud = QZHud::showSuccess("Done", m_window, std::nullopt);
        // style() reports the style that was settled on, not followSystem.
        EXPECT_EQ(hud->style(), c.panel);
        EXPECT_EQ(hudView(*hud)->style(), c.panel);
        // The effect view follows the panel's style and not the system's, otherwise its material
        // would clash with the text colour.
        EXPECT_EQ(hudView(*hud)->visualEffectView()->appearance()->name(),
            c.panel == QZHudStyle::dark ? NSAppearanceNameVibrantDark : NSAppearanceNameVibrantLight);
        EXPECT_EQ(label(*hud)->textColor()->redComponent() > 0.5, c.whiteText);
        auto icon = std::dynamic_pointer_cast<NSImageView>(customView(*hud));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->tag(), QZHud::kSuccessIconTag);
        EXPECT_EQ(iconIsWhite(*icon), c.whiteText);
        QZHud::hideHUD(hud);
        // The loading spinner is clamped to the same solid colour.
        auto loading = QZHud::showLoading("Working", m_window);
        auto spinner = customView(*loading);
        ASSERT_TRUE(spinner);
        ASSERT_EQ(spinner->contentFilters().size(), 1u);
        auto& filter = *spinner->contentFilters()[0];
        EXPECT_EQ(filter.name(), "CIColorClamp");
        double tint = c.whiteText ? 1 : 0;
        // Equal lower and upper bounds force red, green and blue to the tint: with a tint of 1, a
        // grey of 0.3 becomes 1. Alpha keeps the full range 0 to 1, so the spinner's shape and
        // fading survive.
        EXPECT_EQ(filter.valueForKey("inputMinComponents")->components, (std::array { tint, tint, tint, 0.0 }));
        EXPECT_EQ(filter.valueForKey("inputMaxComponents")->components, (std::array { tint, tint, tint, 1.0 }));
        QZHud::hideHUD(loading);
    }
}

// The instance forms swap the content of a panel already on screen, and the checks make sure
// nothing of the previous content stays behind.
TEST_F(QZHudTest, InstanceFormsUpdateAShownPanel)
{
    auto hud = QZHud::showLoading("Working", m_window);
    EXPECT_TRUE(std::dynamic_pointer_cast<NSProgressIndicator>(customView(*hud)));
    EXPECT_TRUE(std::dynamic_pointer_cast<NSProgressIndicator>(customView(*hud))->isAnimating());
    hud->showLoading("Still working");
    EXPECT_EQ(label(*hud)->stringValue(), "Still working");
    EXPECT_TRUE(std::dynamic_pointer_cast<NSProgressIndicator>(customView(*hud)));

    // Set before the icon is requested, so the success mark has to come out dark.
    hud->setStyle(QZHudStyle::light);
    int calls = 0;
    hud->showSuccess("Done", 1, [&] { ++calls; });
    auto icon = std::dynamic_pointer_cast<NSImageView>(customView(*hud));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->tag(), QZHud::kSuccessIconTag);
    EXPECT_FALSE(iconIsWhite(*icon));
    // Effect view, icon and label: the spinner was replaced, not left beside the icon.
    EXPECT_EQ(hudView(*hud)->subviews().size(), 3u);

    hud->showText("Just text", std::nullopt);
    EXPECT_FALSE(customView(*hud));
    // With the icon gone the label moves back to the margin, from below the icon to (20, 20).
    EXPECT_EQ(label(*hud)->frame().origin, (NSPoint { 20, 20 }));
    clock().advance(1);
    // showText replaced the handler by none, and the earlier delay still hides the panel.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(hud->parentWindow());
}

TEST_F(QZHudTest, Progress)
{
    struct Case {
        float progress;
        float stored;
        const char* text;
    };
    // The percentage is cut off, not rounded: 0.426 gives 42%, not 43%. Values beyond 0 to 1 are
    // clamped, and NaN counts as 0, so neither the view nor the label receives a number it cannot
    // show.
    for (auto& c : { Case { 0.426f, 0.426f, "42%" }, Case { 1.5f, 1.0f, "100%" }, Case { -1.0f, 0.0f, "0%" },
             Case { std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%" } }) {
        SCOPED_TRACE(c.text);
        // Without a text the label shows the percentage.
        auto hud = QZHud::showProgress(c.progress, std::nullopt, m_window);
        auto view = std::dynamic_pointer_cast<QZHudProgressView>(customView(*hud));
        ASSERT_TRUE(view);
        EXPECT_FLOAT_EQ(view->progress(), c.stored);
        EXPECT_EQ(label(*hud)->stringValue(), c.text);
        clock().advance(100);
        EXPECT_TRUE(hud->parentWindow()); // never hides by itself
        QZHud::hideHUD(hud);
    }

    auto hud = QZHud::showProgress(0.1f, std::string("Copying"), m_window);
    auto view = customView(*hud);
    EXPECT_EQ(label(*hud)->stringValue(), "Copying");
    // The text "Copying" is not remembered: an update without a text goes back to the percentage.
    hud->showProgress(0.5f);
    EXPECT_EQ(customView(*hud), view); // updated in place
    EXPECT_EQ(label(*hud)->stringValue(), "50%");
}

TEST_F(QZHudTest, DraggingOverTheBlockerMovesTheTargetWithThePanel)
{
    auto hud = QZHud::showText("Drag me", m_window, std::nullopt);
    auto blocker = hud->parentWindow();
    NSPoint panelOrigin = hud->frame().origin;
    auto app = NSApplication::sharedApplication();
    // The blocker covers the target, so a drag meant for the window arrives there. Event deltas
    // grow downwards while window origins are measured from the bottom, hence x is 100 + 10 = 110
    // and y is 100 - 5 = 95.
    app->sendEvent(
        NSEvent::event({ .type = NSEventType::leftMouseDragged, .window = blocker, .deltaX = 10, .deltaY = 5 }));
    EXPECT_EQ(m_window->frame().origin, (NSPoint { 110, 95 }));
    EXPECT_EQ(blocker->frame().origin, (NSPoint { 110, 95 }));
    EXPECT_EQ(hud->frame().origin, (NSPoint { panelOrigin.x + 10, panelOrigin.y - 5 }));

    // Drags in other windows do not move it.
    app->sendEvent(
        NSEvent::event({ .type = NSEventType::leftMouseDragged, .window = m_window, .deltaX = 10, .deltaY = 5 }));
    EXPECT_EQ(m_window->frame().origin, (NSPoint { 110, 95 }));

    QZHud::hideHUD(hud);
    // Gives up the test's reference to the panel. The blocker is still held, so the next event can
    // name it as its window.
    hud = nullptr;
    // The released panel's monitor is gone: drags over the old blocker do nothing.
    app->sendEvent(
        NSEvent::event({ .type = NSEventType::leftMouseDragged, .window = blocker, .deltaX = 10, .deltaY = 5 }));
    EXPECT_EQ(m_window->frame().origin, (NSPoint { 110, 95 }));
}

// Missing artwork must not break the panel: the icon view is still there at its usual size, with
// an image that is not valid.
TEST_F(QZHudTest, MissingResourceBundleGivesAnEmptyIcon)
{
    NSBundle::setMainBundlePathForTesting(m_directory.path() + "/Nothing.app");
    auto hud = QZHud::showError("No artwork", m_window, std::nullopt);
    auto icon = std::dynamic_pointer_cast<NSImageView>(customView(*hud));
    ASSERT_TRUE(icon && icon->image());
    EXPECT_FALSE(icon->image()->isValid());
    EXPECT_EQ(icon->frame().size, (NSSize { 40, 40 }));
}

TEST_F(QZHudTest, ConfigFontAndMovability)
{
    // Set before the panel is shown, since the style and font are checked on a panel created
    // afterwards.
    QZHud::setConfig({ .style = QZHudStyle::dark, .textFont = NSFont::systemFontOfSize(20), .movable = false });
    auto hud = QZHud::showText("Config", m_window, std::nullopt);
    EXPECT_EQ(hud->style(), QZHudStyle::dark);
    EXPECT_DOUBLE_EQ(label(*hud)->font()->pointSize(), 20);
    NSApplication::sharedApplication()->sendEvent(NSEvent::event(
        { .type = NSEventType::leftMouseDragged, .window = hud->parentWindow(), .deltaX = 10, .deltaY = 5 }));
    // The same drag moves the window to (110, 95) when panels are movable; here it has to stay
    // put.
    EXPECT_EQ(m_window->frame().origin, (NSPoint { 100, 100 }));
}

} // namespace
