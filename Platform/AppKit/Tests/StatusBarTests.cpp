/*
 * Tests status bar items: how long they stay in the bar, and what a click on their button does.
 * Items are created through the shared system bar and leave it when removed or when their owner
 * lets go. A click sends the button's action to its target until the item has a menu; from then on
 * it pops up that menu through the current presenter.
 */
#include "NSMenu.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"
#include "NSStatusItem.h"
#include "ScriptedPresenter.h"
#include "Selector.h"

#include <gtest/gtest.h>

namespace {

class StatusTarget : public NSObject {
public:
    const SelectorTable* selectorTable() const override
    {
        // The table takes methods with and without a sender; here the name ending in a colon
        // belongs to the one that takes it.
        static const SelectorTable table(NSObject::selectorTable(),
            { SelectorTable::action("showStudy", &StatusTarget::showStudy),
                SelectorTable::action("clicked:", &StatusTarget::clicked) });
        return &table;
    }
    void showStudy() { calls.push_back("showStudy"); }
    void clicked(const NSObjectRef&) { calls.push_back("clicked:"); }
    std::vector<std::string> calls;
};

TEST(StatusBar, ItemsLiveAsLongAsTheirOwnerKeepsThem)
{
    auto bar = NSStatusBar::systemStatusBar();
    EXPECT_EQ(bar, NSStatusBar::systemStatusBar());
    EXPECT_EQ(bar->thickness(), 22);
    // The bar is shared by the whole process, so counts are compared with this starting value, not
    // with zero.
    auto before = bar->statusItems().size();

    auto item = bar->statusItemWithLength(NSSquareStatusItemLength);
    auto other = bar->statusItemWithLength(NSVariableStatusItemLength);
    EXPECT_EQ(item->length(), NSSquareStatusItemLength);
    EXPECT_EQ(item->statusBar(), bar);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(bar->statusItems().size(), before + 2);
    // The newest item comes first in the list.
    EXPECT_EQ(bar->statusItems().front(), other);

    // Explicit removal takes effect although other still holds the item.
    bar->removeStatusItem(other);
    EXPECT_EQ(bar->statusItems().size(), before + 1);
    // Dropping the last reference also takes the item out, so the bar does not keep its items
    // alive.
    item.reset();
    EXPECT_EQ(bar->statusItems().size(), before);
}

TEST(StatusBar, ButtonClickOpensTheMenuOrSendsTheAction)
{
    auto presenter = std::make_shared<ScriptedPresenter>();
    Presenter::setCurrent(presenter);
    auto target = makeObject<StatusTarget>();
    auto item = NSStatusBar::systemStatusBar()->statusItemWithLength(NSSquareStatusItemLength);
    auto button = item->button();
    EXPECT_EQ(button, item->button());
    EXPECT_EQ(button->statusItem(), item);
    button->setImage(makeObject<NSImage>(NSMakeSize(18, 18)));
    button->setImageScaling(NSImageScaling::proportionallyDown);

    button->setTarget(target);
    button->setAction("clicked:");
    EXPECT_TRUE(button->performClick());

    auto menu = makeObject<NSMenu>();
    menu->addItemWithTitle("Study tutorial", "showStudy")->setTarget(target);
    menu->addItem(NSMenuItem::separatorItem());
    // From here the menu takes precedence over the button's action, which is why "clicked:" is
    // recorded once although the button is clicked twice.
    item->setMenu(menu);
    presenter->chooseMenuItem({ "Study tutorial" });
    EXPECT_TRUE(button->performClick());
    EXPECT_EQ(target->calls, (std::vector<std::string> { "clicked:", "showStudy" }));
    ASSERT_EQ(presenter->menus().size(), 1u);
    // The menu is placed at 900 - 22 = 878, where 22 is the bar's thickness.
    EXPECT_EQ(presenter->menus()[0].location.y, 900 - 22);
    Presenter::setCurrent(nullptr);
}

}
