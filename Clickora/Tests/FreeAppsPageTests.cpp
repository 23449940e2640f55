/*
 * Checks the page that shows a catalogue of applications as cards in a grid, from its built-in
 * records to damaged ones set by the test. Clicks go through the simulated driver, and the fixture
 * tells addresses handed over for opening from those that reached the installed test browser.
 * Replacing the records needs a layout before cards or frames are read. Icons are checked twice,
 * as image objects and as pixels of the rendered window.
 */
#include "BaseBox.h"
#include "FreeAppItem.h"
#include "FreeAppsViewController.h"
#include "NSBitmapImageRep.h"
#include "NSButton.h"
#include "NSCollectionView.h"
#include "NSImageView.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSWindow.h"
#include "QZCollectionView.h"
#include "SettingPageLinks.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "WindowRenderer.h"

#include <gmock/gmock.h>
#include <set>

namespace {

using ::testing::ElementsAre;

constexpr long kFreeAppsTab = 7;

FreeAppModelRef app(std::string icon, std::string name, std::string desc, std::string link)
{
    return std::make_shared<FreeAppModel>(
        FreeAppModel { std::move(icon), std::move(name), std::move(desc), std::move(link) });
}

class FreeAppsPageTest : public SettingsTest {
protected:
    FreeAppsViewController& page()
    {
        return static_cast<FreeAppsViewController&>(
            *wc().settingVc()->tabView()->tabViewItemAtIndex(kFreeAppsTab)->viewController());
    }
    NSCollectionView& grid() { return *page().collectionView()->collectionView(); }
    // Null when the grid has no FreeAppItem at that index. The tests assert this where they walk
    // the cards, since the result is dereferenced afterwards.
    std::shared_ptr<FreeAppItem> card(std::size_t index)
    {
        return std::dynamic_pointer_cast<FreeAppItem>(grid().itemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)));
    }
    // Whether the drawn window shows one colour all over the card's icon.
    bool iconIsBlank(const NSBitmapImageRep& drawn, std::size_t index)
    {
        // The card and its icon view must exist; there is no null check on this path.
        auto& icon = *card(index)->iconView();
        // Converting to a null view gives window coordinates, which count from the bottom, while
        // bitmap rows count from the top. With a content height of 600 and an icon from y 500 to
        // 550, the first bitmap row is 600 - 550 = 50.
        NSRect rect = icon.convertRectToView(icon.bounds(), nullptr);
        int top = int(window()->contentView()->bounds().size.height - CGRectGetMaxY(rect));
        // The first pixel is the reference, and one differing pixel settles that something was
        // drawn. A picture of a single flat colour would therefore count as blank.
        auto first = drawn.colorAt(int(rect.origin.x), top);
        for (int y = top; y < top + int(rect.size.height); ++y)
            for (int x = int(rect.origin.x); x < int(CGRectGetMaxX(rect)); ++x)
                if (!(drawn.colorAt(x, y) == first))
                    return false;
        return true;
    }
};

TEST_F(FreeAppsPageTest, TheCatalogueShowsTwelveCardsWhoseClicksOpenTheirPages)
{
    // Installed before the first click, so that there is a browser to receive the opened pages.
    installBrowser();
    show(kFreeAppsTab);
    ASSERT_EQ(grid().numberOfItemsInSection(0), 12);
    // A set drops duplicates, so twelve entries at the end prove that no two cards share a link.
    std::set<std::string> links;
    for (std::size_t index = 0; index < 12; ++index) {
        auto shown = card(index);
        ASSERT_TRUE(shown) << index;
        auto& record = *page().appArr()[index];
        EXPECT_EQ(shown->model(), page().appArr()[index]);
        EXPECT_EQ(shown->nameLabel()->stringValue(), record.name);
        EXPECT_EQ(shown->descLabel()->stringValue(), record.desc);
        EXPECT_NE(record.desc, record.name + " desc") << "every description is in the strings table";
        EXPECT_TRUE(shown->iconView()->image()) << record.icon;
        EXPECT_TRUE(NSURL::URLWithString(record.link)) << record.link;
        links.insert(record.link);
    }
    EXPECT_EQ(links.size(), 12u);

    auto first = page().appArr()[0]->link;
    auto second = page().appArr()[1]->link;
    // The card must not stay selected after its click. Were it still selected, a second click
    // would not change the selection, yet the list below expects the first link twice.
    ASSERT_TRUE(click(*card(0)->view()));
    EXPECT_TRUE(grid().selectionIndexPaths().empty()) << "the card is deselected again";
    click(*card(0)->view());
    // Aimed at the label inside the card: a click on the text has to count as a click on the card.
    click(*card(1)->descLabel());
    click(*page().webBtn());
    // Four clicks hand over four addresses, in click order. The browser's launch record is
    // expected to hold just the first of them.
    EXPECT_THAT(openedURLs(), ElementsAre(first, first, second, kMakerHomePageURL));
    EXPECT_THAT(launchedURLs(), ElementsAre(first)) << "the browser is asked to open it";
    EXPECT_EQ(page().webBtn()->title(), "www.fernlake.com");
    EXPECT_EQ(page().webTitlelabel()->stringValue(), "Official Website:");
}

TEST_F(FreeAppsPageTest, CardsGrowWithTheirDescriptionAndTheLinkSitsUnderTheBox)
{
    // Six hundred letters without a space, so the text cannot be wrapped at word boundaries alone.
    const std::string longText(600, 'w');
    show(kFreeAppsTab);
    page().setAppArr({ app("freeapp_packwell", "Short", "One line.", ""),
        app("freeapp_snapbay", "Long", "Words that wrap " + std::string(40, ' ') + longText, "") });
    layout();
    // A one-line description gives the smallest card seen here, 70 points high. The long one must
    // exceed 100, and the grid must use the same computed size for its frame.
    EXPECT_EQ(FreeAppsViewController::itemSize(*page().appArr()[0]), (NSSize { 610, 70 }));
    auto tall = FreeAppsViewController::itemSize(*page().appArr()[1]);
    EXPECT_EQ(tall.width, 610);
    EXPECT_GT(tall.height, 100);
    EXPECT_EQ(grid().frameForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)).size, tall);
    auto desc = card(1)->descLabel()->frame();
    EXPECT_LE(desc.size.width, 510);
    EXPECT_EQ(desc.origin.x, card(1)->nameLabel()->frame().origin.x);
    // The icon keeps its 50 by 50 points and is centred vertically as the card grows: in a card
    // 170 high it would start at (170 - 50) / 2 = 60.
    EXPECT_EQ(card(1)->iconView()->frame(), (NSRect { { 20, (tall.height - 50) / 2 }, { 50, 50 } }));

    auto bounds = page().view()->bounds();
    auto box = page().box()->frame();
    // For a page of 800 by 600 this is a box at (40, 50) measuring 720 by 500. The link then ends
    // at x 760, level with the box's right edge, and starts at y 560, ten points past the box.
    EXPECT_EQ(box, (NSRect { { 40, 50 }, { bounds.size.width - 80, bounds.size.height - 100 } }));
    auto web = page().webBtn()->frame();
    EXPECT_EQ(CGRectGetMaxX(web), bounds.size.width - 40);
    EXPECT_EQ(web.origin.y, CGRectGetMaxY(box) + 10);
    EXPECT_EQ(CGRectGetMaxX(page().webTitlelabel()->frame()), web.origin.x - 5);
}

// Records that are empty, point outside the bundle, name no image or carry no valid link: nothing crashes, no
// card shows another's logo, and a click opens nothing but leaves the card clickable.
TEST_F(FreeAppsPageTest, DamagedRecordsShowWhatTheyHaveAndOpenNothing)
{
    installBrowser();
    show(kFreeAppsTab);
    // The first card has a picture before the records are replaced, so one left over from the old
    // record would show up in the checks below.
    ASSERT_TRUE(card(0)->iconView()->image());
    struct Case {
        FreeAppModelRef record;
        bool hasImage;
    };
    // The NUL case passes the length 18 explicitly: 16 letters, the NUL and the x. Without the
    // length the string would end at the NUL and become the ordinary name "freeapp_packwell". The
    // last record is sound, which shows that damaged neighbours do not spoil it.
    const std::vector<Case> cases {
        { app("", "", "", ""), false },
        { app("../../../../etc/passwd", "Outside", "A path for a name.", "https://example.com/"), false },
        { app("no_such_logo", std::string(300, 'N'), "Missing logo.", "not a url"), false },
        { app(std::string("freeapp_packwell\0x", 18), "NUL", "Hidden tail.", ""), false },
        { app("freeapp_snapbay", "Good", "Still shown.", ""), true },
    };
    std::vector<FreeAppModelRef> records;
    for (auto& entry : cases)
        records.push_back(entry.record);
    page().setAppArr(records);
    layout();
    ASSERT_EQ(grid().numberOfItemsInSection(0), long(cases.size()));
    for (std::size_t index = 0; index < cases.size(); ++index) {
        auto shown = card(index);
        ASSERT_TRUE(shown);
        EXPECT_EQ(bool(shown->iconView()->image()), cases[index].hasImage) << index;
        EXPECT_EQ(shown->nameLabel()->stringValue(), cases[index].record->name);
        // The record with 300 letters in its name is the one that tests this limit: the label must
        // stay within the card.
        EXPECT_LE(CGRectGetMaxX(shown->nameLabel()->frame()), CGRectGetWidth(shown->view()->bounds()));
        EXPECT_GE(shown->view()->frame().size.height, 70);
    }
    // Looks at the drawn pixels as well, because an image pointer alone does not tell what reaches
    // the window.
    auto drawn = WindowRenderer::render(*window());
    ASSERT_TRUE(drawn);
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(iconIsBlank(*drawn, index), !cases[index].hasImage) << "an icon that cannot be loaded draws nothing";

    // Cards 0 and 4 have empty links and hand nothing over. Card 2 hands over its text, but no
    // launch follows from it.
    click(*card(0)->view());
    click(*card(2)->view());
    click(*card(4)->view());
    EXPECT_TRUE(grid().selectionIndexPaths().empty());
    EXPECT_THAT(openedURLs(), ElementsAre("not a url")) << "an invalid address is refused by the workspace";
    EXPECT_TRUE(launchedURLs().empty());
    // The icon path of this record is unusable but its link is valid, so it still opens. That also
    // shows the earlier clicks left the page working.
    click(*card(1)->view());
    EXPECT_THAT(launchedURLs(), ElementsAre("https://example.com/"));

    // An empty catalogue is allowed; the click on the box afterwards must simply go through.
    page().setAppArr({});
    layout();
    EXPECT_EQ(grid().numberOfItemsInSection(0), 0);
    click(*page().box());
}

} // namespace
