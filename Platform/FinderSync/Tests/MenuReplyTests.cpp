// The plug-in host's menu reply, written straight from the menu: what the Finder reads from it is what the
// reply holding describeMenu's value gives.
#include "FinderSyncExtensionHost.h"
#include "MenuDescription.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "SessionProtocol.h"

#include <gtest/gtest.h>

namespace {

// Stands in as a non-null target for items; it adds nothing to NSObject.
class MenuTarget : public NSObject { };

// The message a framed reply carries, as the Finder parses it.
std::optional<Dictionary> received(const std::optional<Data>& framed)
{
    if (!framed)
        return std::nullopt;
    // One message has to use up the whole buffer, so stray bytes after it count as a failure just
    // like a parse error.
    auto parsed = SessionProtocol::parse(framed->data(), framed->size());
    if (parsed.status != SessionProtocol::ParseStatus::Message || parsed.consumed != framed->size())
        return std::nullopt;
    return parsed.message;
}

// The reference side of the comparison: the full value tree from describeMenu, framed through the
// ordinary reply path.
std::optional<Data> generalReply(std::uint64_t id, const NSMenu& menu)
{
    Dictionary result;
    result.emplace("menu", describeMenu(menu));
    return SessionProtocol::frame(SessionProtocol::reply(id, Value(std::move(result)), ""));
}

// Items with every feature a menu item describes, again and again, with submenus three deep.
std::shared_ptr<NSMenu> largeMenu(const std::shared_ptr<MenuTarget>& target, int entries, int depth = 0)
{
    const std::string titles[] = { "Copy Path", "caf\xE9.txt", "\xFF\xFE bytes", "点击 Öffnen 😀", "",
        "a title well over fifteen bytes long", "quote \" and \\ and \n newline", "\xF0\x9F\x98\x80\xE9" };
    auto menu = makeObject<NSMenu>(depth ? "Sub " + std::to_string(depth) : "");
    for (int i = 0; i < entries; ++i) {
        // Separators fall at 4, 13, 22 and so on, and skip the settings below.
        if (i % 9 == 4) {
            menu->addItem(NSMenuItem::separatorItem());
            continue;
        }
        // The index is appended to the title, so item 12, which draws the empty one, is titled
        // "12". Items 0, 5 and 10 have no action.
        auto item = menu->addItemWithTitle(titles[i % std::size(titles)] + std::to_string(i), i % 5 ? "toolbox:" : "");
        item->setTag(i % 7 == 0 ? -1 : i * 100003L);
        if (i % 3 == 0)
            item->setTarget(target);
        if (i % 4 == 1)
            item->setImage(makeObject<NSImage>(NSMakeSize(16, 16)));
        if (i % 4 == 2)
            item->setImage(makeObject<NSImage>(NSMakeSize(12.5, 7.25)));
        item->setState(i % 3 == 1 ? NSControlStateValueOn
                : i % 3 == 2      ? NSControlStateValueMixed
                                  : NSControlStateValueOff);
        if (i % 6 == 5)
            item->setKeyEquivalent(i % 12 == 5 ? "c" : "⌘");
        item->setEnabled(i % 8 != 3);
        item->setHidden(i % 10 == 7);
        // Twelve entries reach this at 0 and 10, so a submenu at depth 1 holds two at depth 2 and
        // four at depth 3: seven menus for each top-level submenu.
        if (i % 10 == 0 && depth < 3)
            item->setSubmenu(largeMenu(target, 12, depth + 1));
    }
    return menu;
}

TEST(MenuReply, WrittenStraightFromTheMenuItReadsAsTheDescribedMenu)
{
    auto target = makeObject<MenuTarget>();
    // 0 gives the empty menu, 1 a single item with nested submenus.
    for (int entries : { 0, 1, 10, 300, 1000 }) {
        SCOPED_TRACE(entries);
        auto menu = largeMenu(target, entries);
        auto framed = FinderSyncExtensionHost::framedMenuReply(42, *menu);
        auto message = received(framed);
        // Stops here on failure; otherwise two missing messages would compare equal below.
        ASSERT_TRUE(message);
        // Compared after parsing, because two encodings may lay out the same value differently.
        EXPECT_EQ(message, received(generalReply(42, *menu)));
        auto* result = message->count("result") ? message->at("result").find("menu") : nullptr;
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, describeMenu(*menu));
        EXPECT_EQ(message->at("id"), Value(std::uint64_t(42)));
    }
}

// Both paths must give no reply at all, rather than a title cut short.
TEST(MenuReply, ATitleHoldingNulIsRefusedAsBefore)
{
    auto menu = makeObject<NSMenu>("");
    // The explicit length keeps the NUL and the "b"; built from the literal alone, the string
    // would end at "a".
    menu->addItemWithTitle(std::string("a\0b", 3), "toolbox:");
    EXPECT_FALSE(FinderSyncExtensionHost::framedMenuReply(1, *menu));
    EXPECT_FALSE(generalReply(1, *menu));
}

} // namespace
