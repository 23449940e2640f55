/*
 * Drives the icon list page of the settings window with simulated clicks, drags, keys and panel
 * answers, then compares the views with the configuration behind them. A test that needs a known
 * list sets it before show(4), so that the rows are made from it. Answers to panels and alerts are
 * queued before the click that opens them, and the clock is run before the outcome is read.
 * Calling takeSaves() once before an action discards earlier saves, so the next call counts only
 * that action's.
 */
#include "AppManager.h"
#include "BaseTableView.h"
#include "Config.h"
#include "DragPasteboard.h"
#include "FileIconCheckView.h"
#include "FileIconIconView.h"
#include "FileIconModel.h"
#include "FileIconNameView.h"
#include "FileIconSizeView.h"
#include "IconViewController.h"
#include "ModelTestEnvironment.h"
#include "NSBitmapImageRep.h"
#include "NSButton.h"
#include "NSDraggingInfo.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NewCheckHeadView.h"
#include "QZTextField.h"
#include "ScriptedPresenter.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "TableRowReorder.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Not;

class FileIconPageTest : public SettingsTest {
protected:
    // The cast is unchecked, so index 4 here and in show(4) must stay the position of this page
    // among the tabs.
    IconViewController& page()
    {
        return static_cast<IconViewController&>(*wc().settingVc()->tabView()->tabViewItemAtIndex(4)->viewController());
    }
    BaseTableView& table() { return *page().tableView(); }
    // Columns are 0 tick box, 1 icon, 2 size and 3 name. A mismatched cell type throws
    // std::bad_cast instead of reading the wrong view.
    template <typename Cell> Cell& cell(long column, long row)
    {
        return dynamic_cast<Cell&>(*table().viewAtColumn(column, row));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (auto& icon : AppManager::shared()->config()->fileIconList())
            list.push_back(icon->name());
        return list;
    }
    // Three icons A, B and C.
    void useThreeIcons()
    {
        auto defaults = FileIconModel::defaultList();
        config().setFileIconList({ defaults.at(0), defaults.at(1), defaults.at(2) });
        for (auto [index, name] : { std::pair { 0, "A" }, std::pair { 1, "B" }, std::pair { 2, "C" } })
            config().fileIconList()[std::size_t(index)]->setName(name);
    }
};

TEST_F(FileIconPageTest, AddingPNGFilesAppendsTickedRowsAndStoresOnce)
{
    show(4);
    // The list is not empty at the start, so new rows are found at before and before + 1.
    auto before = config().fileIconList().size();
    auto large = writePNG("Large.png", 512);
    auto small = writePNG("Small.png", 16);
    auto broken = ModelTestEnvironment::home() + "/Broken.png";
    std::ofstream(broken) << "not a picture";
    // The broken file sits between two good ones, which shows that a failure neither stops the
    // later file nor leaves a gap.
    driver().answerNextPanel({ large, broken, small });
    takeSaves();
    click(*page().addBtn());
    clock().runUntilIdle();
    layout();

    auto& list = config().fileIconList();
    ASSERT_EQ(list.size(), before + 2) << "the unreadable file adds no row";
    EXPECT_EQ(list[before]->name(), "Large.png");
    EXPECT_EQ(list[before + 1]->name(), "Small.png");
    EXPECT_TRUE(list[before]->enable());
    // One save covers the whole batch, not one per file.
    EXPECT_EQ(takeSaves(), 1u);
    // The stored picture is TIFF ("II*\0" or "MM\0*"), not the PNG file's bytes.
    auto& data = list[before]->icon();
    ASSERT_GE(data.size(), 4u);
    EXPECT_TRUE((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
    EXPECT_EQ(cell<FileIconSizeView>(2, long(before)).titleLabel()->stringValue(), "512 x 512");
    // One success line is logged per accepted file, so three chosen files give two.
    EXPECT_EQ(std::count_if(m_log.lines().begin(), m_log.lines().end(),
                  [](auto& line) { return line.find("添加文件(夹)图标 成功：") != std::string::npos; }),
        2);
    EXPECT_THAT(pluginMenuTitles(), Contains(EndsWith("Large.png")));
}

TEST_F(FileIconPageTest, RowBoxesNamesAndTheHeaderBoxEditTheStoredIcons)
{
    useThreeIcons();
    show(4);
    EXPECT_TRUE(page().allCheckView()->enable());
    // The header box is on only while all rows are on, so unticking B alone turns it off.
    click(*cell<FileIconCheckView>(0, 1).checkBtn());
    EXPECT_FALSE(config().fileIconList()[1]->enable());
    EXPECT_FALSE(page().allCheckView()->enable());
    EXPECT_THAT(pluginMenuTitles(), Not(Contains(EndsWith("› B"))));
    EXPECT_THAT(pluginMenuTitles(), Contains(EndsWith("› A")));

    // An edit without a change stores nothing; an empty name is stored as it is.
    takeSaves();
    auto& name = cell<FileIconNameView>(3, 0);
    driver().doubleClick(*name.nameLabel());
    driver().commit();
    EXPECT_EQ(takeSaves(), 0u);
    // The field still takes keys after the first commit, without another double click. The name
    // "A" becomes empty, which differs from the stored one and so costs one save.
    driver().pressKey(UIDriver::kKeyCodeDelete, "\x7f");
    driver().commit();
    EXPECT_EQ(names(), (std::vector<std::string> { "", "B", "C" }));
    EXPECT_EQ(takeSaves(), 1u);

    // The header row's box, clicked where the user sees it.
    auto& header = *page().allCheckView();
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOff);
    EXPECT_TRUE(click(*header.checkBtn()));
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOn);
    // Reads the stored configuration, so the check covers what was written and not just the
    // objects in memory.
    auto stored = storedGroupConfig();
    for (auto& icon : stored->fileIconList())
        EXPECT_TRUE(icon->enable());
}

TEST_F(FileIconPageTest, RemovingAndReorderingRows)
{
    useThreeIcons();
    show(4);
    EXPECT_FALSE(page().removeBtn()->isEnabled());
    // Row 2 dropped above row 0 turns A, B, C into C, A, B.
    dragRow(table(), 2, 0);
    EXPECT_EQ(names(), (std::vector<std::string> { "C", "A", "B" }));
    // Dropping row 0 above row 0 or above row 1 would leave it where it is, so both drops must be
    // refused.
    for (long drop : { 0L, 1L }) {
        auto pasteboard = makeObject<DragPasteboard>();
        std::string error;
        TableRowReorder::write(NSIndexSet::indexSetWithIndex(0), *pasteboard, error);
        NSDraggingInfo info(pasteboard, nullptr, NSDragOperationMove);
        EXPECT_FALSE(page().acceptDrop(table(), info, drop, NSTableViewDropOperation::above)) << drop;
    }
    EXPECT_EQ(names(), (std::vector<std::string> { "C", "A", "B" }));

    // Selects row 1, which is A after the drag. Removing it leaves C and B, with no row selected
    // in its place.
    click(cell<FileIconSizeView>(2, 1));
    EXPECT_TRUE(page().removeBtn()->isEnabled());
    click(*page().removeBtn());
    EXPECT_EQ(names(), (std::vector<std::string> { "C", "B" }));
    EXPECT_FALSE(page().removeBtn()->isEnabled());
}

TEST_F(FileIconPageTest, ResetBringsBackTheBuiltInIconsOnSure)
{
    useThreeIcons();
    config().setShouldShowMenuIconOfFileIcon(false);
    show(4);
    EXPECT_EQ(page().showIconBtn()->state(), NSControlStateValueOff);
    click(*page().showIconBtn());
    EXPECT_TRUE(storedGroupConfig()->shouldShowMenuIconOfFileIcon());
    // The second click turns the option off again, so the reset has a changed value to bring back
    // along with the icons.
    click(*page().showIconBtn());
    driver().answerNextAlert("Cancel");
    click(*page().resetBtn());
    clock().runUntilIdle();
    // Cancelling keeps the three icons; only the second answer restores the 20 built-in ones.
    EXPECT_EQ(names().size(), 3u);
    driver().answerNextAlert("Sure");
    click(*page().resetBtn());
    clock().runUntilIdle();
    EXPECT_EQ(names().size(), 20u);
    EXPECT_TRUE(config().shouldShowMenuIconOfFileIcon());
    EXPECT_EQ(table().numberOfRows(), 20);
}

// The rows are made anew each time the page appears; the icon's pixels are decoded once, until the icon changes.
TEST_F(FileIconPageTest, RowsMadeAgainShowTheIconDecodedOnce)
{
    useThreeIcons();
    show(4);
    auto first = cell<FileIconIconView>(1, 0).iconView()->image();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cell<FileIconSizeView>(2, 0).titleLabel()->stringValue(),
        std::to_string(first->representations().front()->pixelsWide()) + " x "
            + std::to_string(first->representations().front()->pixelsHigh()));
    // Going to another tab and back makes the page appear again with new row views. The same image
    // pointer afterwards shows that nothing was decoded a second time.
    show(5);
    show(4);
    EXPECT_EQ(cell<FileIconIconView>(1, 0).iconView()->image(), first);

    auto other = FileIconModel::defaultList().at(5)->icon();
    // Setting new icon data must drop the decoded image, or the row would go on showing the old
    // picture.
    config().fileIconList()[0]->setIcon(other);
    show(5);
    show(4);
    auto changed = cell<FileIconIconView>(1, 0).iconView()->image();
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    // The view shares the model's own image object, so both sides compare equal by pointer.
    EXPECT_EQ(changed, config().fileIconList()[0]->iconImage());
}

} // namespace
