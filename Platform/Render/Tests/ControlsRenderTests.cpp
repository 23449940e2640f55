/*
 * Builds one titled window laid out like a settings page, renders it to a bitmap and compares
 * chosen pixels with the accent colour or the header's background. Sample points are derived from
 * the controls' own frames, converted to page coordinates where a control is nested, and then
 * shifted down by the title bar's height. A small table source supplies the rows. The fixture
 * resets the shared application after a test, so no window state carries over.
 */
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSBox.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSPopUpButton.h"
#include "NSProgressIndicator.h"
#include "NSScrollView.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "WindowRenderer.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class Page : public NSView {
public:
    using NSView::NSView;
    // With y growing downwards, frames in the page count from its top as bitmap rows do, so a
    // sample point needs just the title bar's height added. In an unflipped page the y values
    // would have to be mirrored first.
    bool isFlipped() const override { return true; }
};

class Rows : public NSObject, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    // Four names give rows 0 to 3. The row count is taken from this vector, which keeps the index
    // used for the labels in range.
    std::vector<std::string> names { "Copy Path", "Cut", "Open in Terminal", "Services" };
    long numberOfRowsInTableView(NSTableView&) override { return long(names.size()); }
    std::shared_ptr<NSView> viewForTableColumn(NSTableView&, const NSTableColumnRef& column, long row) override
    {
        // Even rows are ticked: 0 and 2 on, 1 and 3 off. A column with another identifier gets the
        // name label.
        if (column->identifier() == "ToolCheckView") {
            auto box = NSButton::checkboxWithTitle("", nullptr, std::nullopt);
            box->setState(row % 2 ? NSControlStateValueOff : NSControlStateValueOn);
            return box;
        }
        return NSTextField::labelWithString(names[std::size_t(row)]);
    }
};

class ControlsRenderTest : public PlatformTestFixture {
protected:
    void TearDown() override
    {
        // Done while the base fixture is still set up, as its own TearDown runs last.
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }
};

// Compares red, green and blue with a tolerance of 0.03 and leaves alpha out: 0.50 and 0.52 match,
// 0.50 and 0.54 do not.
bool near(const CGColor& a, const CGColor& b)
{
    auto close = [](double x, double y) { return std::abs(x - y) < 0.03; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

TEST_F(ControlsRenderTest, SettingsLikeWindowDrawsItsControls)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 600, 420), NSWindowStyleMaskTitled);
    window->setTitle("Controls");
    auto page = makeObject<Page>(NSMakeRect(0, 0, 600, 420));
    window->setContentView(page);

    auto sidebar = makeObject<NSVisualEffectView>(NSMakeRect(0, 0, 150, 420));
    sidebar->setMaterial(NSVisualEffectMaterial::ultraDark);
    page->addSubview(sidebar);
    auto version = NSTextField::labelWithString("Clickora: 1.0.0");
    version->setTextColor(NSColor::whiteColor());
    version->setFrameOrigin({ 20, 20 });
    page->addSubview(version);

    auto box = makeObject<NSBox>(NSMakeRect(170, 20, 410, 110));
    box->setBoxType(NSBoxType::custom);
    box->setTitlePosition(NSTitlePosition::noTitle);
    box->setCornerRadius(12);
    box->setBorderWidth(0);
    box->setFillColor(NSColor::colorWithWhite(0, 0.06));
    page->addSubview(box);

    auto check = NSButton::checkboxWithTitle("Show menu bar icon", nullptr, std::nullopt);
    check->setState(NSControlStateValueOn);
    check->setFrameOrigin({ 190, 35 });
    page->addSubview(check);
    // Its state is left at the default, so it serves as the unticked counterpart of the checkbox
    // above.
    auto off = NSButton::checkboxWithTitle("Click middle mouse button", nullptr, std::nullopt);
    off->setFrameOrigin({ 190, 60 });
    page->addSubview(off);
    auto help = NSButton::buttonWithTitle("", nullptr, std::nullopt);
    help->setBezelStyle(NSBezelStyle::helpButton);
    help->sizeToFit();
    help->setFrameOrigin({ 355, 35 });
    page->addSubview(help);
    auto language = NSTextField::labelWithString("Language：");
    language->setFrameOrigin({ 390, 37 });
    page->addSubview(language);
    auto popUp = NSPopUpButton::popUpButtonWithTitle("", nullptr, std::nullopt);
    popUp->addItemsWithTitles({ "Follow The System", "English", "Deutsch" });
    popUp->setFrame({ { 390, 60 }, { 170, 21 } });
    page->addSubview(popUp);
    auto name = NSTextField::textFieldWithString("");
    name->setPlaceholderString("Display name");
    name->setFrame({ { 190, 92 }, { 180, 22 } });
    page->addSubview(name);
    auto progress = makeObject<NSProgressIndicator>(NSMakeRect(390, 98, 170, 10));
    progress->setIndeterminate(false);
    progress->setDoubleValue(60);
    page->addSubview(progress);

    auto rows = makeObject<Rows>();
    // Sized after it gets its table, as the settings pages make theirs.
    auto scroll = makeObject<NSScrollView>();
    scroll->setBorderType(NSBorderType::lineBorder);
    auto table = makeObject<NSTableView>();
    auto enable = makeObject<NSTableColumn>("ToolCheckView");
    enable->setWidth(60);
    enable->setTitle("Enable");
    auto title = makeObject<NSTableColumn>("ToolNameView");
    title->setTitle("Display Name (Click to Edit / Hold to Drag)");
    // The order fixes the indexes: the 60-point checkbox column is 0 and the name column is 1,
    // which the header checks below rely on.
    table->addTableColumn(enable);
    table->addTableColumn(title);
    table->setRowHeight(30);
    table->setDataSource(rows);
    table->setDelegate(rows);
    scroll->setDocumentView(table);
    scroll->setFrame(NSMakeRect(170, 145, 410, 200));
    page->addSubview(scroll);
    table->reloadData();
    // Rows count from zero, so this selects the third one, "Open in Terminal", whose highlight is
    // sampled below.
    table->selectRowIndexes({ 2 }, false);

    auto reset = NSButton::buttonWithTitle("Reset", nullptr, std::nullopt);
    reset->setFrameOrigin({ 170, 360 });
    page->addSubview(reset);
    auto sure = NSButton::buttonWithTitle("Sure", nullptr, std::nullopt);
    // Return as key equivalent makes this the window's default button, which is why its fill is
    // expected in the accent colour.
    sure->setKeyEquivalent("\r");
    // Placed 8 points after the Reset button, whatever width its title gave it.
    sure->setFrameOrigin({ CGRectGetMaxX(reset->frame()) + 8, 360 });
    page->addSubview(sure);

    auto bitmap = WindowRenderer::render(*window);
    ASSERT_TRUE(bitmap);
    auto path = std::filesystem::path(testing::TempDir()) / "controls-render.png";
    // A second render that shows the PNG route succeeds; the pixel checks below read the bitmap
    // made before it.
    ASSERT_TRUE(WindowRenderer::renderToPNG(*window, path.string()));

    // Pixels are in window frame coordinates from the top; the content starts below the title bar.
    auto atContent
        = [&](NSPoint point) { return bitmap->colorAt(int(point.x), int(point.y + NSWindow::kTitlebarHeight)); };
    CGColor accent = NSColor::controlAccentColor()->CGColorValue();
    NSRect checkFrame = check->frame();
    // The sample is 3 points in from the left edge and 4 above the middle, since minus is up in a
    // flipped page. The same spot on the unticked box must differ, so the state and not the place
    // makes the colour.
    EXPECT_TRUE(near(atContent({ checkFrame.origin.x + 3, CGRectGetMidY(checkFrame) - 4 }), accent));
    NSRect offFrame = off->frame();
    EXPECT_FALSE(near(atContent({ offFrame.origin.x + 3, CGRectGetMidY(offFrame) - 4 }), accent));
    // The selected row's highlight, between the row's cells.
    NSRect selected = table->convertRectToView(table->rectOfRow(2), page.get());
    // An offset of 62 lies just past the 60-point checkbox column.
    EXPECT_TRUE(near(atContent({ selected.origin.x + 62, CGRectGetMidY(selected) - 10 }), accent));
    // The default button is filled with the accent colour.
    EXPECT_TRUE(near(atContent({ sure->frame().origin.x + 4, CGRectGetMidY(sure->frame()) }), accent));

    // The header row above the rows: its column titles, and a separator line along its bottom.
    auto header = table->headerView();
    NSRect band = header->convertRectToView(header->bounds(), page.get());
    ASSERT_EQ(band.size.height, NSTableHeaderView::kDefaultHeight);
    // The scroll view starts at 145 and its line border takes one point, so the header begins at
    // 146.
    EXPECT_EQ(band.origin.y, 146);
    // Taken near the right end of the header, well past the end of the title, as the reference for
    // what counts as ink.
    CGColor background = atContent({ CGRectGetMaxX(band) - 4, CGRectGetMidY(band) });
    // Counts the pixels in a rectangle that differ from the header's background, one pixel per
    // point. Edges are cut to whole numbers and the right and bottom ones are left out.
    auto inkIn = [&](const NSRect& rect) {
        int ink = 0;
        for (int y = int(rect.origin.y); y < int(CGRectGetMaxY(rect)); ++y)
            for (int x = int(rect.origin.x); x < int(CGRectGetMaxX(rect)); ++x)
                ink += !near(atContent({ CGFloat(x), CGFloat(y) }), background);
        return ink;
    };
    NSRect titles = header->convertRectToView(header->headerRectOfColumn(1), page.get());
    // Trimming 8 points from the top and bottom keeps the separator line out of the count. The
    // start of the title must leave ink, while a strip 250 points into the column must have none.
    EXPECT_GT(inkIn({ { titles.origin.x + 5, band.origin.y + 8 }, { 150, band.size.height - 16 } }), 40);
    EXPECT_EQ(inkIn({ { titles.origin.x + 250, band.origin.y + 8 }, { 40, band.size.height - 16 } }), 0);
    // Half a point above the bottom edge is cut down to the header's last pixel row, where the
    // separator lies.
    EXPECT_FALSE(near(atContent({ titles.origin.x + 270, CGRectGetMaxY(band) - 0.5 }), background));
}

} // namespace
