/*
 * Drives the shared update manager against a local HTTP server that plays both the store lookup
 * and the update feed. A check compares the running version with the store's, then lets the feed
 * turn the ordinary update window into a blocking alert that ends the application. The fixture
 * replaces the main bundle, alerts, exit, clock and store application, so tests observe windows,
 * alerts, opened addresses and exit counts. Answers to alerts must be queued before the check that
 * raises them. The last two tests examine the feed parser and its force value directly.
 */
#include "LocalHTTPServer.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSProcessInfo.h"
#include "NSUserDefaults.h"
#include "NSWindow.h"
#include "Presenter.h"
#include "QZUpdateManager.h"
#include "QZUpdateViewController.h"
#include "QZUpdateWindowController.h"
#include "QZUpdateXMLParserDelegate.h"
#include "ScriptedPresenter.h"
#include "SessionTestFixture.h"
#include "TestBundle.h"
#include "XMLParser.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Used for both the running bundle and the default feed, because feed rules count only when the
// two identifiers agree.
constexpr const char* kBundleIdentifier = "com.example.clickora";
constexpr const char* kAppID = "1234567890";

// Both values are pasted into the JSON without escaping, so they must not contain quotes or
// backslashes.
std::string storeReply(const std::string& version, const std::string& notes = "Fixes.")
{
    return R"({"resultCount":1,"results":[{"version":")" + version + R"(","releaseNotes":")" + notes + R"("}]})";
}

// `elements` goes in as raw XML, which lets callers pass several rules at once or none.
std::string feed(const std::string& elements, const std::string& bundleId = kBundleIdentifier)
{
    return "<?xml version=\"1.0\"?>\n<Update>\n  <Name>Clickora</Name>\n  <BundleId>" + bundleId + "</BundleId>\n  "
        + elements + "\n</Update>\n";
}

// Fixture that gives each test a fresh application, preferences, presenter and server, with
// version 1.9 running and a feed address configured. The update manager itself is shared and
// outlives the tests, so SetUp configures it anew.
class UpdateManager : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        // Counts requests to exit instead of letting them end the test program, so a test can go
        // on after a blocking alert.
        NSApplication::sharedApplication()->setExitHandler([this] { ++exits; });
        NSUserDefaults::resetStandardUserDefaults();
        presenter = std::make_shared<ScriptedPresenter>();
        Presenter::setCurrent(presenter);
        // Has to exist before the settings below, which contain its address.
        server.emplace();
        lookupSetting.emplace("QZ_UPDATE_LOOKUP_URL", server->url("/lookup").c_str());
        storeHostSetting.emplace("QZ_UPDATE_STORE_HOST", "store.example");
        setRunningVersion("1.9");
        // A made-up application that claims the itms-apps scheme, so that opening a store address
        // has a target and shows up among the session's launch requests.
        store.emplace(home().path("Applications/App Store.app"));
        store->setInfo({ { "CFBundleIdentifier", Value("com.example.appstore") },
            { "CFBundleName", Value("App Store") }, { "CFBundleExecutable", Value("App Store") },
            { "CFBundleURLTypes",
                Value(
                    Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("itms-apps") }) } }) }) } });
        // The path climbs out of the resources folder to put an empty file where the bundle's
        // CFBundleExecutable points.
        store->writeResource("../MacOS/App Store", "");
        // Comes after the environment settings, so they are in place when the manager derives its
        // addresses from the identifier.
        configure(server->url("/feed.xml"));
    }

    void TearDown() override
    {
        for (auto& controller : QZUpdateWindowController::openControllers())
            controller->close();
        // Lets work queued by the closing windows finish while the presenter, server and bundle
        // are still there.
        clock().runUntilIdle();
        // Tests that pretend another system version rely on this reset and do not undo it
        // themselves.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        Presenter::setCurrent(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        server.reset();
        SessionTestFixture::TearDown();
    }

    // No feed address means that store versions alone decide; `skipEnable` is the application's
    // consent to a skip button.
    void configure(const std::optional<std::string>& feedUrl, bool skipEnable = true)
    {
        QZUpdateManager::shared()->set(kAppID, feedUrl, skipEnable);
    }

    void setRunningVersion(const std::optional<std::string>& version)
    {
        Dictionary info { { "CFBundleIdentifier", Value(kBundleIdentifier) }, { "CFBundleName", Value("Clickora") } };
        // Without a version the key is left out entirely, which is how a bundle lacking version
        // information is simulated.
        if (version)
            info["CFBundleShortVersionString"] = Value(*version);
        // Bundles are cached by path: every version gets its own.
        auto path = home().path("Main/" + std::to_string(++bundles) + "/Clickora.app");
        // Of the alert texts, only the expiry one gets a translation here, with %@ standing for
        // the application name. The tests therefore expect "Force Update Tips" and "OS Expire
        // Tips" as bare keys.
        TestBundle(path).setInfo(info).writeStrings(
            "en", "QZUpdateManager", "\"Expire Tips\" = \"This version of %@ has expired.\";");
        NSBundle::setMainBundlePathForTesting(path);
    }

    // Registered by path alone; the manager's requests add a query with the identifier and
    // country. The response stays until it is replaced, so one call can serve several checks.
    void serveStore(const std::string& body, int status = 200)
    {
        server->setResponse("/lookup", { .status = status, .body = body, .contentType = "application/json" });
    }
    void serveFeed(const std::string& body, int status = 200)
    {
        server->setResponse("/feed.xml", { .status = status, .body = body, .contentType = "text/xml" });
    }

    // Starts a check and runs the clock until nothing is pending, so the outcome can be examined
    // right after the call. Alerts come up and are answered within it.
    void check(bool background)
    {
        QZUpdateManager::shared()->checkForUpdates(background);
        clock().runUntilIdle();
    }

    // The window opened last, or null when none is open; closed windows must have left the list
    // for the null checks to hold.
    std::shared_ptr<QZUpdateWindowController> shownWindow()
    {
        auto open = QZUpdateWindowController::openControllers();
        return open.empty() ? nullptr : open.back();
    }

    // Collects addresses from every launch since the session began, so after two checks the
    // earlier ones are still included.
    std::vector<std::string> openedURLs()
    {
        std::vector<std::string> urls;
        for (auto& request : session().launchRequests())
            urls.insert(urls.end(), request.urls.begin(), request.urls.end());
        return urls;
    }

    std::optional<LocalHTTPServer> server;
    std::optional<ScopedEnvironment> lookupSetting;
    std::optional<ScopedEnvironment> storeHostSetting;
    std::optional<TestBundle> store;
    std::shared_ptr<ScriptedPresenter> presenter;
    int exits { 0 };
    // Only grows, giving each version a bundle path that has not been cached.
    int bundles { 0 };
};

TEST_F(UpdateManager, DerivesTheStoreAddressesFromTheIdentifier)
{
    auto manager = QZUpdateManager::shared();
    EXPECT_EQ(manager->appStoreUrl(), "itms-apps://store.example/cn/app/id1234567890");
    EXPECT_EQ(manager->appIntroduceUrl(), "https://apps.apple.com/cn/app/id1234567890");
    ASSERT_TRUE(manager->appUpdateUrl());
    // rfind with position 0 compares at the start alone, which makes this a prefix test; the
    // country that follows is left open.
    EXPECT_EQ(manager->appUpdateUrl()->rfind(server->url("/lookup?id=1234567890&country="), 0), 0u)
        << *manager->appUpdateUrl();

    // An empty identifier keeps the addresses and stops checks.
    manager->set("", std::nullopt, false);
    EXPECT_EQ(manager->appStoreUrl(), "itms-apps://store.example/cn/app/id1234567890");
    serveStore(storeReply("9.0"));
    check(false);
    // Even a foreground check with a newer version on offer ends before it contacts the server.
    EXPECT_TRUE(server->requests().empty());
}

// What the user should meet: `window` offers skipping and `windowWithoutSkip` does not, while
// `latest` is an alert that lets the application go on. The last three are blocking alerts
// followed by an exit.
enum class Outcome { nothing, window, windowWithoutSkip, latest, forced, expired, systemExpired };

// One row of the decision table; a feed with an empty body is still fetched, unlike a feed that is
// not configured.
struct Case {
    const char* name;
    std::string storeVersion;
    std::string running;
    std::optional<std::string> feedBody; // none: no feed configured
    bool background { true };
    Outcome outcome;
};

TEST_F(UpdateManager, DecidesFromStoreVersionAndFeed)
{
    // Pinned so that an expiry at system 14.0 has been reached and one at 15.0 has not.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 14, 7, 1 });
    // Versions compare number by number, so 1.10 is above 1.9 because 10 is above 9. A running
    // 1.9.9 lies below the minimum 2.0 and is forced, while 2.0 itself is enough. Dates are judged
    // against a clock starting on 2025-01-01, so 2024-12-31 has passed. Force is considered before
    // expiry, and an unreadable date falls through to the system rule. A feed that cannot be
    // parsed, or that does not name this bundle, leaves the ordinary window.
    const Case cases[] = {
        { "store 1.10 is newer than 1.9", "1.10", "1.9", std::nullopt, true, Outcome::window },
        { "store 1.9 against 1.10", "1.9", "1.10", std::nullopt, true, Outcome::nothing },
        { "equal versions in the background", "2.5", "2.5", std::nullopt, true, Outcome::nothing },
        { "equal versions in the foreground", "2.5", "2.5", std::nullopt, false, Outcome::latest },
        { "foreground window has no skip button", "2.6", "2.5", std::nullopt, false, Outcome::windowWithoutSkip },
        { "empty feed body", "2.0", "1.9", "", true, Outcome::window },
        { "feed without rules", "2.0", "1.9", feed(""), true, Outcome::window },
        { "force true", "2.0", "1.9", feed("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>"), true,
            Outcome::forced },
        { "force 1", "2.0", "1.9", feed("<ForceUpdateToTheLatest>1</ForceUpdateToTheLatest>"), true, Outcome::forced },
        { "force TRUE", "2.0", "1.9", feed("<ForceUpdateToTheLatest>TRUE</ForceUpdateToTheLatest>"), true,
            Outcome::forced },
        { "force yes", "2.0", "1.9", feed("<ForceUpdateToTheLatest>yes</ForceUpdateToTheLatest>"), true,
            Outcome::forced },
        { "force 0", "2.0", "1.9", feed("<ForceUpdateToTheLatest>0</ForceUpdateToTheLatest>"), true, Outcome::window },
        { "force false", "2.0", "1.9", feed("<ForceUpdateToTheLatest>false</ForceUpdateToTheLatest>"), true,
            Outcome::window },
        { "force for another bundle", "2.0", "1.9",
            feed("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>", "com.example.other"), true, Outcome::window },
        { "force without a bundle identifier", "2.0", "1.9",
            "<Update><ForceUpdateToTheLatest>true</ForceUpdateToTheLatest></Update>", true, Outcome::window },
        { "minimum 2.0 above 1.9.9", "2.1", "1.9.9", feed("<MiniVersion>2.0</MiniVersion>"), true, Outcome::forced },
        { "minimum 2.0 reached", "2.1", "2.0", feed("<MiniVersion>2.0</MiniVersion>"), true, Outcome::window },
        { "expired date", "2.0", "1.9", feed("<ExpiredDate>2024-12-31</ExpiredDate>"), true, Outcome::expired },
        { "date not yet reached", "2.0", "1.9", feed("<ExpiredDate>2025-06-01</ExpiredDate>"), true, Outcome::window },
        { "malformed date is skipped", "2.0", "1.9",
            feed("<ExpiredDate>31.12.2024</ExpiredDate><ExpiredOSVersion>14.0</ExpiredOSVersion>"), true,
            Outcome::systemExpired },
        { "system 14.7.1 on or after 14.0", "2.0", "1.9", feed("<ExpiredOSVersion>14.0</ExpiredOSVersion>"), true,
            Outcome::systemExpired },
        { "system 14.7.1 before 15.0", "2.0", "1.9", feed("<ExpiredOSVersion>15.0</ExpiredOSVersion>"), true,
            Outcome::window },
        { "force wins over expiry", "2.0", "1.9",
            feed("<ExpiredDate>2024-01-01</ExpiredDate><ForceUpdateToTheLatest>1</ForceUpdateToTheLatest>"), true,
            Outcome::forced },
        { "malformed feed", "2.0", "1.9", "<Update><ForceUpdateToTheLatest>true</Update>", true, Outcome::window },
        { "not a feed at all", "2.0", "1.9", "{\"json\": true}", true, Outcome::window },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRunningVersion(c.running);
        serveStore(storeReply(c.storeVersion, "Notes of " + c.storeVersion));
        configure(c.feedBody ? std::optional(server->url("/feed.xml")) : std::nullopt);
        if (c.feedBody)
            serveFeed(*c.feedBody);
        // Queued now because the alert asks for its answer while the check is running.
        if (c.outcome == Outcome::latest)
            presenter->answerAlert(NSAlertFirstButtonReturn);
        bool blocking
            = c.outcome == Outcome::forced || c.outcome == Outcome::expired || c.outcome == Outcome::systemExpired;
        // The second button is Quit, so no row opens the store; the last line of the test confirms
        // that.
        if (blocking)
            presenter->answerAlert(NSAlertSecondButtonReturn);
        // The presenter keeps its alerts over all rows, so each row looks at the increase and not
        // the total.
        auto alertsBefore = presenter->alerts().size();
        exits = 0;

        check(c.background);

        auto window = shownWindow();
        bool windowExpected = c.outcome == Outcome::window || c.outcome == Outcome::windowWithoutSkip;
        EXPECT_EQ(window != nullptr, windowExpected);
        if (window && windowExpected) {
            EXPECT_EQ(window->window()->title(), "New version found: " + c.storeVersion);
            EXPECT_EQ(window->vc()->info(), "Notes of " + c.storeVersion);
            EXPECT_EQ(window->vc()->skipBtn()->isHidden(), c.outcome == Outcome::windowWithoutSkip);
            EXPECT_TRUE(window->window()->isKeyWindow());
        }
        EXPECT_EQ(exits, blocking ? 1 : 0);
        auto& alerts = presenter->alerts();
        ASSERT_EQ(alerts.size() - alertsBefore, (blocking || c.outcome == Outcome::latest) ? 1u : 0u);
        if (alerts.size() > alertsBefore) {
            auto& alert = alerts.back();
            EXPECT_EQ(alert.messageText, "Kind tips");
            // The up-to-date text is preceded by the running version, 2.5 in the only row that
            // expects it.
            const char* expected = c.outcome == Outcome::latest ? "2.5 Latest version"
                : c.outcome == Outcome::forced                  ? "Force Update Tips"
                : c.outcome == Outcome::expired                 ? "This version of Clickora has expired."
                                                                : "OS Expire Tips";
            EXPECT_EQ(alert.informativeText, expected);
        }
        // A window left open would be found by shownWindow() in the next row and hide a missing or
        // unwanted one.
        if (window)
            window->close();
        clock().runUntilIdle();
        // An answer nobody asked for would be consumed by an alert in a later row, so none may
        // remain.
        EXPECT_EQ(presenter->pendingAnswerCount(), 0u);
    }
    EXPECT_TRUE(openedURLs().empty());
}

TEST_F(UpdateManager, BlockingAlertOpensTheStoreOnlyFromItsFirstButton)
{
    serveStore(storeReply("2.0"));
    serveFeed(feed("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>"));
    presenter->answerAlert(NSAlertFirstButtonReturn);
    check(true);
    ASSERT_EQ(presenter->alerts().size(), 1u);
    // The order matters: the first button leads to the store and the second only quits.
    EXPECT_EQ(presenter->alerts()[0].buttons, (std::vector<std::string> { "Click to update", "Quit" }));
    EXPECT_EQ(openedURLs(), (std::vector<std::string> { "itms-apps://store.example/cn/app/id1234567890" }));
    // Going to the store does not spare the application: it ends after either button.
    EXPECT_EQ(exits, 1);

    // An address that cannot form a URL opens nothing; the application still ends.
    QZUpdateManager::shared()->setAppStoreUrl("not a url");
    presenter->answerAlert(NSAlertFirstButtonReturn);
    check(true);
    // Still the one address from the first check, since the list accumulates.
    EXPECT_EQ(openedURLs().size(), 1u);
    EXPECT_EQ(exits, 2);
    // The manager is shared with the other tests, so its address is put back.
    QZUpdateManager::shared()->setAppStoreUrl("itms-apps://store.example/cn/app/id1234567890");
}

TEST_F(UpdateManager, ExpiryStartsAfterMidnightShanghaiTime)
{
    // The clock starts at 2025-01-01 00:00 UTC; 2025-01-02 begins in Shanghai at 16:00 UTC.
    serveStore(storeReply("2.0"));
    serveFeed(feed("<ExpiredDate>2025-01-02</ExpiredDate>"));
    // 16 hours are 57600 seconds, which brings the clock to exactly midnight in Shanghai, eight
    // hours ahead of UTC. At that instant the version still counts as valid.
    clock().advance(16 * 3600);
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
    EXPECT_TRUE(presenter->alerts().empty());
    shownWindow()->close();

    // One second past midnight is enough, so the comparison is strict.
    clock().advance(1);
    presenter->answerAlert(NSAlertSecondButtonReturn);
    check(true);
    ASSERT_EQ(presenter->alerts().size(), 1u);
    // An expired version is offered as a download, whereas the forced alert says "Click to
    // update".
    EXPECT_EQ(presenter->alerts()[0].buttons, (std::vector<std::string> { "Click to download", "Quit" }));
    EXPECT_EQ(exits, 1);
}

TEST_F(UpdateManager, FeedValuesDoNotCarryOverBetweenChecks)
{
    serveStore(storeReply("2.0"));
    // A feed that cannot be parsed imposes nothing, so the check ends in the ordinary window.
    serveFeed("<broken");
    check(true);
    ASSERT_NE(shownWindow(), nullptr);
    shownWindow()->close();

    // A parse error earlier does not disable a later feed.
    serveFeed(feed("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>"));
    presenter->answerAlert(NSAlertSecondButtonReturn);
    check(true);
    EXPECT_EQ(exits, 1);

    // The maker withdrew the force: the earlier value does not stay.
    serveFeed(feed(""));
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
    // The count stays at the one exit from the forced check before.
    EXPECT_EQ(exits, 1);
}

TEST_F(UpdateManager, SkippedVersionIsNotOfferedAgainInTheBackground)
{
    serveStore(storeReply("3.2"));
    // Without a feed nothing can force the update, so the skipped version alone decides the later
    // checks.
    configure(std::nullopt);
    check(true);
    auto window = shownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->vc()->skipBtn()->isHidden());
    // The click has to do two things: store the offered version in the preferences and close the
    // window.
    window->vc()->skipBtn()->performClick();
    clock().runUntilIdle();
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("QZUpdateSkipVersion"), "3.2");

    check(true);
    EXPECT_EQ(shownWindow(), nullptr);

    // The foreground shows it again, without the skip button.
    check(false);
    ASSERT_NE(shownWindow(), nullptr);
    EXPECT_TRUE(shownWindow()->vc()->skipBtn()->isHidden());
    shownWindow()->close();

    // The skip covers exactly the stored version: 3.3 differs from 3.2 and is offered again.
    serveStore(storeReply("3.3"));
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
}

TEST_F(UpdateManager, SkipButtonNeedsTheApplicationsConsent)
{
    serveStore(storeReply("3.2"));
    configure(std::nullopt, false);
    check(true);
    ASSERT_NE(shownWindow(), nullptr);
    // A background check would otherwise show the button, so it is hidden here by the missing
    // consent alone.
    EXPECT_TRUE(shownWindow()->vc()->skipBtn()->isHidden());
}

TEST_F(UpdateManager, UnusableStoreRepliesShowNothingInTheBackground)
{
    struct Reply {
        const char* name;
        std::string body;
        int status;
        bool upToDate; // a usable object: the foreground says the version is the latest
    };
    // Two kinds of failure are told apart. A reply that is not a successful JSON object stays
    // silent even in the foreground. An object without a usable result, for instance one offering
    // 9.0 without notes, counts as "no newer version" and gives the alert in the foreground.
    const Reply replies[] = {
        { "server error", storeReply("9.0"), 500, false },
        { "not found", "", 404, false },
        { "empty body", "", 200, false },
        { "not JSON", "<html>", 200, false },
        { "JSON array", "[1, 2]", 200, false },
        { "count 0", R"({"resultCount":0,"results":[]})", 200, true },
        { "count as text", R"({"resultCount":"1","results":[{"version":"9.0","releaseNotes":""}]})", 200, true },
        { "no results", R"({"resultCount":1})", 200, true },
        { "result not an object", R"({"resultCount":1,"results":[7]})", 200, true },
        { "version a number", R"({"resultCount":1,"results":[{"version":9,"releaseNotes":""}]})", 200, true },
        { "notes missing", R"({"resultCount":1,"results":[{"version":"9.0"}]})", 200, true },
    };
    for (auto& reply : replies) {
        SCOPED_TRACE(reply.name);
        serveStore(reply.body, reply.status);
        // The background check runs first with no answer queued, since it must not raise an alert
        // for any of these replies.
        check(true);
        EXPECT_EQ(shownWindow(), nullptr);
        EXPECT_TRUE(presenter->alerts().empty());

        if (reply.upToDate)
            presenter->answerAlert(NSAlertFirstButtonReturn);
        check(false);
        EXPECT_EQ(shownWindow(), nullptr);
        EXPECT_EQ(presenter->alerts().size(), reply.upToDate ? 1u : 0u);
        // A fresh presenter resets the alert count to zero, so the exact totals above hold for
        // each row.
        presenter = std::make_shared<ScriptedPresenter>();
        Presenter::setCurrent(presenter);
    }
    EXPECT_EQ(exits, 0);
}

TEST_F(UpdateManager, RunningVersionMissingCountsAsUpToDate)
{
    setRunningVersion(std::nullopt);
    serveStore(storeReply("9.0"));
    presenter->answerAlert(NSAlertFirstButtonReturn);
    check(false);
    ASSERT_EQ(presenter->alerts().size(), 1u);
    // With no running version to put in front, the text stands alone; compare "2.5 Latest version"
    // in the decision table.
    EXPECT_EQ(presenter->alerts()[0].informativeText, "Latest version");
    EXPECT_EQ(shownWindow(), nullptr);
}

TEST_F(UpdateManager, TimeoutsAndUnreachableFeedsEndQuietly)
{
    // Shortens the manager's wait so that the stalled responses below end the check soon.
    ScopedEnvironment timeout("QZ_UPDATE_TIMEOUT", "0.2");
    server->setResponse("/lookup", { .stall = true });
    check(false);
    // A single request shows that the lookup is not repeated and that the feed is not fetched
    // without a store answer.
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_TRUE(presenter->alerts().empty());

    // A feed that times out or fails is ignored: the ordinary window.
    serveStore(storeReply("2.0"));
    // The store has already reported a newer version, so losing the feed must not lose the offer.
    server->setResponse("/feed.xml", { .stall = true });
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
    shownWindow()->close();
    serveFeed("gone", 503);
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
    shownWindow()->close();

    // Addresses that are no URL stop the check (lookup) or skip the feed.
    configure("::not a url::");
    check(true);
    EXPECT_NE(shownWindow(), nullptr);
    QZUpdateManager::shared()->setAppUpdateUrl("::not a url::");
    // Requests accumulate over the test, so the count is noted here and must be unchanged after
    // the check.
    auto before = server->requests().size();
    check(false);
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(UpdateManager, ParserDelegateKeepsTheLastChunkAndIgnoresOtherText)
{
    auto delegate = makeObject<QZUpdateXMLParserDelegate>();
    // Each call makes a new parser but reuses the one delegate, so the test also shows what the
    // delegate keeps or clears between documents.
    auto parse = [&](const std::string& xml) {
        XMLParser parser(Data(xml.begin(), xml.end()));
        // This form of shared_ptr shares ownership with `delegate` while pointing to it as the
        // parser's delegate type.
        parser.setDelegate(std::shared_ptr<XMLParserDelegate>(delegate, delegate.get()));
        return parser.parse();
    };
    EXPECT_TRUE(parse("<a x=\"1\"><n:Wrap><MiniVersion>2.&#x33;</MiniVersion>stray<Unknown>u</Unknown></n:Wrap></a>"));
    ASSERT_TRUE(delegate->update());
    // The character reference splits the text into the pieces "2." and "3"; the later piece
    // replaces the earlier one instead of being joined to it.
    EXPECT_EQ(delegate->update()->MiniVersion, "3");
    EXPECT_FALSE(delegate->update()->Name);
    // Nothing remains current after the document ends, so later text cannot be credited to an old
    // element.
    EXPECT_EQ(delegate->currentElement(), std::nullopt);

    // Entity declarations are refused rather than expanded.
    EXPECT_FALSE(parse("<!DOCTYPE a [<!ENTITY e \"boom\">]><a><Name>&e;</Name></a>"));
    // The update from the first document is gone as well: a refused document does not leave
    // earlier values behind.
    EXPECT_FALSE(delegate->update());
}

TEST(UpdateFeedValue, ForceUpdateText)
{
    // Forcing is the default: only "false" in exactly this spelling and whole numbers equal to
    // zero, with or without a sign, turn it off. "007" is seven and forces; " 0" and "1.0" are not
    // plain whole numbers and force too.
    const std::pair<const char*, bool> cases[] = { { "true", true }, { "false", false }, { "0", false },
        { "+0", false }, { "-0", false }, { "007", true }, { "-3", true }, { "", true }, { "+", true },
        { "TRUE", true }, { "False", true }, { " 0", true }, { "1.0", true } };
    for (auto& [text, value] : cases)
        EXPECT_EQ(QZUpdateXMLModel::forceUpdateValue(text), value) << '"' << text << '"';
}

} // namespace
