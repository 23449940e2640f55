/*
 * Exercises three kinds of theme closure and the state that each one reads. The system closure
 * reads the global preference when the distributed notification arrives. The application closure
 * follows the application's effective appearance, and the view closure follows the view's own,
 * which its window or the view itself can override. Tests therefore write the preference and post
 * the notification as separate steps, but set appearances directly, and then compare the recorded
 * calls.
 */
#include "InterfaceTestSupport.h"
#include "NSAppearance.h"
#include "NSDistributedNotificationCenter.h"
#include "NSResponder+Theme.h"
#include "NSUserDefaults.h"
#include "NSView+Theme.h"
#include "NSViewController.h"
#include "ThemeMacro.h"

#include <gtest/gtest.h>

namespace {

class AppearanceTracking : public InterfaceTest {
protected:
    void TearDown() override
    {
        // The system appearance is static state, so it is cleared for the next test before the
        // base fixture shuts down.
        NSAppearance::setSystemAppearance(nullptr);
        InterfaceTest::TearDown();
    }

    // Writes the preference without announcing it; closures hear of the change once
    // postThemeChange is called.
    static void setSystemStyle(std::optional<std::string> style)
    {
        auto global = NSUserDefaults::globalDomainDefaults();
        global->setObject(style ? std::optional(Value(*style)) : std::nullopt, "AppleInterfaceStyle");
        global->synchronize();
    }
    // Runs the clock until idle after posting, so the closures have been called by the time this
    // returns.
    void postThemeChange()
    {
        NSDistributedNotificationCenter::defaultCenter()->postNotificationName(
            "AppleInterfaceThemeChangedNotification");
        clock().runUntilIdle();
    }
};

// Overrides the appearance callback without running NSView's implementation.
class SilentView : public NSView {
public:
    // Counts its calls, so the test can show that the callback did arrive while the closure stayed
    // quiet.
    void viewDidChangeEffectiveAppearance() override { ++calls; }
    int calls { 0 };
};

TEST_F(AppearanceTracking, SystemDarkStateComesFromTheGlobalPreference)
{
    // The application is forced dark while the preference is absent, so the two answers must
    // differ if they come from separate sources.
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    EXPECT_TRUE(kAppIsDarkTheme());
    EXPECT_FALSE(kSystemIsDarkTheme()) << "absent preference: light, whatever the application is forced to";
    for (const char* style : { "dark", "Dark", "DARK" }) {
        SCOPED_TRACE(style);
        setSystemStyle(style);
        EXPECT_TRUE(kSystemIsDarkTheme());
    }
    setSystemStyle("Light");
    EXPECT_FALSE(kSystemIsDarkTheme());
    auto global = NSUserDefaults::globalDomainDefaults();
    // A number under the same key is treated like an absent style and reads as light.
    global->setObject(Value(1), "AppleInterfaceStyle");
    global->synchronize();
    EXPECT_FALSE(kSystemIsDarkTheme()) << "not a string";
}

TEST_F(AppearanceTracking, SystemClosureHearsTheDistributedNotification)
{
    auto controller = makeObject<NSViewController>();
    std::vector<std::string> calls;
    // This closure is replaced below before any notification; the digit at the start of each
    // record tells which closure ran.
    setSystemThemeChangedHandler(
        *controller, [&](NSResponder&, bool dark) { calls.push_back(dark ? "1:dark" : "1:light"); });
    EXPECT_TRUE(calls.empty()) << "setting a responder closure does not call it";
    setSystemThemeChangedHandler(*controller, [&](NSResponder& owner, bool dark) {
        EXPECT_EQ(&owner, controller.get());
        calls.push_back(dark ? "2:dark" : "2:light");
    });
    // The preference read at notification time, not the application's appearance.
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    setSystemStyle("Dark");
    postThemeChange();
    EXPECT_EQ(calls, (std::vector<std::string> { "2:dark" })) << "one observer, the latest closure";

    // A null closure ends the reports, and a new one set afterwards starts them again.
    setSystemThemeChangedHandler(*controller, nullptr);
    postThemeChange();
    EXPECT_EQ(calls.size(), 1u);
    setSystemThemeChangedHandler(*controller, [&](NSResponder&, bool) { calls.push_back("3"); });
    postThemeChange();
    EXPECT_EQ(calls.back(), "3");

    // The observer does not keep its owner alive and goes with it.
    std::weak_ptr<NSViewController> weak = controller;
    // Expiry shows that neither the observer nor the closure holds the controller. The later
    // notification adds nothing, so the count stays at two: "2:dark" and "3".
    controller.reset();
    EXPECT_TRUE(weak.expired());
    postThemeChange();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AppearanceTracking, ApplicationClosureHearsTheEffectiveAppearance)
{
    auto view = makeObject<NSView>();
    std::vector<bool> calls;
    setAppThemeChangedHandler(*view, [&](NSResponder&, bool dark) { calls.push_back(dark); });
    EXPECT_TRUE(calls.empty());
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    // Both changes are recorded without running the clock, so this closure is called while the
    // appearance is being set.
    EXPECT_EQ(calls, (std::vector<bool> { true, false }));
    postThemeChange();
    EXPECT_EQ(calls.size(), 2u) << "the application closure ignores the system notification";
    setAppThemeChangedHandler(*view, nullptr);
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AppearanceTracking, ViewClosureRunsAtOnceAndOnEveryEffectiveChange)
{
    auto window = makeWindow();
    auto view = makeObject<NSView>(CGRectMake(0, 0, 10, 10));
    auto silent = makeObject<SilentView>();
    window->contentView()->addSubview(view);
    window->contentView()->addSubview(silent);
    std::vector<bool> calls;
    setThemeChangedHandler(*view, [&](NSView&, bool dark) { calls.push_back(dark); });
    // The single false comes from setting the closure, which reports the current light state at
    // once.
    EXPECT_EQ(calls, (std::vector<bool> { false }));
    int silentCalls = 0;
    setThemeChangedHandler(*silent, [&](NSView&, bool) { ++silentCalls; });
    EXPECT_EQ(silentCalls, 1);

    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    EXPECT_EQ(calls, (std::vector<bool> { false, true }));
    EXPECT_TRUE(isDark(*view));
    window->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameVibrantDark));
    EXPECT_TRUE(isDark(*view));
    // The view's own appearance outranks the dark window around it, so the closure reports light.
    view->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    EXPECT_EQ(calls.back(), false);
    // An override that skips NSView's implementation never reaches the closure.
    EXPECT_GT(silent->calls, 0);
    // The one call dates from setting the closure; the appearance changes since then reached the
    // override alone.
    EXPECT_EQ(silentCalls, 1);

    setThemeChangedHandler(*view, nullptr);
    auto count = calls.size();
    // Dropping the view's light appearance makes it follow the dark window again. That is a real
    // effective change, so the unchanged count shows that the closure is gone.
    view->setAppearance(nullptr);
    EXPECT_EQ(calls.size(), count);
}

}
