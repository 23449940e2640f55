/*
 * Tests how access to files and folders is requested through an open panel, kept as bookmarks in
 * the user defaults and found again later. A test queues the panel's answers on a scripted
 * presenter, makes a request, and runs the clock so that the panel opens and the completion is
 * called. A lookup goes from the requested path up through its parents, so a granted folder covers
 * what lies below it. Restarts are imitated with a new instance on the same stored defaults, and
 * the operating system version is overridden because it decides whether the root may be granted.
 */
#include "NSButton.h"
#include "NSOpenPanel.h"
#include "NSProcessInfo.h"
#include "NSUserDefaults.h"
#include "PlatformTestFixture.h"
#include "QZFileAccess.h"
#include "ScriptedPresenter.h"
#include "SecurityScopedBookmark.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Gives each test its own home folder with Documents/Work/notes.txt in it, empty bookmark state
// and a presenter without queued answers.
class QZFileAccessGrants : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        m_home.emplace();
        // Follows the creation of the home, so that defaults cached from an earlier test are
        // dropped and the next use starts from the new one.
        NSUserDefaults::resetStandardUserDefaults();
        SecurityScopedBookmark::resetForTesting();
        Presenter::setCurrent(m_presenter);
        std::filesystem::create_directories(path("Documents/Work"));
        std::ofstream(path("Documents/Work/notes.txt")) << "notes";
    }
    void TearDown() override
    {
        Presenter::setCurrent(nullptr);
        // The version set by access() is process-wide and would carry over into later tests if it
        // were not cleared here.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        NSUserDefaults::resetStandardUserDefaults();
        // The home goes only after the defaults have been reset, because path() and the stored
        // bookmarks refer to it.
        m_home.reset();
        PlatformTestFixture::TearDown();
    }
    std::string path(const std::string& relative) { return m_home->path(relative); }
    // A fresh instance, as after a restart.
    std::shared_ptr<QZFileAccess> access(NSOperatingSystemVersion version = { 15, 5, 0 })
    {
        // Set before the instance is made. It stays in force for existing instances too, until the
        // next access() call or TearDown.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(version);
        return std::make_shared<QZFileAccess>();
    }
    Dictionary stored()
    {
        // Drops the cached defaults first, so the result is what was really saved. A missing key
        // reads as an empty dictionary.
        NSUserDefaults::resetStandardUserDefaults();
        return NSUserDefaults::standardUserDefaults()->dictionaryForKey("QZBookmarkDatas").value_or(Dictionary {});
    }
    // The platform's "/Users": the folder holding the home.
    std::string usersFolder() { return std::filesystem::path(m_home->home()).parent_path().string(); }
    // Bookmarks are stored under the file URL's text and not under the plain path, so lookups in
    // stored() have to go through this.
    std::string key(const std::string& relative) { return NSURL::fileURLWithPath(path(relative))->absoluteString(); }
    // Runs a request with completion to its end; nullopt when the completion was not called.
    std::optional<bool> request(QZFileAccess& access, const std::string& target, bool temp = false)
    {
        std::optional<bool> outcome;
        access.requestAccess(target, temp, [&](bool granted) { outcome = granted; });
        // The panel and the completion run from the clock. Without this the outcome of a request
        // that needs a panel would still be nullopt.
        clock().runUntilIdle();
        return outcome;
    }

    std::optional<ScopedPlatformHome> m_home;
    std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
};

TEST_F(QZFileAccessGrants, GrantedFolderCoversItsContentsAndSurvivesARestart)
{
    auto first = access();
    // Answers are queued before the request, since the presenter needs one ready when the panel
    // opens.
    m_presenter->choosePaths({ path("Documents/Work") });
    EXPECT_EQ(request(*first, path("Documents/Work")), true);
    ASSERT_EQ(m_presenter->panels().size(), 1u);
    auto& panel = m_presenter->panels()[0];
    EXPECT_EQ(panel.directoryURL->path(), path("Documents/Work"));
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.canCreateDirectories);
    EXPECT_TRUE(stored().count(key("Documents/Work")));
    EXPECT_TRUE(stored().at(key("Documents/Work")).data());

    // A file inside: no panel, the completion runs before the call returns.
    bool called = false;
    // The clock is not run here on purpose: a path that is already covered must complete within
    // the call itself.
    first->requestAccess(path("Documents/Work/notes.txt"), false, [&](bool granted) { called = granted; });
    EXPECT_TRUE(called);

    // Clears the bookmarks in use, as the end of a process would, while the stored ones remain for
    // the new instance to load.
    SecurityScopedBookmark::resetForTesting();
    auto restarted = access();
    restarted->loadAllAccessPath();
    EXPECT_EQ(SecurityScopedBookmark::pathsInUseForTesting(), (std::set<std::string> { path("Documents/Work") }));
    EXPECT_TRUE(restarted->loadAccess(path("Documents/Work/notes.txt")));
    // Lookups go up and not down: a grant for Documents/Work does not open its parent.
    EXPECT_FALSE(restarted->loadAccess(path("Documents")));
    // The target need not exist. Neither new/deeper nor new is there, and the search still reaches
    // the granted Work folder, so the panel count stays at 1.
    EXPECT_EQ(request(*restarted, path("Documents/Work/new/deeper")), true);
    EXPECT_EQ(m_presenter->panels().size(), 1u);
}

// Clicks made before the first panel was answered each open a panel, and each panel answers for its own click:
// none is dropped because a later one became the pending request.
TEST_F(QZFileAccessGrants, PanelsOpenAtOnceEachCompleteTheirOwnRequest)
{
    auto fileAccess = access();
    std::filesystem::create_directories(path("Pictures"));
    // Answers are used in the order they are queued, so these three match the order of the folders
    // in the loop below.
    m_presenter->choosePaths({ path("Documents/Work") });
    m_presenter->choosePaths({ path("Pictures") });
    m_presenter->cancelPanel();
    std::vector<std::pair<std::string, bool>> outcomes;
    // The clock does not run between the requests, so all three are waiting together. The folder
    // is captured by value so that every completion reports its own.
    for (auto* folder : { "Documents/Work", "Pictures", "Documents" })
        fileAccess->requestAccess(
            path(folder), false, [&, folder](bool granted) { outcomes.emplace_back(folder, granted); });
    clock().runUntilIdle();
    ASSERT_EQ(m_presenter->panels().size(), 3u);
    EXPECT_EQ(outcomes,
        (std::vector<std::pair<std::string, bool>> {
            { "Documents/Work", true }, { "Pictures", true }, { "Documents", false } }));
    EXPECT_TRUE(stored().count(key("Documents/Work")));
    EXPECT_TRUE(stored().count(key("Pictures")));
    EXPECT_FALSE(fileAccess->pendingPanel());
}

TEST_F(QZFileAccessGrants, TemporaryGrantIsNotStored)
{
    m_presenter->choosePaths({ path("Documents/Work") });
    EXPECT_EQ(request(*access(), path("Documents/Work"), true), true);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(SecurityScopedBookmark::pathsInUseForTesting().count(path("Documents/Work")));
    m_presenter->cancelPanel();
    // The path was still in use a moment ago, yet a new instance finds no stored entry and opens a
    // second panel. A temporary grant does not count as a saved one.
    EXPECT_EQ(request(*access(), path("Documents/Work")), false);
    EXPECT_EQ(m_presenter->panels().size(), 2u);
}

TEST_F(QZFileAccessGrants, SuggestedLocation)
{
    // In these cases 14.7, 15.0 and 15.5 allow a root grant, and the panel starts at the nearest
    // existing location. 14.8, 15.7 and 26.0 do not, and it starts at a broader folder instead:
    // notes.txt gives the home, and /proc/self gives /proc.
    struct Case {
        const char* name;
        NSOperatingSystemVersion version;
        std::string requested;
        std::string suggested;
    } cases[] = {
        { "missing path: nearest existing folder", { 15, 5, 0 }, path("Documents/Work/a/b.txt"),
            path("Documents/Work") },
        { "existing file itself", { 14, 7, 0 }, path("Documents/Work/notes.txt"), path("Documents/Work/notes.txt") },
        { "the root", { 15, 0, 0 }, "/", "/" },
        { "no root grant: the user's own folder", { 14, 8, 0 }, path("Documents/Work/notes.txt"), m_home->home() },
        { "no root grant: the users' folder", { 15, 7, 0 }, usersFolder(), usersFolder() },
        { "no root grant: the root gives the users' folder", { 26, 0, 0 }, "/", usersFolder() },
        { "no root grant: a top-level folder", { 15, 7, 0 }, "/proc/self", "/proc" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling stores nothing, so no case can be answered by a grant from the one before it.
        m_presenter->cancelPanel();
        EXPECT_EQ(request(*access(c.version), c.requested), false);
        // Panels pile up over the loop, so the last one belongs to the current case.
        auto& panel = m_presenter->panels().back();
        EXPECT_EQ(panel.directoryURL->path(), std::filesystem::path(c.suggested).lexically_normal().string());
    }
}

TEST_F(QZFileAccessGrants, OnlyTheSuggestedLocationCanBeChosenAndAFileGrantIsTheFiles)
{
    auto fileAccess = access();
    // The parent would cover Work, but it is not the suggested location and so is refused. The
    // file inside Work is refused as well, and neither choice leaves an entry.
    m_presenter->choosePaths({ path("Documents") });
    EXPECT_EQ(request(*fileAccess, path("Documents/Work")), false);
    m_presenter->choosePaths({ path("Documents/Work/notes.txt") });
    EXPECT_EQ(request(*fileAccess, path("Documents/Work")), false);
    EXPECT_TRUE(stored().empty());

    m_presenter->choosePaths({ path("Documents/Work/notes.txt") });
    // When the file itself is requested it is also the suggested location. The entry is stored
    // under the file's own key, not its folder's.
    EXPECT_EQ(request(*fileAccess, path("Documents/Work/notes.txt")), true);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_TRUE(stored().count(key("Documents/Work/notes.txt")));
}

TEST_F(QZFileAccessGrants, CancelRemovesOnlyTheGrantedLocationsOwnEntry)
{
    auto fileAccess = access();
    m_presenter->choosePaths({ path("Documents/Work") });
    ASSERT_EQ(request(*fileAccess, path("Documents/Work")), true);
    // The file is covered by the folder's grant but has no entry of its own. Cancelling does not
    // go up to the parent, so the folder's entry stays.
    fileAccess->cancelAccess(path("Documents/Work/notes.txt"));
    EXPECT_EQ(stored().size(), 1u);
    fileAccess->cancelAccess(path("Documents/Work"));
    EXPECT_TRUE(stored().empty());
    m_presenter->choosePaths({ path("Documents/Work") });
    ASSERT_EQ(request(*fileAccess, path("Documents/Work")), true);
    fileAccess->cancelAllAccess();
    // Reads the key directly, because stored() returns an empty dictionary both for a missing key
    // and for an empty one. Here the key itself must be gone.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("QZBookmarkDatas"));
}

TEST_F(QZFileAccessGrants, RootOptionOnlyWhereAllowedAndPossible)
{
    // The option is shown only when three things hold: the version allows a root grant, the
    // setting is on, and the request is not already for the root. Each of the last three cases
    // breaks one of them.
    struct Case {
        NSOperatingSystemVersion version;
        bool allow;
        std::string requested;
        bool shown;
    } cases[] = {
        { { 15, 5, 0 }, true, path("Documents"), true },
        { { 15, 5, 0 }, false, path("Documents"), false },
        { { 15, 7, 0 }, true, path("Documents"), false },
        { { 15, 5, 0 }, true, "/", false },
    };
    for (auto& c : cases) {
        auto fileAccess = access(c.version);
        fileAccess->setAllowRootOption(c.allow);
        m_presenter->cancelPanel();
        request(*fileAccess, c.requested);
        EXPECT_EQ(m_presenter->panels().back().accessoryView != nullptr, c.shown) << c.requested << " " << c.allow;
    }
    // The modal request never offers it.
    auto fileAccess = access();
    fileAccess->setAllowRootOption(true);
    m_presenter->cancelPanel();
    // Without a completion the call returns the answer itself, so the clock is not run. The
    // setting is on and the version allows it, yet the panel has no accessory view.
    EXPECT_FALSE(fileAccess->requestAccess(path("Documents"), false));
    EXPECT_FALSE(m_presenter->panels().back().accessoryView);
}

TEST_F(QZFileAccessGrants, RootButtonAsksForTheRootAndThenCoversEverything)
{
    auto fileAccess = access();
    fileAccess->setAllowRootOption(true);
    std::vector<bool> outcomes;
    fileAccess->requestAccess(path("Documents"), false, [&](bool granted) { outcomes.push_back(granted); });
    auto button = std::make_shared<NSButton>();
    // Calls the button's action by name with the button as sender, before the clock has run and so
    // before the first panel could open.
    fileAccess->performSelector("authRootPath:", button);
    EXPECT_FALSE(button->isEnabled());
    clock().runUntilIdle();
    // The closed panel never asked and never completed.
    EXPECT_TRUE(m_presenter->panels().empty());
    EXPECT_TRUE(outcomes.empty());
    m_presenter->choosePaths({ "/" });
    // Running until idle did not open the root panel, so it waits on a delay, which 0.2 is enough
    // to pass. Its answer has to be queued before the clock moves.
    clock().advance(0.2);
    ASSERT_EQ(m_presenter->panels().size(), 1u);
    EXPECT_EQ(m_presenter->panels()[0].directoryURL->path(), "/");
    EXPECT_FALSE(m_presenter->panels()[0].accessoryView);
    // The completion given for Documents now receives the result for the root, and it is called
    // once.
    EXPECT_EQ(outcomes, (std::vector<bool> { true }));
    // A new instance finds the stored root entry by going up from /usr/share, so no further panel
    // opens.
    EXPECT_EQ(request(*access(), "/usr/share"), true);
    EXPECT_EQ(m_presenter->panels().size(), 1u);
}

TEST_F(QZFileAccessGrants, BrokenStaleAndMistypedEntries)
{
    auto fileAccess = access();
    m_presenter->choosePaths({ path("Documents/Work") });
    ASSERT_EQ(request(*fileAccess, path("Documents/Work")), true);

    // Another folder now at the same path: a fresh bookmark replaces the stale one, no panel.
    std::filesystem::create_directories(path("Documents/Other"));
    std::filesystem::remove_all(path("Documents/Work"));
    // The path is the same but the folder is a different one, which is what makes the stored
    // bookmark stale.
    std::filesystem::rename(path("Documents/Other"), path("Documents/Work"));
    auto before = stored().at(key("Documents/Work"));
    EXPECT_EQ(request(*fileAccess, path("Documents/Work")), true);
    EXPECT_EQ(m_presenter->panels().size(), 1u);
    // The entry was rewritten during the request, so the next lookup starts from a bookmark for
    // the folder that is there now.
    EXPECT_NE(stored().at(key("Documents/Work")), before);

    // A non-data entry is ignored and the lookup goes up; a key that is no URL stays stored.
    auto bookmarks = stored();
    bookmarks[key("Documents/Work/notes")] = Value("not data");
    bookmarks["::not a url"] = Value(Data { 1, 2 });
    NSUserDefaults::standardUserDefaults()->setObject(Value(bookmarks), "QZBookmarkDatas");
    // The string stored under notes cannot be resolved, so the search moves on to Work, which has
    // a valid bookmark.
    EXPECT_TRUE(fileAccess->loadAccess(path("Documents/Work/notes")));
    fileAccess->loadAllAccessPath();
    EXPECT_TRUE(stored().count("::not a url"));

    // The granted folder is gone: a request below it reports it, removes only its own entry and shows the
    // panel; loading all grants removes the folder's entry.
    auto folderKey = key("Documents/Work");
    std::filesystem::remove_all(path("Documents/Work"));
    testing::internal::CaptureStdout();
    m_presenter->cancelPanel();
    EXPECT_EQ(request(*fileAccess, path("Documents/Work/notes.txt")), false);
    auto output = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this requires the output
    // to begin with the message.
    EXPECT_EQ(output.rfind("Error resolving bookmark data: ", 0), 0u) << output;
    // The failed bookmark belongs to the folder, but the request was for the file below it, so the
    // folder's entry is left in place.
    EXPECT_TRUE(stored().count(folderKey));
    testing::internal::CaptureStdout();
    fileAccess->loadAllAccessPath();
    output = testing::internal::GetCapturedStdout();
    // Accepts the message at any position, because loading goes through all stored entries and
    // others may have written output first.
    EXPECT_NE(output.find("Error resolving bookmark data: "), std::string::npos) << output;
    EXPECT_FALSE(stored().count(folderKey));
}

}
