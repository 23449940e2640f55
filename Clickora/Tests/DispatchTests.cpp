#include "AppManager.h"
#include "Config.h"
#include "FileIconModel.h"
#include "FinderToolModel.h"
#include "GroupContainer.h"
#include "ImageFormatToolModel.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSURL.h"
#include "NewFileModel.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "PathModel.h"
#include "PlatformTestFixture.h"
#include "Presenter.h"
#include "QZUserDefaults.h"
#include "ScriptedPresenter.h"
#include "SelectionHandOff.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The group defaults hold one dictionary under this key, from token to the list of paths selected
// for that click.
const char* const kSelectionKey = "FinderSyncSelectedUrls";

// A started coordinator whose executors record what would run, with a small toolbox:
// 0 Copy Path, 1 File Information, 2 webp conversion, 3 a service, 4 a Finder entry of the wrong class,
// 5 an open-in tool.
class DispatchTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        auto& defaults = QZUserDefaults::shared();
        // With no stored configuration the lists take their defaults, and the table below depends
        // on them: new file 1 is TXT, send-to folder 0 is ~/Downloads.
        for (auto key : { "config", "arrOfCreateNewFile" })
            defaults.removeObjectForKey(key);
        for (auto key : { "config", kSelectionKey })
            defaults.removeObjectForGroupKey(key);
        Presenter::setCurrent(presenter);

        manager = makeObject<AppManager>();
        manager->loadConifg();
        // The type says Finder tool but the object is an image converter. Index 4 thus shows that
        // an item runs only if its class fits its type as well.
        auto wrongClass = makeObject<ImageFormatToolModel>(ImageFormatToolType::png, true);
        wrongClass->setType(ToolType::finder);
        manager->config()->setToolboxList({ makeObject<FinderToolModel>(FinderToolType::copyPath, true),
            makeObject<FinderToolModel>(FinderToolType::fileInfo, true),
            makeObject<ImageFormatToolModel>(ImageFormatToolType::webp, true),
            makeObject<ServiceToolModel>(ServiceToolType::convertToQRCode, true), wrongClass,
            makeObject<OpenInAppToolModel>("", "Terminal", "com.apple.Terminal", true) });

        // Both vectors grow by one in each call, so selections[i] belongs to calls[i] unless a
        // test clears one of them.
        auto record = [this](std::string call, const std::vector<std::string>& urls) {
            calls.push_back(std::move(call));
            selections.push_back(urls);
        };
        // All executors are replaced in one assignment, so no click in these tests touches a file.
        // Each record names the kind of executor and the item it was given, which shows both that
        // the right list was searched and that the right entry was found.
        manager->executors() = {
            .newFile = [record](const NewFileModel& model, auto& urls) { record("newFile " + model.name(), urls); },
            .path = [record](const PathModel& model, auto& urls,
                        int type) { record("path " + model.path() + " " + std::to_string(type), urls); },
            .setCustomIcon
            = [record](const FileIconModel& model, auto& urls) { record("setCustomIcon " + model.name(), urls); },
            .deleteCustomIcon = [record](auto& urls) { record("deleteCustomIcon", urls); },
            .finderTool = [record](const FinderToolModel& model,
                              auto& urls) { record("finderTool " + rawValue(model.finderToolType()), urls); },
            .fileInfo
            = [record](MenuItemTag tag, auto& urls) { record("fileInfo " + std::to_string(rawValue(tag)), urls); },
            .imageFormat = [record](const ImageFormatToolModel& model,
                               auto& urls) { record("imageFormat " + rawValue(model.format()), urls); },
            .openInApp
            = [record](const OpenInAppToolModel& model, auto& urls) { record("openInApp " + model.appName(), urls); },
            .packwell = [record](const PackwellToolModel& model,
                            auto& urls) { record("packwell " + rawValue(model.toolType()), urls); },
            .snapbay = [record](const SnapbayToolModel& model,
                           auto& urls) { record("snapbay " + rawValue(model.toolType()), urls); },
        };
    }
    void TearDown() override
    {
        // The coordinator goes before the presenter is unset and before the shared state is
        // cleared, so it cannot work with either afterwards.
        manager.reset();
        Presenter::setCurrent(nullptr);
        // The tests use one token again and again: nothing taken stays remembered into the next test.
        SelectionHandOff::removeTakenEntries();
        QZUserDefaults::shared().removeObjectForGroupKey(kSelectionKey);
        PlatformTestFixture::TearDown();
    }

    // The selection of a click, stored under the token that open() adds to the URL.
    void select(Value value)
    {
        // This replaces the whole dictionary: entries of other tokens are lost. Tests that need
        // several pending clicks write the dictionary themselves.
        QZUserDefaults::shared().setObjectForGroupKey(Value(Dictionary { { kToken, value } }), kSelectionKey);
    }
    // False both when the entry was removed and when the key is gone altogether, as happens once
    // the last entry leaves.
    bool selectionStored()
    {
        auto pending = QZUserDefaults::shared().dictionaryForGroupKey(kSelectionKey);
        return pending && pending->count(kToken);
    }
    // A URL with a query carries the token of the selection; a URL sent for no selection has none. The
    // taken selection's removal from the file has happened when it returns.
    void open(const std::string& text, bool withToken = true)
    {
        // A text without a question mark is left as it is, since there is no query to extend. Pass
        // false for withToken when the text already names a token or when the click is meant to
        // have no selection.
        auto url = NSURL::URLWithString(
            withToken && text.find('?') != std::string::npos ? text + "&selection=" + kToken : text);
        ASSERT_NE(url, nullptr) << text;
        manager->openWithUrls({ url });
        // The removal is due after this delay. Without the step selectionStored() would still see
        // an entry that has been taken.
        clock().advance(SelectionHandOff::kRemovalDelay);
    }

    const std::string kToken = "1-pending";

    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    std::shared_ptr<AppManager> manager;
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> selections;
};

TEST_F(DispatchTest, HandOffURLs)
{
    struct Case {
        const char* query; // after "Clickora://finderSync?", or a whole URL when it has "://"
        const char* call; // "" for none
        // Whether the entry has left the file afterwards. It is separate from call, because a URL
        // that is readable but names no runnable item still uses up its selection.
        bool selectionRead;
    };
    // The first rows show how the types map: 0 makes a new file, 1 to 3 go to the path executor
    // with the type less one, 4 sets icons and 5 runs tools. So type=2&index=4 becomes "path
    // ~/Documents 1". Types 1 and 2 share the send-to list. The first index out of range is the
    // list's size, such as 16 for new files or 6 for this toolbox. For the index limits,
    // 9223372036854775807 is readable but out of range and takes the selection; one more is
    // unreadable and leaves it.
    const Case cases[] = {
        { "type=0&index=1", "newFile TXT", true },
        { "type=1&index=0", "path ~/Downloads 0", true },
        { "type=2&index=4", "path ~/Documents 1", true },
        { "type=3&index=2", "path ~/Movies 2", true },
        { "type=4&index=0", "setCustomIcon App", true },
        { "type=4&index=10002", "deleteCustomIcon", true },
        { "type=5&index=0", "finderTool Copy Path", true },
        { "type=5&index=10007", "finderTool Paste", true },
        { "type=5&index=2", "imageFormat Convert to webp format image", true },
        { "type=5&index=5", "openInApp Terminal", true },
        // The URL itself.
        { "Clickora://", "", false },
        { "clickora://finderSync?type=5&index=0", "", false },
        { "CLICKORA://finderSync?type=5&index=0", "", false },
        { "Clickora://FinderSync?type=5&index=0", "", false },
        { "Clickora://other?type=5&index=0", "", false },
        { "Packwell://finderSync?type=5&index=0", "", false },
        { "Clickora://finderSync", "", false },
        { "Clickora://finderSync?", "", false },
        // The type: 0 to 255 with an optional sign; 6 to 255 make it absent; anything else is skipped.
        { "type=6&index=0", "", false },
        { "type=255&index=0", "", false },
        { "type=5&type=x&index=0", "finderTool Copy Path", true },
        { "type=5&type=256&index=0", "finderTool Copy Path", true },
        { "type=5&type=-1&index=0", "finderTool Copy Path", true },
        { "type=5&type&index=0", "finderTool Copy Path", true },
        { "type=5&type=&index=0", "finderTool Copy Path", true },
        { "type=5&type=7&index=0", "", false },
        { "type=+5&index=0", "finderTool Copy Path", true },
        { "type=-0&index=1", "newFile TXT", true },
        { "type=05&index=0", "finderTool Copy Path", true },
        { "index=0", "", false },
        // The index: signed 64-bit; a later readable one wins, an unreadable one makes it absent.
        { "type=5", "", false },
        { "type=5&index=abc", "", false },
        { "type=5&index=", "", false },
        { "type=5&index=0&index=abc", "", false },
        { "type=5&index=abc&index=0", "finderTool Copy Path", true },
        { "type=5&index=0&index", "finderTool Copy Path", true },
        { "type=5&index=+0", "finderTool Copy Path", true },
        { "type=5&index=0x1", "", false },
        { "type=5&index=9223372036854775808", "", false },
        { "index=0&type=5&other=1", "finderTool Copy Path", true },
        // Out of range, or a special index with another type: nothing runs, the selection is taken.
        { "type=5&index=-1", "", true },
        { "type=5&index=6", "", true },
        { "type=5&index=9223372036854775807", "", true },
        { "type=5&index=-9223372036854775808", "", true },
        { "type=0&index=16", "", true },
        { "type=1&index=5", "", true },
        { "type=2&index=10000", "", true },
        { "type=1&index=10001", "", true },
        { "type=3&index=10002", "", true },
        { "type=4&index=20", "", true },
        { "type=0&index=10007", "", true },
        // Tools by their kind and class.
        { "type=5&index=1", "", true },
        { "type=5&index=1&subIndex=42", "", true },
        { "type=5&index=1&subIndex=10003", "fileInfo 10003", true },
        { "type=5&index=1&subIndex=10006", "fileInfo 10006", true },
        { "type=5&index=0&subIndex=10005", "finderTool Copy Path", true },
        { "type=5&index=3", "", true },
        { "type=5&index=4", "", true },
    };
    for (auto& test : cases) {
        // Rows with "://" are whole URLs and test the scheme and host; the others are put behind
        // the valid beginning.
        std::string url = std::string(test.query).find("://") != std::string::npos
            ? test.query
            : std::string("Clickora://finderSync?") + test.query;
        SCOPED_TRACE(url);
        calls.clear();
        // Stored anew for each row, as the row before may have taken it or left it behind.
        select(Value(Array { Value("/tmp/a.txt"), Value("/tmp/b.txt") }));
        open(url);
        if (*test.call) {
            EXPECT_THAT(calls, ElementsAre(test.call));
            // selections is not cleared between rows, so the last element is the one that belongs
            // to this call.
            EXPECT_THAT(selections.back(), ElementsAre("/tmp/a.txt", "/tmp/b.txt"));
        } else {
            EXPECT_THAT(calls, IsEmpty());
        }
        // Catches both mistakes: a selection lost to a URL that should have been ignored, and one
        // left over after a click that was handled.
        EXPECT_EQ(selectionStored(), !test.selectionRead);
    }
}

TEST_F(DispatchTest, LogLinesOfAHandOffAndOfWhatCannotRun)
{
    LogCapture log;
    select(Value(Array { Value("/tmp/a.txt") }));
    open("Clickora://finderSync?type=5&index=0");
    // Exactly two lines: the received URL with its token, then the paths found for it. A click
    // that succeeds adds nothing else.
    EXPECT_THAT(log.lines(),
        ElementsAre("接收到 url: Clickora://finderSync?type=5&index=0&selection=1-pending",
            "右键菜单显示路径: [\"/tmp/a.txt\"]"));

    struct Case {
        const char* query;
        const char* line;
    };
    const Case cases[] = {
        { "type=5&index=9", "❌ 菜单项不存在: type 5 index 9" },
        { "type=2&index=10000", "❌ 菜单项不存在: type 2 index 10000" },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.query);
        select(Value(Array { Value("/tmp/a.txt") }));
        // A capture of its own for each row, so the count below does not include the lines of
        // earlier rows.
        LogCapture lines;
        open(std::string("Clickora://finderSync?") + test.query);
        // The URL and the selection are logged as in a successful click, and the refusal comes
        // third. The selection is therefore read before the item is looked up.
        ASSERT_EQ(lines.lines().size(), 3u);
        EXPECT_EQ(lines.lines()[2], test.line);
    }
    EXPECT_THAT(calls, ElementsAre("finderTool Copy Path"));
}

TEST_F(DispatchTest, SelectionThatIsNoListOfStringsIsEmpty)
{
    // One element that is not a string empties the whole list: "/tmp/a.txt" beside the number 3 is
    // not passed on by itself.
    const Value stored[] = { Value("/tmp/a.txt"), Value(Array { Value("/tmp/a.txt"), Value(3) }),
        Value(Dictionary { { "0", Value("/tmp/a.txt") } }), Value(Array {}) };
    for (auto& value : stored) {
        SCOPED_TRACE(value.description());
        selections.clear();
        select(value);
        open("Clickora://finderSync?type=3&index=0");
        // The action still runs, only without paths. Opening a common folder needs no selection,
        // which is why type 3 is used here.
        ASSERT_EQ(selections.size(), 1u);
        EXPECT_THAT(selections[0], IsEmpty());
        // An unusable value is taken out like a usable one, so it does not stay in the file.
        EXPECT_FALSE(selectionStored());
    }
    // Sent for no selection: the common folder opens with an empty selection.
    open("Clickora://finderSync?type=3&index=0", false);
    EXPECT_THAT(calls.back(), "path ~/Music 2");
    EXPECT_THAT(selections.back(), IsEmpty());
}

TEST_F(DispatchTest, OnlyTheFirstOfSeveralURLsIsHandled)
{
    select(Value(Array { Value("/tmp/a.txt") }));
    // Both URLs carry the same token and each would be valid alone, so a second call could only
    // come from handling the second URL.
    manager->openWithUrls({ NSURL::URLWithString("Clickora://finderSync?type=5&index=0&selection=" + kToken),
        NSURL::URLWithString("Clickora://finderSync?type=0&index=1&selection=" + kToken) });
    EXPECT_THAT(calls, ElementsAre("finderTool Copy Path"));
    // An empty list is accepted and does nothing.
    manager->openWithUrls({});
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DispatchTest, SelectFolderAsksForTheFolderFirst)
{
    TemporaryDirectory folder;
    // Writing a file inside Target is what creates the folder; the path is then set to the folder
    // itself, which is what the panel returns.
    auto target = folder.writeFile("Target/.keep", "");
    target = folder / "Target";

    // The answer is given before the URL is opened, because the panel is asked for during the
    // call.
    presenter->choosePaths({ target });
    select(Value(Array { Value("/tmp/a.txt") }));
    open("Clickora://finderSync?type=1&index=10000");
    presenter->choosePaths({ target });
    open("Clickora://finderSync?type=2&index=10001", false);
    // The chosen folder takes the place of a list entry, while the last number still tells the
    // types apart: 0 for type 1, 1 for type 2. The special indexes belong to one type each, 10000
    // to type 1 and 10001 to type 2; the table above shows that crossing them runs nothing.
    EXPECT_THAT(calls, ElementsAre("path " + target + " 0", "path " + target + " 1"));
    EXPECT_THAT(selections[0], ElementsAre("/tmp/a.txt"));
    EXPECT_THAT(selections[1], IsEmpty());

    ASSERT_EQ(presenter->panels().size(), 2u);
    auto& panel = presenter->panels()[0];
    EXPECT_EQ(panel.message, "Move file to");
    EXPECT_EQ(presenter->panels()[1].message, "Copy file to");
    EXPECT_EQ(panel.prompt, "Sure");
    // The panel must offer folders only, and a single one, since the executor receives one target
    // path.
    EXPECT_FALSE(panel.canChooseFiles);
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_TRUE(panel.canCreateDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.showsHiddenFiles);

    // Cancelling does nothing, and the selection is gone all the same.
    presenter->cancelPanel();
    select(Value(Array { Value("/tmp/a.txt") }));
    open("Clickora://finderSync?type=1&index=10000");
    // The count stays at the two calls made before the cancelled panel.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(selectionStored());
}

TEST_F(DispatchTest, EachClickTakesOnlyTheSelectionItsTokenNames)
{
    // Two clicks stored before the application reads either, a stale entry and a foreign bare list.
    QZUserDefaults::shared().setObjectForGroupKey(Value(Dictionary {
                                                      { "1-first", Value(Array { Value("/tmp/a.txt") }) },
                                                      { "1-second", Value(Array { Value("/tmp/b.txt") }) },
                                                      { "1-stale", Value(Array { Value("/tmp/stale.txt") }) },
                                                  }),
        kSelectionKey);
    // The tokens are used in the opposite order to their names, so taking simply the first entry
    // in the dictionary would give the wrong file. The URL names its token itself, hence the
    // false.
    open("Clickora://finderSync?type=5&index=0&selection=1-second", false);
    open("Clickora://finderSync?type=5&index=0&selection=1-first", false);
    EXPECT_THAT(selections, ElementsAre(ElementsAre("/tmp/b.txt"), ElementsAre("/tmp/a.txt")));

    // A token taken already, or never stored, runs nothing and says so.
    LogCapture log;
    open("Clickora://finderSync?type=5&index=0&selection=1-first", false);
    open("Clickora://finderSync?type=5&index=0&selection=1-unknown", false);
    // The bare list replaces the dictionary, including the entry for 1-stale. With no tokens to
    // look in, the click is refused rather than given the list's path.
    QZUserDefaults::shared().setObjectForGroupKey(Value(Array { Value("/tmp/stale.txt") }), kSelectionKey);
    open("Clickora://finderSync?type=5&index=0&selection=1-stale", false);
    // None of the three refused clicks reached an executor; the count is still that of the first
    // two.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_THAT(log.lines(), testing::Contains("❌ 找不到这次点击的选中文件，没有执行: selection=1-unknown"));
}

TEST_F(DispatchTest, ATakenSelectionIsRefusedAtOnceAndLeavesTheFileShortlyAfter)
{
    auto group = QZUserDefaults::shared().groupDefaults();
    ASSERT_NE(group, nullptr);
    group->setObject(Value(Dictionary {
                         { "1-first", Value(Array { Value("/tmp/a.txt") }) },
                         { "1-second", Value(Array { Value("/tmp/b.txt") }) },
                         { "1-waiting", Value(Array { Value("/tmp/c.txt") }) },
                     }),
        kSelectionKey);
    // The three entries are written out before any click, so the steps below start from a known
    // file.
    ASSERT_TRUE(group->synchronize());
    // Unlike open(), this leaves the clock alone, so the time between taking a selection and
    // removing it can be examined.
    auto openToken = [&](const std::string& token) {
        manager->openWithUrls({ NSURL::URLWithString("Clickora://finderSync?type=5&index=0&selection=" + token) });
    };
    openToken("1-first");
    openToken("1-second");
    LogCapture log;
    // The entry is still in the file at this point, so the refusal comes from the remembered token
    // and not from a failed lookup.
    openToken("1-first");
    EXPECT_THAT(selections, ElementsAre(ElementsAre("/tmp/a.txt"), ElementsAre("/tmp/b.txt")));
    EXPECT_THAT(log.lines(), testing::Contains("❌ 找不到这次点击的选中文件，没有执行: selection=1-first"));

    // Until the removal the taken entries stay in the file; it keeps what was stored meanwhile.
    EXPECT_EQ(group->dictionaryForKey(kSelectionKey)->size(), 3u);
    // Stands for another click stored while a removal is pending. The change is made on the
    // current value, which keeps the other entries; the key must exist, as current is used without
    // a check.
    ASSERT_TRUE(group->updateObject(kSelectionKey, [](const std::optional<Value>& current) {
        auto pending = *current->dictionary();
        pending.insert_or_assign("1-later", Value(Array { Value("/tmp/d.txt") }));
        return Value(std::move(pending));
    }));
    // One delay clears both taken entries. The removal has to work on what the file holds now, for
    // writing back an older copy would lose 1-later.
    clock().advance(SelectionHandOff::kRemovalDelay);
    auto pending = group->dictionaryForKey(kSelectionKey);
    ASSERT_TRUE(pending);
    std::vector<std::string> tokens;
    for (auto& [token, paths] : *pending)
        tokens.push_back(token);
    // The expected order is that of the keys, not of storing: "1-later" sorts before "1-waiting".
    EXPECT_THAT(tokens, ElementsAre("1-later", "1-waiting"));
    // Refused again, now that the entry is gone from the file as well. Only the next click runs,
    // which makes three calls in all.
    openToken("1-second");
    openToken("1-later");
    EXPECT_THAT(selections.back(), ElementsAre("/tmp/d.txt"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(DispatchTest, ARemovalThatCannotBeWrittenIsMadeByTheNextTakes)
{
    auto group = QZUserDefaults::shared().groupDefaults();
    ASSERT_NE(group, nullptr);
    group->setObject(Value(Dictionary { { kToken, Value(Array { Value("/tmp/a.txt") }) },
                         { "1-next", Value(Array { Value("/tmp/b.txt") }) } }),
        kSelectionKey);
    ASSERT_TRUE(group->synchronize());
    // A folder where the suite's lock file belongs: the suite reads, and no write can lock it.
    auto lockPath = *containerPathForApplicationGroup(CLICKORA_APP_GROUP) + "/Library/Preferences/" + CLICKORA_APP_GROUP
        + ".plist.lock";
    // A lock file from the write above may be there, and create_directory returns true only if it
    // really made the folder.
    std::filesystem::remove(lockPath);
    ASSERT_TRUE(std::filesystem::create_directory(lockPath));
    LogCapture log;
    open("Clickora://finderSync?type=5&index=0");
    // The selection was used although its removal failed; the failure is logged, and the entry
    // stays in the file.
    EXPECT_THAT(log.lines(), testing::Contains("❌ 无法删除已读取的选中文件: selection=" + kToken));
    EXPECT_TRUE(selectionStored());
    // With the entry still stored, only the memory of taken tokens prevents the same click from
    // running twice.
    open("Clickora://finderSync?type=5&index=0");
    EXPECT_EQ(calls.size(), 1u) << "still taken";

    // The folder is empty, so remove() can delete it, and writes can lock the suite again.
    std::filesystem::remove(lockPath);
    // Taking another selection schedules a new removal, which also makes up for the one that
    // failed.
    manager->openWithUrls({ NSURL::URLWithString("Clickora://finderSync?type=5&index=0&selection=1-next") });
    clock().advance(SelectionHandOff::kRemovalDelay);
    EXPECT_THAT(selections, ElementsAre(ElementsAre("/tmp/a.txt"), ElementsAre("/tmp/b.txt")));
    // Both entries are gone, and with them the key itself; no empty dictionary stays behind.
    EXPECT_FALSE(group->objectForKey(kSelectionKey));
}

// Paths holding NUL never come out of this process's own store; the end-to-end tests plant them in the file.
TEST_F(DispatchTest, OnlyAbsolutePathsAreActedOn)
{
    struct Case {
        std::string path;
        bool kept;
    };
    // A path must start with a slash, and "/" alone is enough. The tilde is not expanded, so
    // "~/a.txt" counts as relative.
    const Case cases[] = {
        { "/tmp/a.txt", true },
        { "/", true },
        { "", false },
        { "a.txt", false },
        { "./a.txt", false },
        { "~/a.txt", false },
    };
    Array stored;
    std::vector<std::string> kept;
    for (auto& test : cases) {
        stored.push_back(Value(test.path));
        if (test.kept)
            kept.push_back(test.path);
    }
    // All six paths go into one selection. Two are left, in their stored order.
    select(Value(stored));
    LogCapture log;
    open("Clickora://finderSync?type=5&index=0");
    ASSERT_EQ(selections.size(), 1u);
    // A path that is not absolute is dropped by itself and the rest of the click goes on, unlike
    // an element of the wrong type, which empties the whole list.
    EXPECT_EQ(selections[0], kept);
    EXPECT_THAT(log.lines(), testing::Contains("❌ 忽略不是绝对路径或含有 NUL 的路径: \"a.txt\""));
}

} // namespace
