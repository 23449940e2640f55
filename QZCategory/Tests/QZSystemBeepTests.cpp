/*
 * Sets the alert volume through the session or the beep object, then compares the session's own
 * value, the object's getter and the value the object remembers. The remembered value lags behind
 * a write: it changes only when a delayed refresh runs, so the tests move the clock by hand. Two
 * tests replace something that outlives them, the shared object's handler and the current session,
 * and put it back before they end.
 */
#include "AudioServices.h"
#include "NSDistributedNotificationCenter.h"
#include "NSUserDefaults.h"
#include "QZSystemBeep.h"
#include "Selector.h"
#include "Session.h"
#include "SessionConnection.h"
#include "SessionTestFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class QZSystemBeepService : public SessionTestFixture {
protected:
    // Asks the session directly, so checks on the stored volume do not rest on the object under
    // test.
    float sessionVolume() { return float(*Session::request("alertVolume").value.toDouble()); }
    int count(const std::string& text, const std::string& line)
    {
        int found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    }
};

TEST_F(QZSystemBeepService, CloseSilencesAndOpenRestoresTheLastKnownVolume)
{
    Session::request("setAlertVolume", { { "volume", Value(0.75) } });
    auto beep = QZSystemBeep::shared();
    EXPECT_EQ(beep->kAudioServicesPropertySystemAlertVolume(), 0x7373766cu);
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.75f);
    beep->closeSystemBeep();
    // Closing writes a tiny volume, not zero, and leaves the remembered 0.75 alone, since that is
    // what opening writes back.
    EXPECT_FLOAT_EQ(sessionVolume(), 0.001f);
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.75f);
    beep->openSystemBeep();
    EXPECT_FLOAT_EQ(sessionVolume(), 0.75f);
    beep->setSystemBeepVolume(0.25f);
    EXPECT_FLOAT_EQ(beep->getSystemBeepVolume(), 0.25f);
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.75f);
}

TEST_F(QZSystemBeepService, ABurstOfVolumeChangesRefreshesOnceAfterTheLast)
{
    auto beep = QZSystemBeep::shared();
    // Drains pending work before the capture, so the count below covers this burst only.
    clock().runUntilIdle();
    testing::internal::CaptureStdout();
    // Setting the volume posts the change notification, as the system's settings do.
    beep->setSystemBeepVolume(0.5f);
    clock().runUntilIdle();
    advance(0.2);
    beep->performSelector("alertVolumeChanged:");
    advance(0.2);
    beep->performSelector("alertVolumeChanged:");
    // The calls come at 0, 0.2 and 0.4 seconds. At 0.85 the value is still old, and at 0.95 it is
    // new, so each call restarts a wait of about half a second.
    advance(0.45);
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 1.0f);
    advance(0.1);
    auto output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(output, "✅ refreshSystemBeepVolume 执行成功: 0.5\n"), 1) << output;
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.5f);

    // Output that is not a number leaves the value.
    auto global = NSUserDefaults::globalDomainDefaults();
    global->setObject(Value("loud"), "com.apple.sound.beep.volume");
    global->synchronize();
    beep->performSelector("alertVolumeChanged:");
    advance(0.6);
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.5f);

    // A failing command reports its error output.
    global->removeObjectForKey("com.apple.sound.beep.volume");
    global->synchronize();
    testing::internal::CaptureStdout();
    beep->performSelector("alertVolumeChanged:");
    advance(0.6);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(output, "❌ refreshSystemBeepVolume 执行失败: "), 1) << output;
    EXPECT_FLOAT_EQ(beep->beepVolumeValue(), 0.5f);
}

TEST_F(QZSystemBeepService, SystemBeepReachesTheHandlerOncePerNotification)
{
    auto beep = QZSystemBeep::shared();
    auto center = NSDistributedNotificationCenter::defaultCenter();
    // Delivered before a handler is set, so it must not show up later: the total below is 2, not
    // 3.
    center->postNotificationName("com.apple.systemBeep", std::nullopt, true);
    clock().runUntilIdle();
    int beeps = 0;
    beep->setReceivedBeepHandler([&] { ++beeps; });
    center->postNotificationName("com.apple.systemBeep", std::nullopt, true);
    center->postNotificationName("com.apple.systemBeep", std::nullopt, true);
    clock().runUntilIdle();
    EXPECT_EQ(beeps, 2);
    // The handler refers to a local counter while the shared object lives on, so it is cleared
    // before the counter goes away.
    beep->setReceivedBeepHandler(nullptr);
}

class UnreachableSession : public SessionConnection {
public:
    SessionResult request(const std::string&, const Dictionary&) override
    {
        return SessionResult::failure("sessionUnavailable");
    }
    void send(const std::string&, const Dictionary&) override { }
    void setEventHandler(EventHandler) override { }
    void setDeliverer(Deliverer) override { }
};

TEST_F(QZSystemBeepService, RefusedReadGivesNotANumberAndOneLine)
{
    auto previous = Session::current();
    Session::setCurrent(std::make_shared<UnreachableSession>());
    // Built after the swap, so its initial read is already refused and the remembered value is not
    // a number.
    auto beep = std::make_shared<QZSystemBeep>();
    EXPECT_TRUE(std::isnan(beep->beepVolumeValue()));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(std::isnan(beep->getSystemBeepVolume()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error getting alert volume: -1500\n");
    Session::setCurrent(previous);
}

}
