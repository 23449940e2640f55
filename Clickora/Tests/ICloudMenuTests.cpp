// The iCloud-folder menu's event tap: which events fire which trigger, the throttle, the three-finger tap and
// what becomes of a tap the session disabled. In-process session on the manual clock; no Finder window lies
// under the pointer, so a trigger that fires lets its event go on.
#include "AppManager.h"
#include "CFMachPort.h"
#include "CGEvent.h"
#include "Config.h"
#include "PlatformTestFixture.h"
#include "QZUserDefaults.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace {

// Each test feeds events straight into handleTapEvent and reads iCloudFinderMethodIndex
// afterwards. The index is set to -1 before an event, so a value of 0, 1 or 2 shows that the
// first, second or third trigger fired, and -1 that none did.
class ICloudMenuTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // The permission is granted before the menu is enabled, because the tap exists only while
        // the process has it; the assertion at the end stops a test that would run without one.
        setTrusted(true);
        manager = makeObject<AppManager>();
        auto config = std::make_shared<Config>();
        config->setShouldEnableiCloudMenu(true);
        config->setShouldEnableiCloudMenuMethodFirst(true);
        config->setShouldEnableiCloudMenuMethodSecond(true);
        config->setShouldEnableiCloudMenuMethodThird(true);
        manager->setConfig(config);
        manager->setiCloudMenuEnabled(true);
        ASSERT_TRUE(manager->mouseEventTap());
    }
    void TearDown() override
    {
        // The manager goes first, while the session its tap belongs to is still up. The permission
        // is withdrawn before the base class tears down, since that request needs the session too.
        manager.reset();
        setTrusted(false);
        PlatformTestFixture::TearDown();
    }
    static void setTrusted(bool trusted)
    {
        // A fatal assertion leaves only this helper, not its caller, so a test runs on after a
        // refused request, with the failure recorded.
        ASSERT_TRUE(
            Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(trusted) } })
                .ok());
    }
    static CGEventRef mouseDown(CGEventType type, std::int64_t button, CGEventFlags flags)
    {
        // The left button passed here is only a placeholder: the field written next carries the
        // button of the case, for example 2 for the middle one.
        auto event = CGEventCreateMouseEvent(nullptr, type, { 10, 10 }, kCGMouseButtonLeft);
        CGEventSetIntegerValueField(event, kCGMouseEventButtonNumber, button);
        CGEventSetFlags(event, flags);
        return event;
    }
    struct Finger {
        double beganX, beganY, endedX, endedY;
    };
    // Began and ended events of the fingers, `duration` apart, with a pressure event between when asked.
    void tap(const std::vector<Finger>& fingers, double duration, bool pressure = false)
    {
        // Phase 1 takes the began positions and any other phase the ended ones. Finger numbers
        // start at 1 and are the same in both events, so each end can be paired with its
        // beginning.
        auto gesture = [&](std::uint32_t phase, double at) {
            auto event = CGEventCreate(nullptr);
            event->type = kCGEventGesture;
            event->timestamp = at;
            for (std::size_t i = 0; i < fingers.size(); ++i) {
                bool began = phase == 1;
                event->touches.push_back({ std::int64_t(i + 1), began ? fingers[i].beganX : fingers[i].endedX,
                    began ? fingers[i].beganY : fingers[i].endedY, phase });
            }
            return event;
        };
        EXPECT_TRUE(manager->handleTapEvent(kCGEventGesture, gesture(1, 100)));
        if (pressure) {
            // This event carries no touches. It has to come between began and ended, where it
            // lengthens the time a tap may rest.
            auto event = CGEventCreate(nullptr);
            event->type = kCGEventGesture;
            event->pressure = true;
            EXPECT_TRUE(manager->handleTapEvent(kCGEventGesture, event));
        }
        // The manual clock stands still during a tap; its length lies only in the timestamps, 100
        // and 100.1 for a tap of 0.1 s.
        EXPECT_TRUE(manager->handleTapEvent(kCGEventGesture, gesture(8, 100 + duration)));
    }

    std::shared_ptr<AppManager> manager;
};

TEST_F(ICloudMenuTest, TriggersByButtonAndExactModifiers)
{
    struct Case {
        const char* name;
        std::uint64_t mask;
        CGEventType type;
        std::int64_t button;
        CGEventFlags flags;
        std::int64_t index; // -1: no trigger
    };
    // The held modifiers must equal the mask, Caps Lock aside: with Control+Option asked, adding
    // Shift gives -1, and a mask of 0 matches only when nothing is held.
    const Case cases[] {
        { "no modifier asked, none held", 0, kCGEventRightMouseDown, 1, 0, 0 },
        { "no modifier asked, Shift held", 0, kCGEventRightMouseDown, 1, kCGEventFlagMaskShift, -1 },
        { "Shift asked and held, Caps Lock ignored", kCGEventFlagMaskShift, kCGEventRightMouseDown, 1,
            kCGEventFlagMaskShift | kCGEventFlagMaskAlphaShift, 0 },
        { "Control+Option exactly", kCGEventFlagMaskControl | kCGEventFlagMaskAlternate, kCGEventRightMouseDown, 1,
            kCGEventFlagMaskControl | kCGEventFlagMaskAlternate, 0 },
        { "Control+Option+Shift is more", kCGEventFlagMaskControl | kCGEventFlagMaskAlternate, kCGEventRightMouseDown,
            1, kCGEventFlagMaskControl | kCGEventFlagMaskAlternate | kCGEventFlagMaskShift, -1 },
        { "middle button", 0, kCGEventOtherMouseDown, 2, 0, 1 },
        { "button 3", 0, kCGEventOtherMouseDown, 3, 0, -1 },
        { "a left click is not watched", 0, kCGEventLeftMouseDown, 0, 0, -1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->config()->setICloudMenuModifer(c.mask);
        // Without this reset the index of the case before would remain: the first case leaves 0,
        // and the second expects -1.
        manager->setiCloudFinderMethodIndex(-1);
        clock().advance(1); // past the throttle
        auto event = mouseDown(c.type, c.button, c.flags);
        // Nothing lies under the pointer: the click goes on either way.
        EXPECT_EQ(manager->handleTapEvent(c.type, event), event);
        EXPECT_EQ(manager->iCloudFinderMethodIndex(), c.index);
    }

    // A trigger that is switched off, or an untrusted process, fires nothing.
    manager->config()->setICloudMenuModifer(0);
    manager->config()->setShouldEnableiCloudMenuMethodSecond(false);
    manager->setiCloudFinderMethodIndex(-1);
    manager->handleTapEvent(kCGEventOtherMouseDown, mouseDown(kCGEventOtherMouseDown, 2, 0));
    EXPECT_EQ(manager->iCloudFinderMethodIndex(), -1);
    // The same right click with mask 0 fired trigger 0 in the first case, so the missing
    // permission is what keeps the index at -1.
    setTrusted(false);
    manager->handleTapEvent(kCGEventRightMouseDown, mouseDown(kCGEventRightMouseDown, 1, 0));
    EXPECT_EQ(manager->iCloudFinderMethodIndex(), -1);
}

TEST_F(ICloudMenuTest, ThrottleRunsOncePerInterval)
{
    int runs = 0;
    auto throttled = throttleAction(0.5, [&] {
        ++runs;
        return true;
    });
    EXPECT_TRUE(throttled());
    // The calls fall at 0, 0.3 and 0.51 s. The refused call at 0.3 must not restart the interval,
    // or the third, only 0.21 s later, would be refused as well.
    clock().advance(0.3);
    EXPECT_FALSE(throttled());
    clock().advance(0.21);
    EXPECT_TRUE(throttled());
    EXPECT_EQ(runs, 2);
}

TEST_F(ICloudMenuTest, ThreeFingerTaps)
{
    // The largest movement here is 0.02, in the third finger, and still counts as resting; the
    // case with 0.05 does not.
    const std::vector<Finger> still { { 0.3, 0.5, 0.3, 0.5 }, { 0.5, 0.5, 0.51, 0.49 }, { 0.7, 0.5, 0.7, 0.52 } };
    struct Case {
        const char* name;
        std::vector<Finger> fingers;
        double duration;
        bool pressure;
        bool fires;
    };
    // The cases bracket the limits: without pressure a tap of 0.1 s fires and one of 0.2 s does
    // not, with pressure 0.4 s fires and 0.6 s does not. Exactly three fingers are needed, so two
    // and four both fail.
    const Case cases[] {
        { "a quick tap", still, 0.1, false, true },
        { "resting 0.2 s", still, 0.2, false, false },
        { "resting 0.4 s with pressure", still, 0.4, true, true },
        { "resting 0.6 s with pressure", still, 0.6, true, false },
        { "one finger moves 0.05", { still[0], still[1], { 0.7, 0.5, 0.75, 0.5 } }, 0.1, false, false },
        { "two fingers", { still[0], still[1] }, 0.1, false, false },
        { "four fingers", { still[0], still[1], still[2], { 0.9, 0.5, 0.9, 0.5 } }, 0.1, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setiCloudFinderMethodIndex(-1);
        clock().advance(1);
        tap(c.fingers, c.duration, c.pressure);
        EXPECT_EQ(manager->iCloudFinderMethodIndex(), c.fires ? 2 : -1);
    }
}

// A disabled tap is turned back on while the process is trusted; without the trust it is removed and the
// stored choices stay.
TEST_F(ICloudMenuTest, TapDisabledByTimeout)
{
    // The handle is kept so that the later comparison proves the same tap was enabled again, not
    // replaced by a new one.
    auto tap = manager->mouseEventTap();
    CGEventTapEnable(tap, false);
    manager->handleTapEvent(kCGEventTapDisabledByTimeout, CGEventCreate(nullptr));
    EXPECT_TRUE(CGEventTapIsEnabled(tap));
    EXPECT_EQ(manager->mouseEventTap(), tap);

    setTrusted(false);
    manager->handleTapEvent(kCGEventTapDisabledByTimeout, CGEventCreate(nullptr));
    EXPECT_FALSE(manager->mouseEventTap());
    EXPECT_TRUE(manager->config()->shouldEnableiCloudMenu());
    EXPECT_TRUE(manager->config()->shouldEnableiCloudMenuMethodFirst());
}

} // namespace
