/*
 * Tests menus from building to choosing: how items are looked up, inserted, enabled and described
 * as data, and how a chosen item's action reaches the object that answers it. sampleMenu builds
 * the tree several tests share, MenuTarget records the actions it receives, and RecordingDelegate
 * records the order of menu callbacks. Pop-ups go through the ScriptedPresenter the fixture
 * installs, so a test must script its choice before popping the menu up. Control then runs from
 * the delegate's update, through the scripted choice, to the action on the target or, without one,
 * along the responder chain.
 */
#include "AppKitTestFixture.h"
#include "MenuDescription.h"
#include "NSMenu.h"
#include "NSView.h"
#include "NSWindow.h"
#include "ScriptedPresenter.h"
#include "Selector.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

namespace {

// Answers "toolbox:" and "fileInfo:", recording each sender.
class MenuTarget : public NSObject {
public:
    // The table is a function-local static built on first use, so the returned pointer stays valid
    // for the program's life. It is chained to NSObject's table, which keeps inherited selectors
    // reachable.
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(NSObject::selectorTable(),
            { SelectorTable::action("toolbox:", &MenuTarget::toolbox),
                SelectorTable::action("fileInfo:", &MenuTarget::fileInfo) });
        return &table;
    }
    void toolbox(const NSObjectRef& sender) { senders.push_back({ "toolbox:", sender }); }
    void fileInfo(const NSObjectRef& sender) { senders.push_back({ "fileInfo:", sender }); }

    // Holds the senders as shared references in arrival order, so a test can compare a sender with
    // the menu item itself or cast it back to NSMenuItem.
    std::vector<std::pair<std::string, NSObjectRef>> senders;
};

// One instance can serve a menu and its submenu, because the title in each event tells which menu
// it came from.
class RecordingDelegate : public NSMenuDelegate {
public:
    void menuNeedsUpdate(NSMenu& menu) override { events.push_back("update " + menu.title()); }
    void menuWillOpen(NSMenu& menu) override { events.push_back("open " + menu.title()); }
    void menuDidClose(NSMenu& menu) override { events.push_back("close " + menu.title()); }
    std::vector<std::string> events;
};

// The item holds the target weakly by default, so the caller must keep the target alive for as
// long as the action should work.
NSMenuItemRef makeItem(const std::string& title, const std::string& action, long tag, const NSObjectRef& target)
{
    auto item = NSMenuItem::makeItem(title, action);
    item->setTag(tag);
    item->setTarget(target);
    return item;
}

// A small context menu: two tools, a separator, and a File Information tool with its hash submenu.
NSMenuRef sampleMenu(const NSObjectRef& target)
{
    auto menu = makeObject<NSMenu>();
    auto copyPath = makeItem("Copy path", "toolbox:", 0, target);
    copyPath->setImage(makeObject<NSImage>(NSMakeSize(16, 16)));
    menu->addItem(copyPath);
    menu->addItem(makeItem("AirDrop", "toolbox:", 1, target));
    // The separator takes an index of its own, so File information ends up at index 3 and the menu
    // counts 4 items.
    menu->addItem(NSMenuItem::separatorItem());
    // This item carries an action of its own as well as a submenu, so tests can check that both
    // are described and that the item is enabled through its own action.
    auto fileInfo = makeItem("File information", "toolbox:", 2, target);
    auto hashes = makeObject<NSMenu>("Hashes");
    hashes->addItem(makeItem("MD5", "fileInfo:", 10003, target));
    hashes->addItem(makeItem("SHA1", "fileInfo:", 10004, target));
    fileInfo->setSubmenu(hashes);
    menu->addItem(fileInfo);
    return menu;
}

class MenuTest : public AppKitTestFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the presenter is installed, and TearDown undoes the
        // two in reverse order.
        AppKitTestFixture::SetUp();
        Presenter::setCurrent(presenter);
    }
    void TearDown() override
    {
        // The current presenter is process-wide state; clearing it keeps this test's presenter
        // from serving the next test.
        Presenter::setCurrent(nullptr);
        AppKitTestFixture::TearDown();
    }

    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    // This is the strong reference that keeps the target alive, since sample items hold it weakly.
    // Without it their actions would have nobody to go to.
    std::shared_ptr<MenuTarget> target = makeObject<MenuTarget>();
};

TEST_F(MenuTest, DescribesMenuAsData)
{
    auto menu = sampleMenu(target);
    auto described = describeMenu(*menu);
    // The reference points into described, which must therefore stay in scope while items is used.
    auto& items = *described.find("items")->array();
    ASSERT_EQ(items.size(), 4u);

    // Compares the whole dictionary, so an extra or missing key fails too. Image sizes are
    // expected as floating-point values and the tag as an integer.
    EXPECT_EQ(items[0],
        Value(Dictionary { { "title", "Copy path" }, { "tag", 0 }, { "enabled", true }, { "state", "off" },
            { "action", "toolbox:" }, { "target", "(anonymous namespace)::MenuTarget" },
            { "image", Dictionary { { "width", 16.0 }, { "height", 16.0 } } } }));
    // A separator is described by this one key; it shows no title, tag or action.
    EXPECT_EQ(items[2], Value(Dictionary { { "separator", true } }));
    auto& submenu = *items[3].find("submenu");
    EXPECT_EQ(*submenu.find("title"), Value("Hashes"));
    ASSERT_EQ(submenu.find("items")->array()->size(), 2u);
    EXPECT_EQ(*submenu.find("items")->array()->at(1).find("tag"), Value(10004));

    // The text form gives one line per item, indents submenu items by two spaces under their
    // parent, and writes the image part just for the item that has one.
    EXPECT_EQ(menuDescriptionText(*menu),
        "\"Copy path\" toolbox: -> (anonymous namespace)::MenuTarget tag=0 image=16x16\n"
        "\"AirDrop\" toolbox: -> (anonymous namespace)::MenuTarget tag=1\n"
        "---\n"
        "\"File information\" toolbox: -> (anonymous namespace)::MenuTarget tag=2\n"
        "  \"MD5\" fileInfo: -> (anonymous namespace)::MenuTarget tag=10003\n"
        "  \"SHA1\" fileInfo: -> (anonymous namespace)::MenuTarget tag=10004\n");
}

TEST_F(MenuTest, LooksUpItemsAndKeepsSupermenus)
{
    auto menu = sampleMenu(target);
    EXPECT_EQ(menu->numberOfItems(), 4);
    EXPECT_EQ(menu->itemWithTag(1)->title(), "AirDrop");
    // Lookups that find nothing return null, and indexOfItem returns -1, rather than failing.
    EXPECT_EQ(menu->itemWithTag(99), nullptr);
    EXPECT_EQ(menu->itemWithTitle("File information"), menu->itemAtIndex(3));
    EXPECT_EQ(menu->indexOfItem(menu->itemWithTitle("AirDrop")), 1);
    EXPECT_EQ(menu->indexOfItem(NSMenuItem::makeItem("stranger")), -1);
    // With 4 items the valid indexes are 0 to 3, so 4 and -1 lie just outside on either side.
    EXPECT_EQ(menu->itemAtIndex(4), nullptr);
    EXPECT_EQ(menu->itemAtIndex(-1), nullptr);

    auto separator = menu->itemAtIndex(2);
    EXPECT_TRUE(separator->isSeparatorItem());
    EXPECT_FALSE(separator->isEnabled());
    // A separator's default tag of 0 must not shadow a real item.
    EXPECT_EQ(menu->itemWithTag(0)->title(), "Copy path");

    auto hashes = menu->itemAtIndex(3)->submenu();
    // The parent links run upwards: the submenu knows its supermenu, an item knows the menu it
    // sits in, and a top-level menu has no supermenu.
    EXPECT_EQ(hashes->supermenu(), menu);
    EXPECT_EQ(hashes->itemAtIndex(0)->menu(), hashes);
    EXPECT_EQ(menu->supermenu(), nullptr);
    EXPECT_EQ(menu->itemAtTitlePath({ "File information", "SHA1" })->tag(), 10004);
    // A title path needs a submenu at each step but the last. AirDrop exists but has none, so the
    // second title cannot be looked up.
    EXPECT_EQ(menu->itemAtTitlePath({ "AirDrop", "SHA1" }), nullptr);
}

TEST_F(MenuTest, InsertsAndRemovesItemsAndRefusesSharedOnes)
{
    auto menu = makeObject<NSMenu>("Top");
    auto first = menu->addItemWithTitle("First", "toolbox:");
    auto second = NSMenuItem::makeItem("Second");
    // Inserting at 0 pushes First to index 1, so the menu now reads Second, First.
    menu->insertItem(second, 0);
    EXPECT_EQ(menu->itemAtIndex(0), second);

    std::vector<std::string> logged;
    // The sink captures logged by reference, so it has to be cleared before that vector goes out
    // of scope.
    SystemLog::setSink([&](const SystemLog::Entry& entry) { logged.push_back(entry.message); });
    auto other = makeObject<NSMenu>("Other");
    // The item still belongs to menu, so adding it here is refused and logged, and it stays where
    // it was.
    other->addItem(first);
    // The menu holds 2 items, so index 9 is past the end. The insertion is refused and logged
    // instead of being moved to the end, which makes the second message.
    menu->insertItem(NSMenuItem::makeItem("Far"), 9);
    SystemLog::setSink(nullptr);
    EXPECT_EQ(other->numberOfItems(), 0);
    EXPECT_EQ(menu->numberOfItems(), 2);
    EXPECT_EQ(logged.size(), 2u);

    // Removal clears the item's menu, and that is what lets another menu accept it below, unlike
    // the refused attempt with first.
    menu->removeItem(second);
    EXPECT_EQ(second->menu(), nullptr);
    EXPECT_EQ(menu->indexOfItem(first), 0);
    other->addItem(second);
    EXPECT_EQ(second->menu(), other);

    menu->removeAllItems();
    EXPECT_EQ(menu->numberOfItems(), 0);
    EXPECT_EQ(first->menu(), nullptr);
    // The menu is empty by now, so index 3 does not exist. There is no result to compare; the call
    // just has to return.
    menu->removeItemAtIndex(3);
}

TEST_F(MenuTest, PerformingAnItemSendsItsActionToTheTarget)
{
    auto menu = sampleMenu(target);
    EXPECT_TRUE(menu->performActionForItemAtIndex(1));
    // Index 0 of the hash submenu is MD5, which is why the second recorded sender must carry tag
    // 10003.
    EXPECT_TRUE(menu->itemAtIndex(3)->submenu()->performActionForItemAtIndex(0));
    ASSERT_EQ(target->senders.size(), 2u);
    EXPECT_EQ(target->senders[0].first, "toolbox:");
    EXPECT_EQ(target->senders[0].second, menu->itemAtIndex(1));
    EXPECT_EQ(target->senders[1].first, "fileInfo:");
    EXPECT_EQ(std::static_pointer_cast<NSMenuItem>(target->senders[1].second)->tag(), 10003);

    // Nothing to send: a separator, an index out of range, an action the target does not answer.
    menu->addItem(makeItem("Unknown", "unknown:", 5, target));
    // Index 2 is the separator, 17 is out of range, and 4 is the Unknown item just appended after
    // the original four. The sender count staying at 2 confirms that nothing was sent.
    EXPECT_FALSE(menu->performActionForItemAtIndex(2));
    EXPECT_FALSE(menu->performActionForItemAtIndex(17));
    EXPECT_FALSE(menu->performActionForItemAtIndex(4));
    EXPECT_EQ(target->senders.size(), 2u);
}

TEST_F(MenuTest, TargetsAreWeakUnlessHeldStrongly)
{
    auto weakItem = NSMenuItem::makeItem("Weak", "toolbox:");
    auto strongItem = NSMenuItem::makeItem("Strong", "toolbox:");
    {
        // The inner scope drops the test's own reference, so afterwards the target lives through
        // the strongly holding item alone.
        auto temporary = makeObject<MenuTarget>();
        weakItem->setTarget(temporary);
        strongItem->setTarget(temporary, NSMenuItem::TargetHold::Strong);
    }
    EXPECT_NE(strongItem->target(), nullptr);
    EXPECT_EQ(strongItem->targetType(), &typeid(MenuTarget));
    EXPECT_EQ(weakItem->targetType(), &typeid(MenuTarget)) << "held by the other item";
    // Clearing the strong item releases the last owner. The weak item's target type therefore
    // turns null as well, although nothing was changed on that item.
    strongItem->setTarget(nullptr);
    EXPECT_EQ(strongItem->target(), nullptr);
    EXPECT_EQ(strongItem->targetType(), nullptr);
    EXPECT_EQ(weakItem->targetType(), nullptr) << "a weakly held target that is gone";
    auto target = makeObject<MenuTarget>();
    weakItem->setTarget(target);
    EXPECT_EQ(weakItem->target(), target);
    EXPECT_EQ(weakItem->targetType(), &typeid(MenuTarget));
    // Here the local variable was the sole owner, so the reset ends the target at once and the
    // item reads back null.
    target.reset();
    EXPECT_EQ(weakItem->target(), nullptr);
    EXPECT_EQ(weakItem->targetType(), nullptr);
}

TEST_F(MenuTest, AutoenablingFollowsWhoAnswersTheAction)
{
    auto menu = sampleMenu(target);
    auto unanswered = menu->addItemWithTitle("Unanswered", "unknown:");
    unanswered->setTarget(target);
    auto noTarget = menu->addItemWithTitle("No target", "toolbox:");
    auto plain = menu->addItemWithTitle("Plain", "");
    // update sets each item's enabled state from whether something answers its action. Unanswered
    // has a target that lacks the selector, No target finds no responder, and Plain has no action
    // at all.
    menu->update();
    EXPECT_TRUE(menu->itemWithTitle("AirDrop")->isEnabled());
    EXPECT_TRUE(menu->itemWithTitle("File information")->isEnabled());
    EXPECT_FALSE(unanswered->isEnabled());
    EXPECT_FALSE(noTarget->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_FALSE(menu->itemAtIndex(2)->isEnabled());

    // With autoenabling off, update leaves the state set by hand, so Unanswered stays enabled
    // although nobody answers its action.
    menu->setAutoenablesItems(false);
    unanswered->setEnabled(true);
    menu->update();
    EXPECT_TRUE(unanswered->isEnabled());
}

TEST_F(MenuTest, SubmenuBelongsToOneItem)
{
    auto submenu = makeObject<NSMenu>("Sub");
    auto first = NSMenuItem::makeItem("First");
    auto second = NSMenuItem::makeItem("Second");
    first->setSubmenu(submenu);
    // The refusal below writes to the log; an empty sink keeps that expected message out of the
    // test output.
    SystemLog::setSink([](const SystemLog::Entry&) {});
    // The submenu already hangs on first, so second is refused and keeps no submenu. Once first
    // lets go of it, the same call succeeds.
    second->setSubmenu(submenu);
    SystemLog::setSink(nullptr);
    EXPECT_EQ(second->submenu(), nullptr);
    EXPECT_EQ(submenu->parentItem(), first);
    first->setSubmenu(nullptr);
    second->setSubmenu(submenu);
    EXPECT_EQ(submenu->parentItem(), second);
}

TEST_F(MenuTest, PopUpPerformsThePresentersChoiceAfterClosing)
{
    auto menu = sampleMenu(target);
    auto delegate = std::make_shared<RecordingDelegate>();
    menu->setTitle("Top");
    menu->setDelegate(delegate);
    // The submenu needs the delegate set on it too; its events are recorded through its own
    // delegate, not through that of the top menu.
    menu->itemAtIndex(3)->submenu()->setDelegate(delegate);

    // The script must be in place before the pop-up call, which returns true when an item was
    // chosen and performed.
    presenter->chooseMenuItem({ "File information", "SHA1" });
    EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(300, 200), nullptr));
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0].first, "fileInfo:");
    // Both menus are updated before either opens, then they open from the outside in and close
    // from the inside out.
    EXPECT_EQ(delegate->events,
        (std::vector<std::string> {
            "update Top", "update Hashes", "open Top", "open Hashes", "close Hashes", "close Top" }));
    ASSERT_EQ(presenter->menus().size(), 1u);
    EXPECT_EQ(presenter->menus()[0].location, NSMakePoint(300, 200));
    // The presenter recorded the menu as the same data describeMenu yields, so a whole pop-up can
    // be checked with one comparison.
    EXPECT_EQ(presenter->menus()[0].description, describeMenu(*menu));

    delegate->events.clear();
    // With a dismissal the pop-up returns false and sends no action. Hashes is still updated,
    // because that happens ahead of showing, but it is never opened.
    presenter->dismissMenu();
    EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(0, 0), nullptr));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "update Top", "update Hashes", "open Top", "close Top" }));
    EXPECT_EQ(target->senders.size(), 1u);
}

TEST_F(MenuTest, MenuNeedsUpdateMayFillTheMenuBeforeItIsShown)
{
    class Filler : public NSMenuDelegate {
    public:
        std::shared_ptr<MenuTarget> target;
        void menuNeedsUpdate(NSMenu& menu) override
        {
            // Clearing first makes repeated updates give the same single item instead of piling up
            // copies, and it also removes Stale.
            menu.removeAllItems();
            menu.addItem(makeItem("Fresh", "toolbox:", 7, target));
        }
    };
    auto filler = std::make_shared<Filler>();
    filler->target = target;
    auto menu = makeObject<NSMenu>();
    menu->addItemWithTitle("Stale", "toolbox:");
    menu->setDelegate(filler);
    // No item has this title yet. The choice can succeed only because the delegate fills the menu
    // before the presenter looks for it.
    presenter->chooseMenuItem({ "Fresh" });
    EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, {}, nullptr));
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<NSMenuItem>(target->senders[0].second)->tag(), 7);
}

// A focused view answering "toolbox:", for actions sent without a target.
class FocusedToolView : public NSView {
public:
    // Needed for makeFirstResponder to accept the view in the test below.
    bool acceptsFirstResponder() const override { return true; }
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(
            NSView::selectorTable(), { SelectorTable::action("toolbox:", &FocusedToolView::toolbox) });
        return &table;
    }
    void toolbox(const NSObjectRef& sender) { senders.push_back(sender); }
    std::vector<NSObjectRef> senders;
};

TEST_F(MenuTest, ItemWithoutTargetWalksTheResponderChain)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 100), NSWindowStyleMaskTitled);
    auto view = makeObject<FocusedToolView>();
    view->setFrame(NSMakeRect(0, 0, 50, 20));
    // The view has to be in the window, the window key, and the view first responder before the
    // menu is used, because an action without a target starts its search there.
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(view));

    auto menu = makeObject<NSMenu>();
    auto item = menu->addItemWithTitle("Copy path", "toolbox:");
    auto unanswered = menu->addItemWithTitle("Nobody", "nobodyAnswers:");
    // Autoenabling uses the same search as sending: the focused view answers toolbox:, so that
    // item is enabled, while nobodyAnswers: finds no one along the chain.
    menu->update();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(unanswered->isEnabled());

    presenter->chooseMenuItem({ "Copy path" });
    EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, {}, nullptr));
    // The sender passed along the chain is the menu item itself, just as with an explicit target.
    EXPECT_EQ(view->senders, std::vector<NSObjectRef> { item });
    EXPECT_FALSE(menu->performActionForItemAtIndex(1));
}

}
