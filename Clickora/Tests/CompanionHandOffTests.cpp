#include "Const.h"
#include "ExecutorTestFixture.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSPasteboard.h"
#include "PackwellToolModel.h"
#include "PlatformPaths.h"
#include "QZUserDefaults.h"
#include "SnapbayToolModel.h"
#include "String+Path.h"
#include "TestBundle.h"

#include <filesystem>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// The companion applications as bundles of the in-process session, which records launches instead of starting
// processes; a second connection stands for a running edition and sees the notifications posted.
class CompanionHandOffTest : public ExecutorTestFixture {
protected:
    void SetUp() override
    {
        ExecutorTestFixture::SetUp();
        // The group is registered first, since the removals below address the suite by this name.
        QZUserDefaults::shared().addGroupWithName(kPackwellGroupIdentifier);
        // A leftover "config" with a rightMenu would send a request down the URL route instead of
        // the notification route, and a leftover request would satisfy a check that expects a new
        // one.
        for (auto key :
            { "config", "FinderSyncSelectedUrls", "DicOfCompressFromFinderSync", "DicOfDecompressFromFinderSync" })
            QZUserDefaults::shared().removeObjectForGroup(kPackwellGroupIdentifier, key);
        m_observer = ModelTestEnvironment::session().connect(424242);
        // The handler captures this and writes to m_posted, so the connection has to be gone
        // before the fixture is; TearDown drops it first.
        m_observer->setEventHandler([this](const std::string& event, const Dictionary& payload) {
            if (event == "notification")
                m_posted.push_back(payload.at("name").toString().value_or(""));
        });
        // The IsEmpty checks on m_posted say something only about the names subscribed here, so a
        // new notification has to be added to this list before a test can rule it out.
        for (auto name : { "CompressFromFinderSync", "DecompressFromFinderSync", "PinFromPasteboardByClickora",
                 "ScreenShotsByFernlakeGroup" })
            m_observer->request("subscribe", { { "name", Value(name) } });
        m_launchesBefore = ModelTestEnvironment::session().launchRequests().size();
    }
    void TearDown() override
    {
        m_observer.reset();
        // The bundles sit in the applications directory rather than in the test's own folder. One
        // left behind would count as an installed edition in the next test.
        for (auto& bundle : m_bundles)
            fs::remove_all(bundle);
        ExecutorTestFixture::TearDown();
    }

    // Writes a bundle with just enough Info dictionary to be found by identifier. Without a scheme
    // no CFBundleURLTypes entry is written, so the bundle declares no URL it could open.
    void install(const std::string& name, const std::string& identifier, const std::string& scheme = "")
    {
        auto path = PlatformPaths::applicationsDirectories().front() + "/" + name + ".app";
        Dictionary info { { "CFBundleIdentifier", Value(identifier) }, { "CFBundleName", Value(name) },
            { "CFBundleExecutable", Value(name) } };
        if (!scheme.empty())
            info["CFBundleURLTypes"]
                = Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value(scheme) }) } }) });
        TestBundle(path).setInfo(info, true);
        m_bundles.push_back(path);
    }
    // Registers the identifier over the observer's connection, so the application counts as
    // running without a process. A failed ASSERT_TRUE leaves only this helper; the calling test
    // still goes on.
    void markRunning(const std::string& identifier)
    {
        ASSERT_TRUE(m_observer->request("registerRunning", { { "bundleIdentifier", Value(identifier) } }).ok());
    }
    // The bundles launched since the test began, by folder name.
    std::vector<std::string> launched() const
    {
        std::vector<std::string> names;
        auto& requests = ModelTestEnvironment::session().launchRequests();
        for (auto i = m_launchesBefore; i < requests.size(); ++i)
            names.push_back(String::lastPathComponent(requests[i].bundlePath));
        return names;
    }
    static std::optional<Value> packwellValue(const std::string& key)
    {
        return QZUserDefaults::shared().objectForGroup(kPackwellGroupIdentifier, key);
    }
    void advance(double seconds) { clock().advance(seconds); }

    std::shared_ptr<InProcessConnection> m_observer;
    std::vector<std::string> m_posted;
    std::vector<std::string> m_bundles;
    std::size_t m_launchesBefore { 0 };
};

TEST_F(CompanionHandOffTest, ARunningPackwellGetsTheRequestThenTheNotificationThenTheKeyGoes)
{
    install("Packwell", kPackwellBundleIdentifier);
    markRunning(kPackwellBundleIdentifier);
    // Both names need escaping: the space becomes %20 and the percent sign itself %25. The two
    // file URLs are then joined with a bar into one string.
    auto a = m_work + "/a b.txt";
    auto b = m_work + "/c%d.txt";
    makeObject<PackwellToolModel>(PackwellToolType::compressZIP, true)->execute({ a, b });

    EXPECT_EQ(packwellValue("DicOfCompressFromFinderSync"),
        Value(Dictionary { { "Files", Value("file://" + m_work + "/a%20b.txt|file://" + m_work + "/c%25d.txt") },
            { "Type", Value("zip") }, { "Method", Value("-mx1") }, { "Separate", Value("0") } }));
    // The steps bracket a delay of half a second: nothing at 0.49, the notification by 0.51. The
    // key must outlive the notification, because the receiver reads the request from it; by 1.01
    // it is gone.
    advance(0.49);
    EXPECT_THAT(m_posted, IsEmpty());
    advance(0.02);
    EXPECT_THAT(m_posted, ElementsAre("CompressFromFinderSync"));
    EXPECT_TRUE(packwellValue("DicOfCompressFromFinderSync"));
    advance(0.5);
    EXPECT_FALSE(packwellValue("DicOfCompressFromFinderSync"));
    EXPECT_THAT(launched(), IsEmpty());
}

TEST_F(CompanionHandOffTest, PackwellNotRunningIsLaunchedAndNoNotificationFollows)
{
    install("Packwell", kPackwellBundleIdentifier);
    makeObject<PackwellToolModel>(PackwellToolType::extractToCurrentFloder, true)->execute({ m_work + "/x.zip" });
    EXPECT_EQ(packwellValue("DicOfDecompressFromFinderSync"),
        Value(Dictionary { { "Files", Value("file://" + m_work + "/x.zip") }, { "DeleteArchive", Value("0") },
            { "Separate", Value("0") } }));
    // The launch is recorded before the clock moves at all. The request is already in the defaults
    // by then, ready for the application to read as it starts.
    EXPECT_THAT(launched(), ElementsAre("Packwell.app"));
    advance(0.5);
    EXPECT_FALSE(packwellValue("DicOfDecompressFromFinderSync"));
    // This brings the clock to 1.5 seconds, well past the moment at which a running edition would
    // have been notified.
    advance(1);
    EXPECT_THAT(m_posted, IsEmpty());
}

TEST_F(CompanionHandOffTest, PackwellsOwnMenuEntryIsCalledInTheSchemeOfThePaidEdition)
{
    install("Packwell", kPackwellBundleIdentifier, "Packwell");
    install("Packwell Pro", kPackwellProBundleIdentifier, "PackwellPro");
    // The index in the URL is the position in the stored array, counting entries that are no use
    // as menu items. Preview is 0, the empty dictionary 1, the string 2, so "Compress as zip"
    // gives index=3, although it is stored as disabled.
    QZUserDefaults::shared().setObjectForGroup(kPackwellGroupIdentifier, "config",
        Value(Dictionary { { "rightMenu",
            Value(Array { Value(Dictionary { { "item", Value("Preview") } }), Value(Dictionary {}), Value("odd"),
                Value(Dictionary { { "item", Value("Compress as zip") }, { "enable", Value(false) } }) }) } }));
    auto file = m_work + "/report.txt";
    makeObject<PackwellToolModel>(PackwellToolType::compressZIP, true)->execute({ file });
    // This route stores the plain path in an array, not the escaped file URL of the request
    // dictionary.
    EXPECT_EQ(packwellValue("FinderSyncSelectedUrls"), Value(Array { Value(file) }));
    auto& requests = ModelTestEnvironment::session().launchRequests();
    ASSERT_THAT(launched(), ElementsAre("Packwell Pro.app"));
    EXPECT_THAT(requests.back().urls, ElementsAre("PackwellPro://finderSync?index=3"));
    EXPECT_FALSE(packwellValue("DicOfCompressFromFinderSync"));

    // Not in the layout, neither running: the paid edition (still starting) is launched by name, and the
    // request goes 0.5 s after that launch.
    makeObject<PackwellToolModel>(PackwellToolType::compress7Z, true)->execute({ file });
    EXPECT_TRUE(packwellValue("DicOfCompressFromFinderSync"));
    advance(0.51);
    EXPECT_FALSE(packwellValue("DicOfCompressFromFinderSync"));
    // The list still holds one entry, from the first request; the second one added no launch.
    EXPECT_THAT(launched(), ElementsAre("Packwell Pro.app"));
    EXPECT_THAT(m_posted, IsEmpty());
}

TEST_F(CompanionHandOffTest, WithoutAnEditionOnlyTheStorePageOpens)
{
    LogCapture log;
    makeObject<PackwellToolModel>(PackwellToolType::compress7Z, true)->execute({ m_work + "/a.txt" });
    makeObject<SnapbayToolModel>(SnapbayToolType::screenshot, true)->execute({});
    // Only the part before the number is compared, so the check holds for either application's
    // store page.
    EXPECT_TRUE(log.contains("打开链接: https://apps.apple.com/app/id"));
    EXPECT_FALSE(packwellValue("DicOfCompressFromFinderSync"));
    advance(2);
    EXPECT_THAT(m_posted, IsEmpty());
}

TEST_F(CompanionHandOffTest, PinningLaunchesSnapbayWithOnlyTheImagesOnTheDragPasteboard)
{
    install("Snapbay", kSnapbayBundleIdentifier);
    install("Snapbay Pro", kSnapbayProBundleIdentifier);
    // A folder with an image extension: the name alone would let it through, so its absence from
    // the result shows that folders are left out.
    fs::create_directories(m_work + "/Album.png");
    auto drag = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
    drag->clearContents();
    drag->setString("older", NSPasteboardTypeString);

    // No image: the pasteboard keeps what it had and nothing is posted.
    makeObject<SnapbayToolModel>(SnapbayToolType::stickerAndMarkup, true)->execute({ m_work + "/notes.txt" });
    EXPECT_EQ(drag->stringForType(NSPasteboardTypeString), std::optional<std::string>("older"));
    EXPECT_THAT(launched(), IsEmpty());

    // Of the four paths two remain. The test writes neither picture, so the extension decides, and
    // HEIC in capitals counts as well.
    makeObject<SnapbayToolModel>(SnapbayToolType::stickerAndMarkup, true)
        ->execute({ m_work + "/one.png", m_work + "/Album.png", m_work + "/notes.txt", m_work + "/two.HEIC" });
    std::vector<std::string> urls;
    for (auto& url : drag->readURLs())
        urls.push_back(url->path());
    EXPECT_THAT(urls, ElementsAre(m_work + "/one.png", m_work + "/two.HEIC"));
    // The old string is gone: writing the images replaced the contents instead of adding to them.
    EXPECT_FALSE(drag->stringForType(NSPasteboardTypeString));
    // Both installed, neither running: the paid edition, and the notification half a second later.
    EXPECT_THAT(launched(), ElementsAre("Snapbay Pro.app"));
    advance(0.49);
    EXPECT_THAT(m_posted, IsEmpty());
    advance(0.02);
    EXPECT_THAT(m_posted, ElementsAre("PinFromPasteboardByClickora"));

    // Running: the screenshot request goes at once.
    markRunning(kSnapbayBundleIdentifier);
    makeObject<SnapbayToolModel>(SnapbayToolType::screenshot, true)->execute({});
    // The clock was not moved after the second execute, so the new entry was posted without the
    // half-second wait.
    EXPECT_THAT(m_posted, ElementsAre("PinFromPasteboardByClickora", "ScreenShotsByFernlakeGroup"));
}

} // namespace
