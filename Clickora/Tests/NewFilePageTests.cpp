/*
 * Drives the settings page for new-file templates through simulated clicks, keys, drags and panel
 * answers. Each test then compares up to four places that have to agree: the entries in memory,
 * the stored group configuration, the files in the templates folder and what the window shows. The
 * fixture writes three small files whose text is their own name, so a wrong copy or move can be
 * told from the contents. Work that the page defers runs on a test clock, so a test has to run the
 * clock until idle before it looks at results.
 */
#include "AppManager.h"
#include "BaseTableView.h"
#include "Config.h"
#include "Const.h"
#include "DragPasteboard.h"
#include "ModelTestEnvironment.h"
#include "NSButton.h"
#include "NSDraggingInfo.h"
#include "NSFileManager.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NSWindow.h"
#include "NewCheckHeadView.h"
#include "NewFlagView.h"
#include "NewNameView.h"
#include "NewSuffixView.h"
#include "NewViewController.h"
#include "QZTextField.h"
#include "QZTool+App.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "TableRowReorder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

constexpr long kTab = 1;
constexpr long kNameColumn = 2;

// Goes depth first, taking a field's own text before those of its subviews.
void collectTexts(const NSView& view, std::vector<std::string>& texts)
{
    if (auto* field = dynamic_cast<const NSTextField*>(&view))
        texts.push_back(field->stringValue());
    for (auto& subview : view.subviews())
        collectTexts(*subview, texts);
}

// The texts in the window's child windows at every depth (an overlay sits on a blocker over the window).
void collectTexts(const NSWindow& window, std::vector<std::string>& texts)
{
    for (auto& child : window.childWindows()) {
        // A window without a content view has no texts of its own, but its child windows are still
        // searched.
        if (child->contentView())
            collectTexts(*child->contentView(), texts);
        collectTexts(*child, texts);
    }
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page on a small list of three user templates (Report.docx, Report.xlsx, Notes.txt) whose files lie in
// the templates folder, beside a file outside it that no action may touch.
class NewFilePageTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_folder = kNewFileTemplatesPath();
        // The folder path is the same for the whole process, so files left by an earlier test are
        // removed before this test writes its own.
        removeAllNewFileTemplate();
        config().setNewFileList({ makeObject<NewFileModel>(true, "", "Report", "docx", false),
            makeObject<NewFileModel>(true, "", "Report", "xlsx", false),
            makeObject<NewFileModel>(true, "", "Notes", "txt", false) });
        for (auto name : { "Report.docx", "Report.xlsx", "Notes.txt" })
            std::ofstream(m_folder + name) << name;
        // The folder path ends in a slash, so the first parent_path() only strips that slash and
        // the second one goes up: "/g/T/" becomes "/g/T", then "/g". The outside file therefore
        // lies right beside the templates folder.
        m_outside = fs::path(m_folder).parent_path().parent_path().string() + "/Notes.txt";
        std::ofstream(m_outside) << "outside";
    }
    void TearDown() override
    {
        // Runs after each test of the fixture, so a test that touches the neighbouring file fails
        // even if it never looks at that file itself.
        EXPECT_EQ(contentsOf(m_outside), "outside") << "nothing outside the templates folder is touched";
        SettingsTest::TearDown();
    }

    NewViewController& page()
    {
        // The cast is unchecked and relies on kTab being the index of this page.
        return static_cast<NewViewController&>(
            *wc().settingVc()->tabView()->tabViewItemAtIndex(kTab)->viewController());
    }
    BaseTableView& table() { return *page().tableView(); }
    template <typename Cell> Cell& cell(long column, long row)
    {
        // The cast to a reference throws when the column holds another kind of cell, so a wrong
        // column ends the test at once.
        return dynamic_cast<Cell&>(*table().viewAtColumn(column, row));
    }
    // "name.suffix" of each stored entry, in order.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> list;
        // The dot is added even when the suffix is empty, so an entry for "Makefile" reads
        // "Makefile." here although its file has no dot.
        for (auto& entry : AppManager::shared()->config()->newFileList())
            list.push_back(entry->name() + "." + entry->suffix());
        return list;
    }
    std::vector<std::string> folder() const
    {
        std::vector<std::string> names;
        for (auto& item : fs::directory_iterator(m_folder))
            names.push_back(item.path().filename().string());
        // A directory is listed in no particular order. Sorting goes by character code, which puts
        // "$" and blanks before letters and "Report" before "report".
        std::sort(names.begin(), names.end());
        return names;
    }
    // The texts of the overlays over the window.
    std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        collectTexts(*window(), texts);
        return texts;
    }
    void dismissHuds()
    {
        // Overlays leave by themselves after a while; three seconds on the test clock are enough
        // for that.
        clock().advance(3);
        clock().runUntilIdle();
    }
    std::string chosen(const std::string& name, const std::string& contents)
    {
        // The file is placed in the home folder, so choosing it makes the page copy something from
        // outside the templates folder.
        auto path = ModelTestEnvironment::home() + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    void renameRow(long row, const std::string& text)
    {
        auto& name = cell<NewNameView>(kNameColumn, row);
        // The double click puts the name label into editing. The old text is then deleted key by
        // key, since typing alone may not replace it.
        driver().doubleClick(*name.nameLabel());
        auto length = name.nameLabel()->stringValue().size();
        for (std::size_t i = 0; i < length; ++i)
            driver().pressKey(UIDriver::kKeyCodeDelete, "\x7f");
        driver().typeText(text);
        driver().commit();
        // Lets the work that follows the commit finish, including overlays that appear, before the
        // test reads the result.
        clock().advance(0.2);
        clock().runUntilIdle();
        layout();
    }

    std::string m_folder;
    std::string m_outside;
};

TEST_F(NewFilePageTest, AddingABatchCopiesEachNewTemplateAndSkipsTheDuplicate)
{
    show(kTab);
    // This file has no entry in the list. Duplicates are judged by the entries, so it must not
    // block the new template of the same name.
    std::ofstream(m_folder + "Budget.xlsx") << "orphan";
    auto budget = chosen("Budget.xlsx", "budget bytes");
    auto duplicate = chosen("Report.docx", "another report");
    auto bare = chosen("Makefile", "all:");
    auto dotted = chosen("report.final.docx", "final");
    // The name is full of shell syntax and has to come through as ordinary characters, in the
    // entry as well as on disk.
    auto hostile = chosen("$(touch pwned); rm -rf ~.txt", "hostile");
    driver().answerNextPanel({ budget, duplicate, bare, dotted, hostile });
    // takeSaves() returns the number of saves since the last call and starts again from zero;
    // calling it here discards those made during setup.
    takeSaves();
    click(*page().addBtn());
    clock().runUntilIdle();
    layout();

    // The duplicate is reported but does not end the batch: the three files chosen after it are
    // still added.
    EXPECT_THAT(hudTexts(), Contains("Template name is duplicated!"));
    EXPECT_THAT(entries(),
        ElementsAre("Report.docx", "Report.xlsx", "Notes.txt", "Budget.xlsx", "Makefile.", "report.final.docx",
            "$(touch pwned); rm -rf ~.txt"));
    EXPECT_EQ(takeSaves(), 1u) << "the list is stored once, after the whole batch";
    // Three entries and five chosen files, less the one duplicate, make seven rows.
    EXPECT_EQ(table().numberOfRows(), 7);
    // Row 4 is "Makefile", where the suffix cell stays empty.
    EXPECT_EQ(cell<NewSuffixView>(3, 4).titleLabel()->stringValue(), "");
    EXPECT_EQ(contentsOf(m_folder + "Report.docx"), "Report.docx") << "the duplicate copies nothing";
    EXPECT_EQ(contentsOf(m_folder + "Budget.xlsx"), "budget bytes") << "an unlisted file of that name is replaced";
    EXPECT_EQ(contentsOf(m_folder + "Makefile"), "all:");
    EXPECT_EQ(contentsOf(m_folder + "$(touch pwned); rm -rf ~.txt"), "hostile");
    EXPECT_THAT(folder(),
        ElementsAre("$(touch pwned); rm -rf ~.txt", "Budget.xlsx", "Makefile", "Notes.txt", "Report.docx",
            "Report.xlsx", "report.final.docx"));
    // Had the name been run as a command, this file could have appeared.
    EXPECT_FALSE(fs::exists(ModelTestEnvironment::home() + "/pwned"));
    EXPECT_THAT(pluginMenuTitles(), Contains(::testing::EndsWith("Budget")));
    dismissHuds();
    EXPECT_THAT(hudTexts(), IsEmpty());

    // The template file itself chosen again is a duplicate and stays whole.
    driver().answerNextPanel({ m_folder + "Notes.txt" });
    click(*page().addBtn());
    clock().runUntilIdle();
    EXPECT_EQ(contentsOf(m_folder + "Notes.txt"), "Notes.txt");
}

TEST_F(NewFilePageTest, RenamingMovesTheFileOrRefusesAndKeepsTheName)
{
    auto list = config().newFileList();
    // The fourth entry gives a name clash within one suffix, and "Taken.txt" a clash with a file
    // that no entry knows. Both must exist before the page is shown.
    list.push_back(makeObject<NewFileModel>(true, "", "Draft", "docx", false));
    config().setNewFileList(list);
    std::ofstream(m_folder + "Draft.docx") << "draft";
    std::ofstream(m_folder + "Taken.txt") << "unlisted";
    show(kTab);
    struct Case {
        long row;
        std::string text;
        std::string shown; // the overlay, empty when none
        std::string stored;
        std::size_t saves;
    };
    // The cases run in order on the same list, and later ones build on earlier ones: row 2 becomes
    // "Report.txt" in the second case, which is the name it must keep when the last case fails.
    // Names clash only together with their suffix, so "Report" is free for the txt entry but not
    // for "Draft.docx". A name with a slash, or "..", gets the same message as an empty one.
    const Case cases[] = {
        { 0, "Report", "", "Report.docx", 0 }, // unchanged: nothing asked, nothing stored
        { 2, "Report", "", "Report.txt", 1 }, // the name of entries with other suffixes
        { 3, "Report", "Template name is duplicated!", "Draft.docx", 0 },
        { 1, "", "Template name cannot be empty!", "Report.xlsx", 0 },
        { 1, "..", "Template name cannot be empty!", "Report.xlsx", 0 },
        { 1, "a/b", "Template name cannot be empty!", "Report.xlsx", 0 },
        { 1, "../Notes", "Template name cannot be empty!", "Report.xlsx", 0 },
        { 1, " ", "", " .xlsx", 1 }, // blanks are a name
        { 2, "Taken", "Template name cannot be changed!", "Report.txt", 0 }, // the file move failed
    };
    for (auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " -> '" + c.text + "'");
        takeSaves();
        renameRow(c.row, c.text);
        auto row = std::size_t(c.row);
        EXPECT_EQ(entries()[row], c.stored);
        EXPECT_EQ(takeSaves(), c.saves);
        // The local keeps the loaded configuration alive while "stored" refers to an entry inside
        // it.
        auto group = storedGroupConfig();
        auto& stored = *group->newFileList()[row];
        EXPECT_EQ(stored.name() + "." + stored.suffix(), c.stored);
        EXPECT_TRUE(fs::exists(m_folder + c.stored)) << "the file follows the stored name";
        // After a refusal the label must show the old name again and not the text that was typed.
        EXPECT_EQ(
            cell<NewNameView>(kNameColumn, c.row).nameLabel()->stringValue(), config().newFileList()[row]->name());
        if (c.shown.empty())
            EXPECT_THAT(hudTexts(), IsEmpty());
        else
            EXPECT_THAT(hudTexts(), Contains(c.shown));
        // An overlay left standing would be found by the next case, which may expect none.
        dismissHuds();
    }
    // Two renames took effect: row 1 now has a single blank as its name, and row 2 moved from
    // "Notes.txt" to "Report.txt". The other cases left the folder as it was.
    EXPECT_THAT(folder(), ElementsAre(" .xlsx", "Draft.docx", "Report.docx", "Report.txt", "Taken.txt"));
    EXPECT_EQ(contentsOf(m_folder + "Taken.txt"), "unlisted");
}

TEST_F(NewFilePageTest, RemovingDeletesTheRowsFileEvenForABuiltInTemplate)
{
    // Puts the built-in template files into the folder, so the first entry has a real file to
    // delete. That file is called "WPS_wps.wps", not "WPS Writer.wps": removal has to use the
    // template's file name and not the name shown in the table.
    copyNewFileTemplateToGroup();
    config().setNewFileList({ makeObject<NewFileModel>(true, "wps", "WPS Writer", "wps", false),
        makeObject<NewFileModel>(true, "", "Notes", "txt", false) });
    show(kTab);
    EXPECT_FALSE(page().removeBtn()->isEnabled());
    click(*page().removeBtn());
    EXPECT_EQ(entries().size(), 2u) << "\"-\" without a selection does nothing";

    // A click on the suffix cell selects its row, and the selection is what enables the button.
    click(cell<NewSuffixView>(3, 0));
    ASSERT_TRUE(page().removeBtn()->isEnabled());
    click(*page().removeBtn());
    EXPECT_THAT(entries(), ElementsAre("Notes.txt"));
    EXPECT_FALSE(fs::exists(m_folder + "WPS_wps.wps")) << "no orphaned bundle template";
    // The selection went away with its row, so a second click can't remove the next entry.
    EXPECT_FALSE(page().removeBtn()->isEnabled());
    EXPECT_EQ(storedGroupConfig()->newFileList().size(), 1u);
}

TEST_F(NewFilePageTest, FlagsRowBoxesAndTheHeaderBoxEditTheSettings)
{
    show(kTab);
    // Pairs a check box with the getter of the setting it edits, so one loop covers the three of
    // them.
    struct Flag {
        NSButton& button;
        bool (Config::*get)() const;
    };
    const Flag flags[] = { { *page().showIconBtn(), &Config::shouldShowMenuIconOfNewFile },
        { *page().soundBtn(), &Config::shouldPlayNewFileSound },
        { *page().autoOpenBtn(), &Config::shouldAutoOpenNewFile } };
    for (auto& flag : flags) {
        // Takes the value before the click, so the test works whichever way the default is set.
        bool before = (config().*flag.get)();
        EXPECT_EQ(flag.button.state() == NSControlStateValueOn, before);
        click(flag.button);
        // A shared pointer has no "->*" operator, hence get(). The temporary configuration lives
        // until the end of this expression.
        EXPECT_EQ((storedGroupConfig().get()->*flag.get)(), !before);
    }

    // The header box stands for the whole list: it is on while the entries are enabled and goes
    // off as soon as one row is unchecked.
    EXPECT_TRUE(page().allCheckView()->enable());
    takeSaves();
    click(*cell<NewCheckView>(0, 1).checkBtn());
    EXPECT_FALSE(storedGroupConfig()->newFileList()[1]->enable());
    EXPECT_FALSE(page().allCheckView()->enable());
    EXPECT_EQ(takeSaves(), 1u);
    click(*cell<NewMainMenuView>(4, 2).checkBtn());
    EXPECT_TRUE(storedGroupConfig()->newFileList()[2]->mainMenu());
    // An entry marked for the main menu appears there under its plain name.
    EXPECT_THAT(pluginMenuTitles(), Contains("Notes"));

    // The header row's box, clicked where the user sees it.
    auto& header = *page().allCheckView();
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOff);
    EXPECT_TRUE(click(*header.checkBtn()));
    EXPECT_EQ(header.checkBtn()->state(), NSControlStateValueOn);
    // Held in a local because the loop refers to a list inside it; a temporary would be destroyed
    // before the first pass.
    auto stored = storedGroupConfig();
    for (auto& entry : stored->newFileList())
        EXPECT_TRUE(entry->enable());

    // A cell without its entry changes nothing and reports nothing.
    auto lone = NewCheckView::withFrame();
    bool called = false;
    lone->setChangedHandler([&](auto&) { called = true; });
    lone->checkBoxChanged(lone->checkBtn());
    EXPECT_FALSE(called);
}

TEST_F(NewFilePageTest, DragReordersAndRefusesDropsOutsideTheList)
{
    show(kTab);
    // Row 3 is the position after the last of three rows, so the first entry moves to the end.
    dragRow(table(), 0, 3);
    EXPECT_THAT(entries(), ElementsAre("Report.xlsx", "Notes.txt", "Report.docx"));
    // Hands the page a drop directly, without the drag that would come before it, so even
    // positions that a drag may not offer reach acceptDrop.
    auto drop = [&](long from, long row) {
        auto pasteboard = makeObject<DragPasteboard>();
        std::string error;
        TableRowReorder::write(NSIndexSet::indexSetWithIndex(std::size_t(from)), *pasteboard, error);
        NSDraggingInfo info(pasteboard, nullptr, NSDragOperationMove);
        return page().acceptDrop(table(), info, row, NSTableViewDropOperation::above);
    };
    // Dropping row 0 above row 0 or row 1 leaves it where it is. Position 4 lies past the end of
    // three rows and -1 before the start, and a source row 5 does not exist.
    for (auto [from, row] : { std::pair { 0L, 0L }, { 0L, 1L }, { 0L, 4L }, { 0L, -1L }, { 5L, 0L } })
        EXPECT_FALSE(drop(from, row)) << from << " -> " << row;
    // Text dragged in from elsewhere is no row.
    auto text = makeObject<DragPasteboard>();
    text->declareTypes({ "public.utf8-plain-text" });
    text->setString("0", "public.utf8-plain-text");
    NSDraggingInfo info(text, nullptr, NSDragOperationMove);
    // Position 3 was accepted for a real row above, so here the refusal comes from the
    // pasteboard's type alone.
    EXPECT_FALSE(page().acceptDrop(table(), info, 3, NSTableViewDropOperation::above));
    EXPECT_THAT(entries(), ElementsAre("Report.xlsx", "Notes.txt", "Report.docx"));
    // The order is kept in the entries; reordering must not rename or move a file.
    EXPECT_THAT(folder(), ElementsAre("Notes.txt", "Report.docx", "Report.xlsx"));
}

TEST_F(NewFilePageTest, ResetRestoresTheBuiltInTemplatesOnSure)
{
    // Moves one flag away from its default, so the test can see the reset bring it back.
    config().setShouldAutoOpenNewFile(true);
    show(kTab);
    // The answer is queued before the click, because the alert asks for it as soon as it is shown.
    // "Cancel" must leave the list alone.
    driver().answerNextAlert("Cancel");
    click(*page().resetBtn());
    clock().runUntilIdle();
    EXPECT_EQ(entries().size(), 3u);
    driver().answerNextAlert("Sure");
    click(*page().resetBtn());
    clock().runUntilIdle();
    layout();
    EXPECT_EQ(config().newFileList().size(), 16u);
    EXPECT_FALSE(config().shouldAutoOpenNewFile());
    EXPECT_EQ(page().autoOpenBtn()->state(), NSControlStateValueOff);
    EXPECT_EQ(page().showIconBtn()->state(), NSControlStateValueOn);
    EXPECT_EQ(table().numberOfRows(), 16);
    auto names = folder();
    // One file fewer than entries: the entry that creates a file through a save panel has no
    // suffix and no template of its own.
    EXPECT_EQ(names.size(), 15u);
    // A reset also deletes the user's template files, not just their entries.
    EXPECT_THAT(names, Not(Contains("Notes.txt")));
    EXPECT_THAT(names, Contains("WPS_wps.wps"));
}

} // namespace
