// Global hot keys between two real processes over the session daemon: this test runs its own executable
// again as the application that registers the hot key. Waits are bounded generously for loaded machines.
#include "CGEvent.h"
#include "DispatchQueue.h"
#include "NSApplication.h"
#include "NSDistributedNotificationCenter.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSTask.h"
#include "PlatformTestFixture.h"
#include "QZShortcutManager.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "TemporaryDirectory.h"
#include "TestProcess.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

// Its presence in the environment splits the roles: with it the registrant test runs and the
// controller test skips, without it the other way round.
constexpr const char* kRegistrantVariable = "QZ_HOTKEY_REGISTRANT_PROCESS";
constexpr std::uint16_t kKeyK = 40;
constexpr std::uint16_t kKeyQ = 12;
constexpr std::uint16_t kSpace = 49;

std::shared_ptr<NSDistributedNotificationCenter> center() { return NSDistributedNotificationCenter::defaultCenter(); }

// Answers -1 when the user info, the key or a numeric value is missing, which cannot be mistaken
// for a run count.
std::int64_t number(const NSNotification& notification, const char* key)
{
    auto& info = notification.userInfo();
    return info && info->count(key) ? info->at(key).toInt64().value_or(-1) : -1;
}

class HotKeyProcesses : public PlatformTestFixture {
protected:
    // Observers go first, since their blocks refer to locals of a test body that has already
    // returned. The shared manager and application are reset while the session is still current.
    void TearDown() override
    {
        for (auto& observer : m_observers)
            center()->removeObserver(observer.get());
        QZShortcutManager::resetSharedForTesting();
        NSApplication::resetSharedApplicationForTesting();
        Session::setCurrent(nullptr);
        PlatformTestFixture::TearDown();
    }
    // Blocks are delivered on the main queue, which the tests drive through the clock, so they can
    // change plain locals without locking.
    void observe(const std::string& name, std::function<void(const NSNotification&)> block)
    {
        m_observers.push_back(center()->addObserverForName(
            name, nullptr, DispatchQueue::main(), [block](const auto& notification) { block(*notification); }));
    }

private:
    std::vector<NSObjectRef> m_observers;
};

// The registrant: a main menu using Command-Q, the hot key Command-Option-K whose action announces each run,
// and answers to the controller's requests. Replies go out one main-queue step later, after the actions
// that the same batch of session events scheduled.
TEST_F(HotKeyProcesses, Registrant)
{
    if (!std::getenv(kRegistrantVariable))
        GTEST_SKIP() << "runs only as the registrant process";
    ASSERT_TRUE(TestProcess::joinDaemon());
    auto menu = makeObject<NSMenu>("Main");
    auto quit = makeObject<NSMenuItem>("Quit", "terminate:", "q");
    // Command-Q is in use only through this menu item, so the menuTaken answer below depends on
    // the main menu being set first.
    quit->setKeyEquivalentModifierMask(NSEventModifierFlagCommand);
    menu->addItem(quit);
    NSApp()->setMainMenu(menu);

    auto manager = QZShortcutManager::shared();
    QZShortcut hotKey(kKeyK, NSEventModifierFlagCommand | NSEventModifierFlagOption);
    // The hot key action and the replies hold this counter by reference; the frame stays alive
    // because the test waits in runUntil below.
    std::int64_t runs = 0;
    bool registered = manager->registerShortcut(hotKey, [&] { ++runs; });
    // Both questions are asked once, and the answers travel with each "QZHotKeyReady"
    // announcement.
    bool menuTaken = manager->alreadyTakenBySystem(QZShortcut(kKeyQ, NSEventModifierFlagCommand));
    bool systemTaken = manager->alreadyTakenBySystem(QZShortcut(kSpace, NSEventModifierFlagCommand));
    bool done = false;
    bool asked = false;
    // The name is copied because the queued block outlives this call. The counter is read when the
    // block runs, so it includes actions queued ahead of it.
    auto reply = [&](const std::string& name) {
        DispatchQueue::main()->async([&, name] {
            center()->postNotificationName(name, Dictionary { { "runs", Value(runs) } });
        });
    };
    observe("QZHotKeyProbe", [&](const NSNotification&) {
        // The first probe proves that the controller has heard the announcement, which ends the
        // repeats.
        asked = true;
        reply("QZHotKeyRuns");
    });
    observe("QZHotKeyPause", [&](const NSNotification&) {
        // Pausing happens at once but the reply is deferred, so a press that arrived before the
        // request is still counted in the answer.
        manager->pauseMonitor(hotKey);
        reply("QZHotKeyRuns");
    });
    observe("QZHotKeyQuit", [&](const NSNotification&) { done = true; });
    auto next = std::chrono::steady_clock::now();
    // Drives the process until the quit request. If the bound passes first, the expectation fails
    // and the controller sees it as a non-zero exit status.
    EXPECT_TRUE(clock().runUntil([&] {
        // The announcement is repeated about every 50 ms until the controller asks, so the start
        // does not hinge on one notification arriving.
        if (!asked && std::chrono::steady_clock::now() >= next) {
            center()->postNotificationName("QZHotKeyReady",
                Dictionary { { "registered", Value(registered) }, { "menuTaken", Value(menuTaken) },
                    { "systemTaken", Value(systemTaken) } });
            next += std::chrono::milliseconds(50);
        }
        return done;
    }));
}

TEST_F(HotKeyProcesses, APressPostedIntoTheSessionRunsTheOtherProcesssAction)
{
    if (std::getenv(kRegistrantVariable))
        GTEST_SKIP();
    // Declared before the daemon, so the home is destroyed after it.
    ScopedPlatformHome home;
    SessionDaemon daemon;
    ASSERT_TRUE(daemon.isRunning());
    ASSERT_TRUE(TestProcess::joinDaemon());

    std::optional<Dictionary> ready;
    std::vector<std::int64_t> runs;
    // Keeps the first announcement and ignores the repeats. Missing user info becomes an empty
    // dictionary, which still ends the wait below.
    observe("QZHotKeyReady", [&](const NSNotification& n) {
        if (!ready)
            ready = n.userInfo().value_or(Dictionary {});
    });
    // Both observers are in place before the other process starts, so its first announcement finds
    // a listener.
    observe("QZHotKeyRuns", [&](const NSNotification& n) { runs.push_back(number(n, "runs")); });

    NSTask registrant;
    // Runs this executable again with the variable set and a filter naming just the registrant
    // test.
    ASSERT_TRUE(TestProcess::startSelf(registrant, kRegistrantVariable, "HotKeyProcesses.Registrant"));
    ASSERT_TRUE(clock().runUntil([&] { return ready.has_value(); }));
    EXPECT_EQ(ready->at("registered"), Value(true));
    EXPECT_EQ(ready->at("menuTaken"), Value(true));
    // Command-Space is not in the registrant's menu, so this answer comes from the system's own
    // shortcuts.
    EXPECT_EQ(ready->at("systemTaken"), Value(true));

    // The combination belongs to the other process now: this one cannot have it too.
    QZShortcut hotKey(kKeyK, NSEventModifierFlagCommand | NSEventModifierFlagOption);
    EXPECT_FALSE(QZShortcutManager::shared()->registerShortcut(hotKey, [] {}));

    // Posts press and release, then the request, so that the answer covers this press. Returns the
    // newest count, or -1 if there has been no answer.
    auto pressAndAsk = [&](const char* request) {
        auto down = CGEventCreateKeyboardEvent(nullptr, kKeyK, true);
        CGEventSetFlags(down, kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
        CGEventPost(kCGHIDEventTap, down);
        CGEventPost(kCGHIDEventTap, CGEventCreateKeyboardEvent(nullptr, kKeyK, false));
        // The size is taken before the clock runs again, so the wait below ends only with an
        // answer that arrives after this request.
        auto before = runs.size();
        center()->postNotificationName(request);
        EXPECT_TRUE(clock().runUntil([&] { return runs.size() > before; }));
        return runs.empty() ? -1 : runs.back();
    };
    EXPECT_EQ(pressAndAsk("QZHotKeyProbe"), 1);
    // Counts are totals since the registrant started: the second press gives 2, the one ahead of
    // the pause 3, and the last leaves it at 3.
    EXPECT_EQ(pressAndAsk("QZHotKeyProbe"), 2);
    // Paused: the press arrives before the pause request and runs once more; after it, nothing runs.
    EXPECT_EQ(pressAndAsk("QZHotKeyPause"), 3);
    EXPECT_EQ(pressAndAsk("QZHotKeyProbe"), 3);

    center()->postNotificationName("QZHotKeyQuit");
    // The exit has to be complete before the combination is tried again. Status 0 also says that
    // the registrant's own expectations held.
    registrant.waitUntilExit();
    EXPECT_EQ(registrant.terminationStatus(), 0);

    // Its registration ended with the process.
    EXPECT_TRUE(clock().runUntil([&] { return QZShortcutManager::shared()->registerShortcut(hotKey, [] {}); }));
}

} // namespace
