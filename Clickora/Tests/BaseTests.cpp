/*
 * Exercises the shared building blocks of the pages: the controller's release log, the table and
 * its header, the box and the enable header. Most of the tests put a view into a small borderless
 * window and then click it through a driver, change the appearance or call a drawing hook, and
 * read the resulting state back from the view. The application and event state is process-wide, so
 * the fixture resets it before and after each test.
 */
#include "BaseBox.h"
#include "BaseTableHeaderView.h"
#include "BaseTableView.h"
#include "BaseViewController.h"
#include "LogCapture.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSEvent.h"
#include "NSScrollView.h"
#include "NSTableColumn.h"
#include "NSTextField.h"
#include "NSView+Extensions.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "NewCheckHeadView.h"
#include "PlatformTestFixture.h"
#include "QZFlipView.h"
#include "QZLog.h"
#include "UIDriver.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class BaseTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
    }
    void TearDown() override
    {
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        PlatformTestFixture::TearDown();
    }

    // The window is made key because the tests check its first responder and send it clicks. Its
    // content view has the window's size, so frames given to subviews count within that size.
    static std::shared_ptr<NSWindow> makeWindow(NSSize size)
    {
        auto window = makeObject<NSWindow>(NSRect { { 100, 100 }, size }, NSWindowStyleMaskBorderless);
        window->setContentView(makeObject<QZFlipView>(NSRect { {}, size }));
        window->makeKeyAndOrderFront();
        return window;
    }
};

// Adds nothing of its own, so the logged line comes from the base class, which must still name the
// derived one.
class SamplePageController : public BaseViewController { };

TEST_F(BaseTest, ReleasingAPageControllerLogsItsClassOnceAndOnlyWithLoggingOn)
{
    LogCapture log;
    auto controller = makeObject<SamplePageController>();
    // Drops the only reference, so the controller is destroyed here and its line is in the log
    // before the count.
    controller.reset();
    auto deinits = std::count_if(
        log.lines().begin(), log.lines().end(), [](auto& line) { return line.find("] deinit") != std::string::npos; });
    // Stops the test when there is no such line, as the search below would otherwise dereference
    // the end of the list.
    ASSERT_EQ(deinits, 1);
    auto& line = *std::find_if(
        log.lines().begin(), log.lines().end(), [](auto& l) { return l.find("] deinit") != std::string::npos; });
    EXPECT_THAT(line, ::testing::MatchesRegex("SamplePageController \\[<SamplePageController: 0x[0-9a-f]+>\\] deinit"));

    // The switch is global and is turned back on right after the release, so later tests still
    // log. The capture covers both releases, so a count that stays at 1 means the second one wrote
    // nothing.
    QZ_LOG_RELEASE = false;
    makeObject<SamplePageController>().reset();
    QZ_LOG_RELEASE = true;
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                  [](auto& l) { return l.find("] deinit") != std::string::npos; }),
        1);
}

// Two rows of editable text cells.
class EditableRows : public NSTableViewDataSource, public NSTableViewDelegate {
public:
    long numberOfRowsInTableView(NSTableView&) override { return 2; }
    std::shared_ptr<NSView> viewForTableColumn(NSTableView&, const NSTableColumnRef&, long row) override
    {
        auto field = NSTextField::textFieldWithString("row " + std::to_string(row));
        // Clicks go to the table, as a view-based table takes them before its cells' fields.
        setIgnoresMouseEvents(*field, true);
        fields.push_back(field);
        return field;
    }
    // Keeps each field handed to the table alive; a reload appends new ones and does not replace
    // the old.
    std::vector<std::shared_ptr<NSTextField>> fields;
};

// A single click selects the row without touching the cell. A double click makes the cell's field
// the first responder, which is how editing shows here.
TEST_F(BaseTest, TableEditsACellOnDoubleClickOnly)
{
    auto window = makeWindow({ 300, 200 });
    auto scroll = makeObject<NSScrollView>(NSRect { {}, { 300, 200 } });
    auto table = makeObject<BaseTableView>(NSRect { {}, { 300, 200 } });
    auto column = makeObject<NSTableColumn>("name");
    column->setWidth(280);
    table->addTableColumn(column);
    auto rows = std::make_shared<EditableRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    scroll->setDocumentView(table);
    window->contentView()->addSubview(scroll);
    // Rows and cells must exist and be laid out before a cell's frame is asked for, or the click
    // point would be computed from an unfinished layout.
    table->reloadData();
    window->contentView()->layoutSubtreeIfNeeded();
    ASSERT_EQ(table->numberOfRows(), 2);
    UIDriver driver(window);
    auto firstCell = table->frameOfCellAtColumn(0, 0);
    NSPoint cellCentre { CGRectGetMidX(firstCell), CGRectGetMidY(firstCell) };

    driver.click(*table, cellCentre);
    EXPECT_TRUE(table->isRowSelected(0));
    EXPECT_NE(window->firstResponder().get(), table->viewAtColumn(0, 0).get());

    driver.doubleClick(*table, cellCentre);
    EXPECT_EQ(window->firstResponder().get(), table->viewAtColumn(0, 0).get());

    // Takes the focus away from the edited cell; otherwise the last check would start with that
    // cell still focused.
    window->makeFirstResponder(table);
    // Aims 5 points inside the far edge: with a height of 200 that is y = 195, well past two rows.
    driver.doubleClick(*table, NSPoint { 20, table->bounds().size.height - 5 });
    EXPECT_EQ(window->firstResponder().get(), table.get()) << "below the last row nothing is edited";
}

TEST_F(BaseTest, TableHeaderBeforeMacOS26ShowsThePopoverBackdrop)
{
    auto table = makeObject<BaseTableView>(NSRect { {}, { 300, 200 } });
    auto header = std::dynamic_pointer_cast<BaseTableHeaderView>(table->headerView());
    ASSERT_TRUE(header) << "the emulated system is older than macOS 26";
    auto blur = std::dynamic_pointer_cast<NSVisualEffectView>(header->valueForKeyPath("_backgroundView._blurView"));
    ASSERT_TRUE(blur);
    // Checks the starting material, so that the popover material found later is known to come from
    // viewWillDraw.
    EXPECT_NE(blur->material(), NSVisualEffectMaterial::popover);

    // Called directly, so no window or real drawing is needed. The blur view is held by the test
    // and can still be examined after the header's background view is gone.
    header->viewWillDraw();
    EXPECT_EQ(blur->material(), NSVisualEffectMaterial::popover);
    EXPECT_EQ(blur->blendingMode(), NSVisualEffectBlendingMode::withinWindow);
    EXPECT_EQ(blur->state(), NSVisualEffectState::active);
    EXPECT_EQ(header->valueForKeyPath("_backgroundView"), nullptr);
}

// The colour must be worked out again at each change of appearance. Starting light and going dark,
// light, dark makes each step a real change and covers both directions.
TEST_F(BaseTest, BoxBackgroundFollowsTheAppearance)
{
    auto window = makeWindow({ 300, 200 });
    window->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    auto box = BaseBox::withFrame({ { 10, 10 }, { 200, 100 } });
    window->contentView()->addSubview(box);
    auto content = box->contentView();
    ASSERT_TRUE(std::dynamic_pointer_cast<QZFlipView>(content));
    EXPECT_EQ(box->boxType(), NSBoxType::custom);
    EXPECT_EQ(box->titlePosition(), NSTitlePosition::noTitle);
    EXPECT_EQ(box->borderWidth(), 0);

    struct Case {
        const NSAppearanceName& appearance;
        CGFloat white;
        CGFloat alpha;
    };
    // Dark expects black at 0.15 opacity, light expects white at 0.4. Only the red channel is
    // compared with the grey level.
    for (auto& step : { Case { NSAppearanceNameDarkAqua, 0, 0.15 }, Case { NSAppearanceNameAqua, 1, 0.4 },
             Case { NSAppearanceNameDarkAqua, 0, 0.15 } }) {
        SCOPED_TRACE(step.appearance);
        window->setAppearance(NSAppearance::appearanceNamed(step.appearance));
        auto color = backgroundColor(*content);
        ASSERT_TRUE(color);
        auto value = color->CGColorValue();
        EXPECT_NEAR(value.red, step.white, 1e-6);
        EXPECT_NEAR(value.alpha, step.alpha, 1e-6);
    }
}

// The header and the rows feed each other: a click reports the new value, the handler writes it to
// the rows, and the reload sets the header from them.
TEST_F(BaseTest, EnableHeaderReportsClicksAndShowsWhatThePageSets)
{
    auto window = makeWindow({ 300, 100 });
    auto head = NewCheckHeadView::withFrame({ { 5, 0 }, { 120, 28 } });
    window->contentView()->addSubview(head);
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_EQ(head->checkBtn()->title(), "Enable");

    // A page's list: the header switches every row; a reload shows on only when every row is on.
    std::vector<bool> rows { true, false, true };
    std::vector<bool> reported;
    auto reload = [&] {
        bool all = std::all_of(rows.begin(), rows.end(), [](bool row) { return row; });
        // Setting the value from code does not call the handler; if it did, this reload inside the
        // handler would add further reports.
        head->setEnable(all);
        head->checkBtn()->setState(all ? NSControlStateValueOn : NSControlStateValueOff);
    };
    head->setEnableChangedHandler([&](bool enable) {
        reported.push_back(enable);
        std::fill(rows.begin(), rows.end(), enable);
        reload();
    });
    // One of the three rows is off, so the header starts off and the first click reports true.
    reload();
    ASSERT_FALSE(head->enable());

    UIDriver driver(window);
    ASSERT_TRUE(driver.click(*head->checkBtn()));
    EXPECT_THAT(reported, ::testing::ElementsAre(true));
    EXPECT_THAT(rows, ::testing::Each(true));
    EXPECT_EQ(head->checkBtn()->state(), NSControlStateValueOn);

    // A row changed behind the header's back shows only after a reload: true, false, true gives
    // off.
    rows[1] = false;
    reload();
    EXPECT_FALSE(head->enable());
    EXPECT_EQ(head->checkBtn()->state(), NSControlStateValueOff);

    // From off, two clicks report true and then false. The list still holds the first click's
    // true, which makes three entries.
    ASSERT_TRUE(driver.click(*head->checkBtn()));
    ASSERT_TRUE(driver.click(*head->checkBtn()));
    EXPECT_THAT(reported, ::testing::ElementsAre(true, true, false));
    EXPECT_THAT(rows, ::testing::Each(false));
}

} // namespace
