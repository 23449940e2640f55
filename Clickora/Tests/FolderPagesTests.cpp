/*
 * Drives the two folder lists of the settings window, the send-to page and the common folders
 * page, by simulated clicks, typing and drags. The tests compare what the cells show with the live
 * configuration, the stored group copy and the titles of the plug-in's menu. A page is shown
 * before its cells are used, and answers to panels and alerts are queued before the click that
 * raises them. The last test needs no window and checks how a stored path expands its tilde.
 */
#include "AppManager.h"
#include "BaseTableView.h"
#include "Config.h"
#include "DirectoryViewController.h"
#include "DragPasteboard.h"
#include "ModelTestEnvironment.h"
#include "NSButton.h"
#include "NSDraggingInfo.h"
#include "NSObject+Notification.h"
#include "NSPasteboard.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NotificationNames.h"
#include "QZTextField.h"
#include "SendNameView.h"
#include "SendPathView.h"
#include "SendViewController.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "TableRowReorder.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace fs = std::filesystem;

// Positions in the settings tab view. They have to match the controller types named in the calls
// to page(), because the cast there is unchecked.
constexpr long kSendTab = 2;
constexpr long kCommonTab = 3;

class FolderPageTest : public SettingsTest {
protected:
    // The caller vouches for the type: a Page that is not the controller at that tab is undefined
    // behaviour, not an error. The cast in cell() is checked and throws std::bad_cast, but the
    // cell itself must exist, since its pointer is dereferenced first.
    template <typename Page> Page& page(long tab)
    {
        return static_cast<Page&>(*wc().settingVc()->tabView()->tabViewItemAtIndex(tab)->viewController());
    }
    PathListViewController& listPage(long tab) { return page<PathListViewController>(tab); }
    template <typename Cell> Cell& cell(long tab, long column, long row)
    {
        return dynamic_cast<Cell&>(*listPage(tab).tableView()->viewAtColumn(column, row));
    }
    static std::vector<std::string> paths(const std::vector<PathModelRef>& list)
    {
        std::vector<std::string> found;
        for (auto& entry : list)
            found.push_back(entry->path());
        return found;
    }
    // Creates the folder under the test home and returns its absolute path. Asking for an existing
    // folder is no error.
    std::string folder(const std::string& name) const
    {
        auto path = ModelTestEnvironment::home() + "/" + name;
        fs::create_directories(path);
        return path;
    }
    // Renames as a user would: a double click starts the edit, the old text is deleted key by key,
    // the new text is typed and committed. The layout at the end brings the cells up to date
    // before a caller reads them.
    void rename(long tab, long row, const std::string& text)
    {
        auto& name = cell<SendNameView>(tab, 2, row);
        driver().doubleClick(*name.nameLabel());
        // Read once before the loop, because the label's text may shrink while the keys are
        // pressed. "Downloads" takes nine presses.
        auto length = name.nameLabel()->stringValue().size();
        for (std::size_t i = 0; i < length; ++i)
            driver().pressKey(UIDriver::kKeyCodeDelete, "\x7f");
        driver().typeText(text);
        driver().commit();
        layout();
    }
    // Calls the page's drop handler directly with a pasteboard written as for a row drag. This
    // allows target rows that a pointer could not reach, such as -1. The source row is cast to an
    // unsigned index and must not be negative.
    bool drop(PathListViewController& page, long from, long row)
    {
        auto pasteboard = makeObject<DragPasteboard>();
        std::string error;
        TableRowReorder::write(NSIndexSet::indexSetWithIndex(std::size_t(from)), *pasteboard, error);
        NSDraggingInfo info(pasteboard, nullptr, NSDragOperationMove);
        return page.acceptDrop(*page.tableView(), info, row, NSTableViewDropOperation::above);
    }
};

TEST_F(FolderPageTest, SendToAddsFoldersOnceAndTheMenuMovesAndCopiesIntoThem)
{
    show(kSendTab);
    auto& send = page<SendViewController>(kSendTab);
    auto work = folder("Work");
    // A folder name made of shell syntax. It must reach the cell and the menu title unchanged, and
    // the missing "pwned" file at the end shows that it was not run as a command.
    auto hostile = folder("$(touch pwned) ~bob");
    driver().answerNextPanel({ work, hostile, work });
    // Empties the save counter, so the count read after the click belongs to this one addition.
    takeSaves();
    click(*send.addBtn());
    // Pending work runs before the layout, so that rows added by it have cells when they are read.
    clock().runUntilIdle();
    layout();
    auto list = paths(config().sendFileToDirList());
    // Five default folders plus three picks. Work was picked twice and is expected twice, at
    // positions 5 and 7.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_THAT(std::vector<std::string>(list.begin() + 5, list.end()), ElementsAre(work, hostile, work));
    // Three folders from one panel are stored with a single save.
    EXPECT_EQ(takeSaves(), 1u);
    EXPECT_EQ(cell<SendPathView>(kSendTab, 1, 0).titleLabel()->stringValue(), "~/Downloads");
    // Row 6 is the second pick: the defaults take rows 0 to 4 and the first pick row 5.
    EXPECT_EQ(cell<SendNameView>(kSendTab, 2, 6).nameLabel()->stringValue(), "$(touch pwned) ~bob");
    EXPECT_THAT(pluginMenuTitles(), Contains("Move file to › Work"));
    EXPECT_THAT(pluginMenuTitles(), Contains("Copy file to › $(touch pwned) ~bob"));
    EXPECT_FALSE(fs::exists(ModelTestEnvironment::home() + "/pwned"));

    // Each box and its flag; the move and copy boxes switch their submenus.
    struct Flag {
        // Pairs a button with the getter of its flag, so that one loop can check the three boxes.
        // An empty submenu means that no menu title depends on the box.
        NSButton& button;
        bool (Config::*get)() const;
        std::string submenu;
    };
    const Flag flags[] = { { *send.showIconBtn(), &Config::shouldShowMenuIconOfSendFileTo, "" },
        { *send.moveBtn(), &Config::shouldEnableMoveFileTo, "Move file to" },
        { *send.copyBtn(), &Config::shouldEnableCopyFileTo, "Copy file to" } };
    for (auto& flag : flags) {
        EXPECT_EQ(flag.button.state(), NSControlStateValueOn);
        click(flag.button);
        // The getter is called on the stored copy, not the live configuration. The raw pointer is
        // needed because the standard smart pointers do not overload the ->* operator.
        EXPECT_FALSE((storedGroupConfig().get()->*flag.get)());
        if (!flag.submenu.empty()) {
            EXPECT_THAT(pluginMenuTitles(), Not(Contains(flag.submenu)));
        }
    }

    // The confirmation is queued first, since the click on reset raises the alert. Reset drops the
    // three added folders and switches the three boxes on again.
    driver().answerNextAlert("Sure");
    click(*send.resetBtn());
    clock().runUntilIdle();
    EXPECT_THAT(paths(config().sendFileToDirList()),
        ElementsAre("~/Downloads", "~/Pictures", "~/Music", "~/Movies", "~/Documents"));
    for (auto& flag : flags)
        EXPECT_EQ(flag.button.state(), NSControlStateValueOn);
}

TEST_F(FolderPageTest, NameCellStoresWhatChangesTheShownName)
{
    show(kSendTab);
    struct Case {
        std::string text;
        std::string stored;
        std::string shown;
        std::size_t saves;
    };
    // The cases build on each other, so their order matters. The second "Work" saves nothing
    // because the first already stored it, and the empty text brings back "Downloads" only as a
    // fallback for display: what is stored is an empty name. Two blanks count as a name and are
    // not trimmed.
    const Case cases[] = {
        { "Downloads", "", "Downloads", 0 }, // the display name typed again
        { "Work", "Work", "Work", 1 }, { "Work", "Work", "Work", 0 }, { "  ", "  ", "  ", 1 },
        { "", "", "Downloads", 1 }, // cleared: the folder's own name again
    };
    for (auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        takeSaves();
        rename(kSendTab, 0, c.text);
        EXPECT_EQ(config().sendFileToDirList()[0]->name(), c.stored);
        EXPECT_EQ(storedGroupConfig()->sendFileToDirList()[0]->name(), c.stored);
        EXPECT_EQ(cell<SendNameView>(kSendTab, 2, 0).nameLabel()->stringValue(), c.shown);
        EXPECT_EQ(takeSaves(), c.saves);
    }
    // A cell outside any page that has been given just a handler and a text. Committing its edit
    // must not call the handler.
    auto lone = SendNameView::withFrame();
    bool called = false;
    lone->setChangedHandler([&](auto&) { called = true; });
    lone->nameLabel()->setStringValue("x");
    lone->commitEdit();
    EXPECT_FALSE(called);
}

TEST_F(FolderPageTest, ReorderingRefusesDropsOutsideTheListOnBothPages)
{
    for (long tab : { kSendTab, kCommonTab }) {
        SCOPED_TRACE(tab);
        show(tab);
        auto& page = listPage(tab);
        auto before = paths(page.dataArr());
        // Dropping row 0 above row 0 or above row 1 would leave it where it is. Rows 9 and -1 lie
        // outside both lists, and there is no row 7 to drag.
        for (auto [from, row] : { std::pair { 0L, 0L }, { 0L, 1L }, { 0L, 9L }, { 0L, -1L }, { 7L, 0L } })
            EXPECT_FALSE(drop(page, from, row)) << from << " -> " << row;
        EXPECT_EQ(paths(page.dataArr()), before);
        dragRow(*page.tableView(), 0, 3);
        // The target 3 means "above row 3", counted before the row is taken out. Moving row 0 of A
        // B C D there gives B C A D, so it ends at index 2. The drop from 2 to 0 then restores the
        // order.
        EXPECT_EQ(paths(page.dataArr()).at(2), before.at(0));
        ASSERT_TRUE(drop(page, 2, 0));
        EXPECT_EQ(paths(page.dataArr()), before);
        auto stored = storedGroupConfig();
        EXPECT_EQ(paths(tab == kSendTab ? stored->sendFileToDirList() : stored->commonDirList()), before);
    }
}

TEST_F(FolderPageTest, CommonFoldersOfferTheFolderURLOutsideAndFollowTheToolbox)
{
    show(kCommonTab);
    auto& common = page<DirectoryViewController>(kCommonTab);
    auto& table = *common.tableView();
    // The argument false asks for the mask offered to other applications: common folders may be
    // copied there, send-to folders not dragged at all.
    EXPECT_EQ(table.draggingSourceOperationMask(false), unsigned(NSDragOperationCopy));
    EXPECT_EQ(page<SendViewController>(kSendTab).tableView()->draggingSourceOperationMask(false),
        unsigned(NSDragOperationNone));
    auto item = common.pasteboardWriterForRow(table, 0);
    ASSERT_TRUE(item);
    auto& url = item->at(NSPasteboardTypeFileURL);
    // The stored "~/Music" has to be expanded and written as a directory URL with a closing slash.
    // The pasteboard holds bytes, hence the conversion to a string.
    EXPECT_EQ(std::string(url.begin(), url.end()), "file://" + ModelTestEnvironment::home() + "/Music/");
    EXPECT_FALSE(item->count(NSPasteboardTypeString)) << "no archived bytes as text";
    // With three default folders row 3 is one past the end, and no writer is returned for it.
    EXPECT_FALSE(common.pasteboardWriterForRow(table, 3));

    // A folder the toolbox added appears while the page is open.
    auto list = config().commonDirList();
    list.push_back(makeObject<PathModel>(folder("Projects"), ""));
    config().setCommonDirList(list);
    // Posted after the new list is set, so a page that reloads on the notification finds four
    // folders.
    postNotification(makeObject<NSObject>(), NSNotificationNameAddCommonDirectorySuccessfully);
    EXPECT_EQ(table.numberOfRows(), 4);

    click(*common.enableBtn());
    EXPECT_FALSE(storedGroupConfig()->shouldEnableCommonDir());
    driver().answerNextAlert("Sure");
    click(*common.resetBtn());
    clock().runUntilIdle();
    EXPECT_THAT(paths(config().commonDirList()), ElementsAre("~/Music", "~/Pictures", "~/Movies"));
    EXPECT_TRUE(config().shouldEnableCommonDir());
    EXPECT_EQ(common.enableBtn()->state(), NSControlStateValueOn);
}

// A tilde is replaced when it is the whole path or stands first before a slash. "~bob" is not
// looked up as another user's home, a tilde further in is kept, and an empty path stays empty.
TEST(PathModel, OnlyATildeAloneOrBeforeASlashIsTheHome)
{
    auto home = ModelTestEnvironment::home();
    const std::pair<const char*, std::string> cases[] = { { "~", home }, { "~/Music", home + "/Music" },
        { "~bob/x", "~bob/x" }, { "~bob", "~bob" }, { "/a/~/b", "/a/~/b" }, { "", "" } };
    for (auto& [stored, expanded] : cases)
        EXPECT_EQ(PathModel(stored, "").expandedPath(), expanded) << stored;
}

} // namespace
