/*
 * Drives the toolbox page of the settings window through clicks, typing, drags and answered
 * panels, then checks what reached the configuration. A change is followed from the control to the
 * live config(), to the copy read by storedGroupConfig(), and often to the menu the plug-in would
 * build next. A row number serves both the page's dataArr() and the stored toolbox list, so the
 * two must keep the same order. Answers to alerts and file panels are queued before the click that
 * opens them, and the clock then runs until idle so that the result has arrived.
 */
#include "AppManager.h"
#include "BaseTableView.h"
#include "Config.h"
#include "Const.h"
#include "ControlDriver.h"
#include "DragPasteboard.h"
#include "FinderToolModel.h"
#include "ModelTestEnvironment.h"
#include "NSButton.h"
#include "NSClipView.h"
#include "NSDraggingInfo.h"
#include "NSPopUpButton.h"
#include "NSScrollView.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NewCheckHeadView.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "ScriptedPresenter.h"
#include "ServiceToolModel.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "StringLocal.h"
#include "TableRowReorder.h"
#include "TestBundle.h"
#include "ToolCheckView.h"
#include "ToolNameView.h"
#include "ToolOptionView.h"
#include "ToolViewController.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <typeinfo>

namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::Not;

// Adds shortcuts for the toolbox page to the settings fixture. A test calls show(5) before it
// works with cells, and 5 is the same tab index that page() uses.
class ToolboxPageTest : public SettingsTest {
protected:
    void TearDown() override
    {
        // These bundles lie in the home folder of the test environment, outside the page's own
        // state. One left behind could make a later test see its application as installed.
        for (auto& path : m_bundles)
            std::filesystem::remove_all(path);
        SettingsTest::TearDown();
    }
    ToolViewController& page()
    {
        // The cast is unchecked, so it holds only while the toolbox stays the tab at index 5;
        // moving the tab means changing this and each show(5).
        return static_cast<ToolViewController&>(*wc().settingVc()->tabView()->tabViewItemAtIndex(5)->viewController());
    }
    BaseTableView& table() { return *page().tableView(); }
    // A view of another kind makes the reference cast throw std::bad_cast. The reference does not
    // keep the view alive, so fetch the cell again after the table may have rebuilt its rows.
    template <typename Cell> Cell& cell(long column, long row)
    {
        auto view = table().viewAtColumn(column, row);
        EXPECT_TRUE(view) << column << " " << row;
        return dynamic_cast<Cell&>(*view);
    }
    // Returns the first match, or -1 when there is none; callers assert on that before using the
    // row as an index.
    long rowOf(const std::function<bool(const ToolModel&)>& test)
    {
        auto& rows = page().dataArr();
        auto found = std::find_if(rows.begin(), rows.end(), [&](auto& tool) { return test(*tool); });
        return found == rows.end() ? -1 : long(found - rows.begin());
    }
    long rowOfFinderTool(FinderToolType type)
    {
        return rowOf([type](const ToolModel& tool) {
            auto* finder = dynamic_cast<const FinderToolModel*>(&tool);
            return finder && finder->finderToolType() == type;
        });
    }
    template <typename Kind> long firstRowOf()
    {
        // Compares exact types, so a tool of a class derived from Kind would not count.
        return rowOf([](const ToolModel& tool) { return typeid(tool) == typeid(Kind); });
    }
    // Scrolls the row into view so that a click reaches it.
    void reveal(long row)
    {
        auto clip = page().scrollView()->contentView();
        // The outer max keeps the limit from going negative when the table is shorter than the
        // visible area, since std::clamp needs its lower bound not to exceed the upper one.
        CGFloat limit = std::max<CGFloat>(0, table().frame().size.height - clip->bounds().size.height);
        // Leaves 60 points above the row where possible. With a table 600 high and 400 visible the
        // limit is 200: a row at 500 asks for 440 and gets 200, and a row at 30 asks for -30 and
        // gets 0.
        clip->scrollToPoint({ 0, std::clamp<CGFloat>(table().rectOfRow(row).origin.y - 60, 0, limit) });
        layout();
    }
    std::string installApplication(const std::string& name, const std::string& identifier)
    {
        auto path = ModelTestEnvironment::home() + "/Applications/" + name + ".app";
        TestBundle(path).setInfo({ { "CFBundleIdentifier", Value(identifier) }, { "CFBundleName", Value(name) } });
        m_bundles.push_back(path);
        return path;
    }
    // How many submenus deep the item with that title stands in the plug-in's next menu; -1 when absent.
    long depthInMenu(const std::string& title) const
    {
        // The separator is part of the suffix, so "Copy Path" does not match an item whose title
        // merely ends in those words.
        auto suffix = " › " + title;
        for (auto& path : pluginMenuTitles()) {
            bool endsWith
                = path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
            if (path == title || endsWith) {
                long depth = 0;
                // Each separator is one level: "A › B › Copy Path" gives 2, and a bare "Copy Path"
                // gives 0. The first matching path decides.
                for (std::size_t at = path.find("›"); at != std::string::npos; at = path.find("›", at + 1))
                    ++depth;
                return depth;
            }
        }
        return -1;
    }
    std::vector<std::string> m_bundles;
};

TEST_F(ToolboxPageTest, FlagBoxesShowAndStoreTheirSettings)
{
    // Set before the page appears, so one box must start out of step with the other two merge
    // boxes; a box wired to the wrong flag would show up.
    config().setShouldMergeImageFormatMenuItems(true);
    show(5);
    auto& page = this->page();
    // Pairs a box with the getter of its flag, as a member pointer, so that the same getter can be
    // called on the live and the stored configuration.
    struct Case {
        NSButton& box;
        bool (Config::*flag)() const;
        bool shown;
    };
    const Case cases[] = {
        { *page.showIconBtn(), &Config::shouldShowMenuIconOfToolbox, true },
        { *page.mergeFinderBtn(), &Config::shouldMergeFinderMenuItems, false },
        { *page.mergeImageFormatBtn(), &Config::shouldMergeImageFormatMenuItems, true },
        { *page.mergeOpenInBtn(), &Config::shouldMergeOpenInAppMenuItems, false },
    };
    // Measured before any click, because the loop turns on merging for the finder tools and the
    // last check needs the old depth.
    auto copyPathDepth = depthInMenu(String::local("Copy Path"));
    ASSERT_GE(copyPathDepth, 0);
    for (auto& test : cases) {
        SCOPED_TRACE(test.box.title());
        EXPECT_EQ(test.box.state() == NSControlStateValueOn, test.shown);
        EXPECT_TRUE(click(test.box));
        EXPECT_EQ((config().*test.flag)(), !test.shown);
        EXPECT_EQ((storedGroupConfig().get()->*test.flag)(), !test.shown);
    }
    // Merged Finder tools move one submenu deeper in the next menu.
    EXPECT_EQ(depthInMenu(String::local("Copy Path")), copyPathDepth + 1);
}

TEST_F(ToolboxPageTest, RowCheckBoxesSwitchToolsInTheNextMenu)
{
    show(5);
    long row = rowOfFinderTool(FinderToolType::copyPath);
    ASSERT_GE(row, 0);
    auto name = page().dataArr()[std::size_t(row)]->showName().value();
    EXPECT_THAT(pluginMenuTitles(), Contains(EndsWith(name)));
    reveal(row);
    auto& check = cell<ToolCheckView>(0, row);
    EXPECT_TRUE(click(*check.checkBtn()));
    EXPECT_FALSE(config().toolboxList()[std::size_t(row)]->enable());
    EXPECT_THAT(pluginMenuTitles(), Not(Contains(EndsWith(name))));
    // One row switched off is enough to clear the header box.
    EXPECT_FALSE(page().allCheckView()->enable());

    // A service row's box is greyed out; its option column shows the help button and no pop-up.
    long service = firstRowOf<ServiceToolModel>();
    ASSERT_GE(service, 0);
    reveal(service);
    EXPECT_FALSE(cell<ToolCheckView>(0, service).checkBtn()->isEnabled());
    EXPECT_FALSE(cell<ToolOptionView>(3, service).helpBtn()->isHidden());
    EXPECT_TRUE(cell<ToolOptionView>(3, service).optionBtn()->isHidden());
    EXPECT_FALSE(cell<ToolNameView>(2, service).nameLabel()->isEditable());
}

TEST_F(ToolboxPageTest, RenamingStoresOnlyAChangedName)
{
    show(5);
    long row = rowOfFinderTool(FinderToolType::cut);
    ASSERT_GE(row, 0);
    reveal(row);
    auto& name = cell<ToolNameView>(2, row);
    auto shown = name.nameLabel()->stringValue();
    // The stored name may differ from the title in the field, which is why both are kept: the
    // first edit is compared with this, the second with the shown text.
    auto stored = config().toolboxList()[std::size_t(row)]->name();
    // Discards the saves counted so far, so that the counts below belong to the edits alone.
    takeSaves();

    // Ending an edit without a change stores nothing, whatever language the field shows.
    EXPECT_TRUE(driver().doubleClick(*name.nameLabel()));
    driver().commit();
    EXPECT_EQ(config().toolboxList()[std::size_t(row)]->name(), stored);
    EXPECT_EQ(takeSaves(), 0u);

    // The finished edit may have rebuilt the row, so it is scrolled to and its cell fetched anew.
    reveal(row);
    auto& again = cell<ToolNameView>(2, row);
    EXPECT_TRUE(driver().doubleClick(*again.nameLabel()));
    driver().typeTextAndCommit(" now");
    // Typing adds to the shown title, so the full new text is stored, not just the typed part.
    EXPECT_EQ(config().toolboxList()[std::size_t(row)]->name(), shown + " now");
    EXPECT_EQ(takeSaves(), 1u);
    EXPECT_THAT(pluginMenuTitles(), Contains(EndsWith(shown + " now")));
}

TEST_F(ToolboxPageTest, OptionPopUpStoresTheChosenIndex)
{
    show(5);
    long row = rowOfFinderTool(FinderToolType::cut);
    config().toolboxList()[std::size_t(row)]->setSelectOptionIndex(1);
    // The index was changed behind the page's back; without a refresh the pop-up would still show
    // the old choice.
    page().refresh();
    reveal(row);
    auto& option = cell<ToolOptionView>(3, row);
    EXPECT_EQ(option.optionBtn()->titleOfSelectedItem(), "Hide Files When Cutting");
    EXPECT_TRUE(ControlDriver(driver()).choosePopUpItem(
        *option.optionBtn(), driver().presenter(), { "Do Not Hide Files When Cutting" }));
    // Index 1 was the hiding option, so picking the other title must store 0. Starting from 1
    // makes sure that a value was really written.
    EXPECT_EQ(storedGroupConfig()->toolboxList()[std::size_t(row)]->selectOptionIndex(), 0);
}

TEST_F(ToolboxPageTest, AddedApplicationsGoBeforeTheServicesOrAtTheEnd)
{
    auto editor = installApplication("Editor", "test.editor");
    show(5);
    long firstService = firstRowOf<ServiceToolModel>();
    ASSERT_GT(firstService, 0);
    driver().answerNextPanel({ editor });
    EXPECT_TRUE(click(*page().addBtn()));
    clock().runUntilIdle();
    auto& list = config().toolboxList();
    ASSERT_GT(list.size(), std::size_t(firstService));
    // The new tool takes the index the first service had, which pushes that service one row down.
    auto added = std::dynamic_pointer_cast<OpenInAppToolModel>(list[std::size_t(firstService)]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->bundleId(), "test.editor");
    EXPECT_FALSE(added->enable());
    EXPECT_TRUE(typeid(*list[std::size_t(firstService) + 1]) == typeid(ServiceToolModel));

    // Without service tools (and with fewer than three rows) the tool goes to the end.
    config().setToolboxList({ list.front() });
    page().refresh();
    driver().answerNextPanel({ editor });
    click(*page().addBtn());
    clock().runUntilIdle();
    ASSERT_EQ(config().toolboxList().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenInAppToolModel>(config().toolboxList()[1]));

    // Only an open-in-application row can be deleted.
    table().selectRowIndexes(NSIndexSet::indexSetWithIndex(0), false);
    // Row 0 is the entry kept from the old list, not the added application, so the button must
    // stay off for it.
    EXPECT_FALSE(page().removeBtn()->isEnabled());
    click(*table().viewAtColumn(1, 1));
    EXPECT_TRUE(page().removeBtn()->isEnabled());
    click(*page().removeBtn());
    // Removing the row also ends the selection, so the button goes off again.
    EXPECT_EQ(config().toolboxList().size(), 1u);
    EXPECT_FALSE(page().removeBtn()->isEnabled());
}

TEST_F(ToolboxPageTest, DraggingReordersRowsButNeverServicesOrForeignData)
{
    show(5);
    // A copy of the list but not of the tools: the pointers are shared, so the checks below
    // compare identity and would notice a tool replaced by an equal one.
    auto before = config().toolboxList();
    // The drop row counts before the move: dropping row 0 above row 3 turns a, b, c, d into b, c,
    // a, d, so the dragged tool ends at index 2.
    dragRow(table(), 0, 3);
    auto after = config().toolboxList();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2], before[0]);

    // A drop that must be refused. Rows and text are optional because a foreign drag may lack the
    // page's own pasteboard type.
    struct Case {
        const char* what;
        std::optional<Data> rows;
        std::optional<std::string> text;
        long dropRow;
    };
    // Lets the real writer encode the indexes and reads the bytes back, so the cases do not depend
    // on its format.
    auto rows = [](std::vector<std::size_t> indexes) {
        NSIndexSet set;
        for (auto index : indexes)
            set.addIndex(index);
        DragPasteboard pasteboard;
        std::string error;
        TableRowReorder::write(set, pasteboard, error);
        return pasteboard.dataForType(TableRowReorder::pasteboardType());
    };
    long service = firstRowOf<ServiceToolModel>();
    long count = long(after.size());
    const Case refused[] = {
        { "just below itself", rows({ 2 }), std::nullopt, 3 },
        { "onto its own place", rows({ 2 }), std::nullopt, 2 },
        { "a service row", rows({ std::size_t(service) }), std::nullopt, 0 },
        { "into a service row's place", rows({ 0 }), std::nullopt, service + 1 },
        { "a row past the list", rows({ 9999 }), std::nullopt, 0 },
        { "below the end of the list", rows({ 0 }), std::nullopt, count + 5 },
        { "text from elsewhere", std::nullopt, std::string("3"), 0 },
        { "unreadable data", Data { 'n', 'o' }, std::nullopt, 0 },
    };
    for (auto& test : refused) {
        SCOPED_TRACE(test.what);
        auto pasteboard = makeObject<DragPasteboard>();
        std::vector<std::string> types;
        if (test.rows)
            types.push_back(TableRowReorder::pasteboardType());
        if (test.text)
            types.push_back("public.utf8-plain-text");
        pasteboard->declareTypes(types);
        if (test.rows)
            pasteboard->setData(*test.rows, TableRowReorder::pasteboardType());
        if (test.text)
            pasteboard->setString(*test.text, "public.utf8-plain-text");
        NSDraggingInfo info(pasteboard, nullptr, NSDragOperationMove);
        // Calls the drop handler directly, without the checks a real drag makes on its way, so the
        // handler itself has to refuse.
        EXPECT_FALSE(page().acceptDrop(table(), info, test.dropRow, NSTableViewDropOperation::above));
        // The whole list is compared after each case, so a refused drop that still moved something
        // is noticed at once.
        EXPECT_EQ(config().toolboxList(), after);
    }
}

TEST_F(ToolboxPageTest, TheArchiveApplicationKeepsItsToolsOffAlsoThroughTheHeaderBox)
{
    installApplication("Packwell", kPackwellBundleIdentifier);
    // Everything is switched on before the page opens, so that the archive tools have something to
    // lose when it appears.
    for (auto& tool : config().toolboxList())
        tool->setEnable(true);
    show(5);
    auto isArchive = [](const ToolModel& tool) { return dynamic_cast<const PackwellToolModel*>(&tool) != nullptr; };
    // The first archive row, used both to find its cell and as the index into the configured list.
    long archive = rowOf(isArchive);
    ASSERT_GE(archive, 0);
    auto stored = storedGroupConfig();
    for (auto& tool : stored->toolboxList())
        if (isArchive(*tool))
            EXPECT_FALSE(tool->enable()) << "switched off when the page appeared";

    // Ticking one explains why it stays off.
    reveal(archive);
    driver().answerNextAlert("Cancel");
    click(*cell<ToolCheckView>(0, archive).checkBtn());
    clock().runUntilIdle();
    EXPECT_FALSE(config().toolboxList()[std::size_t(archive)]->enable());
    ASSERT_EQ(driver().presenter().alerts().size(), 1u);
    EXPECT_THAT(driver().presenter().alerts().back().informativeText, ::testing::HasSubstr("Packwell"));

    // Ticking every row at once in the header row leaves the archive tools and the services as the rules say,
    // at once; the header box then shows that not every row is on.
    auto& header = *page().allCheckView();
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOff);
    EXPECT_TRUE(click(*header.checkBtn()));
    // Still off after the click, because the archive tools refused to go on and the box shows on
    // only when each row is.
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOff);
    // Read without running the clock first, which proves that the save does not wait for later
    // work.
    auto afterHeader = storedGroupConfig();
    for (auto& tool : afterHeader->toolboxList()) {
        if (isArchive(*tool))
            EXPECT_FALSE(tool->enable());
        else if (typeid(*tool) != typeid(ServiceToolModel))
            EXPECT_TRUE(tool->enable());
    }
}

TEST_F(ToolboxPageTest, ResetRestoresTheDefaultsOnlyOnSure)
{
    // Three settings are moved away from their defaults, so that the reset has something visible
    // to restore.
    config().setShouldShowMenuIconOfToolbox(false);
    config().setShouldMergeFinderMenuItems(true);
    config().setToolboxList({ config().toolboxList().front() });
    show(5);
    driver().answerNextAlert("Cancel");
    click(*page().resetBtn());
    clock().runUntilIdle();
    // The shortened list survives Cancel; a reset would have brought back the default length.
    EXPECT_EQ(config().toolboxList().size(), 1u);
    driver().answerNextAlert("Sure");
    click(*page().resetBtn());
    clock().runUntilIdle();
    EXPECT_EQ(config().toolboxList().size(), ToolModel::defaultList().size());
    EXPECT_TRUE(config().shouldShowMenuIconOfToolbox());
    EXPECT_FALSE(config().shouldMergeFinderMenuItems());
    EXPECT_EQ(page().showIconBtn()->state(), NSControlStateValueOn);
    // The table must show as many rows as the page holds, so the reset has to reload it, not just
    // replace the list.
    EXPECT_EQ(long(page().dataArr().size()), table().numberOfRows());
}

} // namespace
