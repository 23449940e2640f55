/*
 * Checks when an application's rating prompt appears and how a review period's dates are read. The
 * prompt tests seed the "QZAppRating" dictionary in user defaults or start from none, call
 * launch(), then move the fixture's clock past the ten-second delay. Outcomes are read from the
 * stored dictionary, from the URLs the session was asked to open, and from a request counter. No
 * code here resets that counter, so tests take its value first and compare differences.
 */
#include "Clock.h"
#include "NSProcessInfo.h"
#include "NSUserDefaults.h"
#include "QZAppRating.h"
#include "QZAppleReview.h"
#include "SKStoreReviewController.h"
#include "SessionTestFixture.h"
#include "TestBundle.h"

#include <gtest/gtest.h>

namespace {

// Stored times and advance() both count in seconds, so three days are 259200.
constexpr double kDay = 86400;

// Gives each test fresh defaults and an application bundle that declares the itms-apps scheme, the
// one used by the write-review URL that a later test expects.
class QZAppRatingPrompt : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        m_store.emplace(home().path("Applications/App Store.app"));
        m_store->setInfo({ { "CFBundleIdentifier", Value("com.example.appstore") },
            { "CFBundleName", Value("App Store") }, { "CFBundleExecutable", Value("App Store") },
            { "CFBundleURLTypes",
                Value(
                    Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("itms-apps") }) } }) }) } });
        // The path climbs out of the resources folder to put an empty file where
        // CFBundleExecutable says the program is.
        m_store->writeResource("../MacOS/App Store", "");
    }
    void TearDown() override
    {
        // The version override sits on the shared process object, so without this the 14.6 set by
        // one test would reach the tests after it.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        NSUserDefaults::resetStandardUserDefaults();
        m_store.reset();
        SessionTestFixture::TearDown();
    }
    // The application's own values.
    void launch() { QZAppRating::showWith("123456", 10, 3, 365, 10); }
    // Returns a copy, empty when nothing usable is stored, so a lookup with [] that inserts a key
    // leaves the defaults untouched.
    Dictionary state()
    {
        return NSUserDefaults::standardUserDefaults()->dictionaryForKey("QZAppRating").value_or(Dictionary {});
    }
    // Replaces the whole dictionary: a key left out, such as AppRateLastShowTime, does not survive
    // from an earlier case.
    void setState(Dictionary state) { NSUserDefaults::standardUserDefaults()->setObject(Value(state), "QZAppRating"); }
    double now() { return Clock::current()->date().timeIntervalSince1970(); }
    // Gathers the URLs of the session's requests so far, so a later count still includes pages
    // opened earlier in the same test.
    std::vector<std::string> openedURLs()
    {
        std::vector<std::string> urls;
        for (auto& request : session().launchRequests())
            urls.insert(urls.end(), request.urls.begin(), request.urls.end());
        return urls;
    }

    std::optional<TestBundle> m_store;
};

TEST_F(QZAppRatingPrompt, FirstLaunchIsRecordedAndShowsNothing)
{
    auto requests = SKStoreReviewController::requestCountForTesting();
    launch();
    auto first = state();
    EXPECT_DOUBLE_EQ(*first["AppRateFirstLaunchTime"].toDouble(), now());
    EXPECT_EQ(first["AppRateExecCount"].toInt64(), 1);
    EXPECT_FALSE(first.count("AppRateLastShowTime"));
    advance(20 * kDay);
    EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests);
}

TEST_F(QZAppRatingPrompt, TenthLaunchAfterThreeDaysPromptsAfterTheDelay)
{
    auto requests = SKStoreReviewController::requestCountForTesting();
    double first = now();
    setState({ { "AppRateFirstLaunchTime", Value(first - 3 * kDay) }, { "AppRateExecCount", Value(8) } });
    launch(); // ninth
    // Eleven seconds outlast the delay, so an unchanged counter means that no prompt was
    // scheduled, not that one is still waiting.
    advance(11);
    EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests);
    EXPECT_EQ(state()["AppRateExecCount"].toInt64(), 9);

    double tenth = now();
    launch(); // tenth, exactly three days and 11 seconds after the first
    advance(9.9);
    EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests);
    advance(0.1);
    EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests + 1);
    auto after = state();
    EXPECT_EQ(after["AppRateExecCount"].toInt64(), 0);
    // The stored time is when the prompt appeared, ten seconds after the launch, not the launch
    // itself.
    EXPECT_DOUBLE_EQ(*after["AppRateLastShowTime"].toDouble(), tenth + 10);
    EXPECT_DOUBLE_EQ(*after["AppRateFirstLaunchTime"].toDouble(), first - 3 * kDay);
}

// Every case starts with a count of 25, well over the minimum of 10, so the day conditions alone
// decide. Both bounds are inclusive: an age of 259200 seconds prompts, 259199 does not.
TEST_F(QZAppRatingPrompt, DayConditionsAtTheirBoundsAndBeyond)
{
    struct Case {
        const char* name;
        double firstAgo;
        std::optional<Value> lastShow; // a real number is days before now
        bool prompts;
    } cases[] = {
        { "exactly three days", 3 * kDay, std::nullopt, true },
        { "one second short", 3 * kDay - 1, std::nullopt, false },
        { "last prompt exactly a year ago", 400 * kDay, Value(365.0), true },
        { "last prompt within the year", 400 * kDay, Value(364.0), false },
        { "mistyped last show time counts as never", 400 * kDay, Value("yesterday"), true },
    };
    // Zero and negative stored times count as never shown.
    for (double stored : { 0.0, -1.0 }) {
        setState({ { "AppRateFirstLaunchTime", Value(now() - 400 * kDay) }, { "AppRateExecCount", Value(25) },
            { "AppRateLastShowTime", Value(stored) } });
        auto requests = SKStoreReviewController::requestCountForTesting();
        launch();
        advance(10);
        EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests + 1) << stored;
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary initial { { "AppRateFirstLaunchTime", Value(now() - c.firstAgo) },
            { "AppRateExecCount", Value(25) } };
        if (c.lastShow) {
            // A number becomes a time, so 364.0 is stored as now minus 31449600 seconds; a string
            // yields no number and is stored as it is.
            auto days = c.lastShow->toDouble();
            initial["AppRateLastShowTime"] = days ? Value(now() - *days * kDay) : *c.lastShow;
        }
        setState(initial);
        auto requests = SKStoreReviewController::requestCountForTesting();
        launch();
        // A count beyond the minimum keeps growing while the days are not met.
        EXPECT_EQ(state()["AppRateExecCount"].toInt64(), 26);
        // The count has to be read before this step, because a prompt that appears sets it back to
        // 0.
        advance(10);
        EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests + (c.prompts ? 1 : 0));
    }
}

// An unusable first launch time is replaced by the current time, so the age is zero days and even
// 50 launches bring no prompt.
TEST_F(QZAppRatingPrompt, ZeroOrMistypedFirstLaunchRestartsTheDayCount)
{
    for (auto first : { Value(0.0), Value("long ago") }) {
        setState({ { "AppRateFirstLaunchTime", first }, { "AppRateExecCount", Value(50) } });
        auto requests = SKStoreReviewController::requestCountForTesting();
        launch();
        EXPECT_DOUBLE_EQ(*state()["AppRateFirstLaunchTime"].toDouble(), now());
        advance(10);
        EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests);
    }
    // A stored value that is no dictionary reads as empty.
    NSUserDefaults::standardUserDefaults()->setObject(Value("broken"), "QZAppRating");
    launch();
    EXPECT_EQ(state()["AppRateExecCount"].toInt64(), 1);
}

TEST_F(QZAppRatingPrompt, BeforeMacOS15TheWriteReviewPageOpens)
{
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 14, 6, 0 });
    auto requests = SKStoreReviewController::requestCountForTesting();
    setState({ { "AppRateFirstLaunchTime", Value(now() - 10 * kDay) }, { "AppRateExecCount", Value(9) } });
    launch();
    advance(10);
    EXPECT_EQ(SKStoreReviewController::requestCountForTesting(), requests);
    EXPECT_EQ(
        openedURLs(), (std::vector<std::string> { "itms-apps://apps.apple.com/app/id123456?action=write-review" }));

    // No URL of the identifier: nothing opens, yet the prompt counts as shown.
    setState({ { "AppRateFirstLaunchTime", Value(now() - 10 * kDay) }, { "AppRateExecCount", Value(9) } });
    // The state seeded just above has no last show time; with the one left by the first prompt,
    // the 365-day condition would hold this one back.
    QZAppRating::showWith("12 34", 10, 3, 365, 10);
    advance(10);
    EXPECT_EQ(openedURLs().size(), 1u);
    EXPECT_EQ(state()["AppRateExecCount"].toInt64(), 0);
}

TEST(QZAppleReviewWindow, DatesInShanghaiTime)
{
    QZAppleReview::set("2000-01-01 00:00:00", "2999-01-01 08:00:00");
    ASSERT_TRUE(QZAppleReview::shared()->beginDate());
    // Midnight in Shanghai is 16:00 UTC of the day before.
    EXPECT_DOUBLE_EQ(QZAppleReview::shared()->beginDate()->timeIntervalSince1970(), 946656000.0);
    EXPECT_TRUE(QZAppleReview::isReviewing());
    // An unreadable begin date clears the earlier one instead of keeping it, and without a begin
    // date no review period is active.
    QZAppleReview::set("not a date", "2999-01-01 08:00:00");
    EXPECT_FALSE(QZAppleReview::shared()->beginDate());
    EXPECT_FALSE(QZAppleReview::isReviewing());
}

}
