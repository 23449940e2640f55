// A Finder Sync plug-in for the Finder stand-in's tests.
//
// Monitors $FINDERSYNC_TEST_FOLDER and every mounted volume of the session (re-read on mount and unmount).
// Its menus have two levels; a click appends "<tag> <kind> selection=<paths> target=<path>" to
// $FINDERSYNC_TEST_RECORD. The item "Quit" ends the process without a word, as a crash would.
#include "FIFinderSyncController.h"
#include "FIFinderSyncMain.h"
#include "NSMenuItem.h"
#include "NSWorkspace.h"
#include "Selector.h"
#include "Session.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// An unset variable reads as an empty string, since constructing a std::string from a null pointer
// is undefined.
std::string environment(const char* name)
{
    auto* value = std::getenv(name);
    return value ? value : "";
}

class TestFinderSync : public FIFinderSync {
public:
    // Kept out of the constructor because shared_from_this() needs a shared_ptr that already owns
    // the object. Call it once, after makeObject.
    void setUp()
    {
        // The observers are held by this object, so a strong pointer in their callbacks could keep
        // it alive through itself. A callback that outlives the plug-in finds the lock empty and
        // does nothing.
        std::weak_ptr<TestFinderSync> weakThis = std::static_pointer_cast<TestFinderSync>(shared_from_this());
        auto center = NSWorkspace::sharedWorkspace()->notificationCenter();
        for (auto& name : { NSWorkspaceDidMountNotification, NSWorkspaceDidUnmountNotification }) {
            m_observers.push_back(center->addObserverForName(name, nullptr, nullptr, [weakThis](auto&) {
                if (auto self = weakThis.lock())
                    self->updateDirectoryURLs();
            }));
        }
        // Read after the observers are in place, so that a volume mounted in between is not
        // missed.
        updateDirectoryURLs();
    }

    // Builds the complete list afresh each time instead of patching the previous one, so a volume
    // no longer reported drops out.
    void updateDirectoryURLs()
    {
        NSURLList urls { NSURL::fileURLWithPath(environment("FINDERSYNC_TEST_FOLDER"), true) };
        auto volumes = Session::request("volumes");
        // Without an array in the answer only the test folder is monitored; an entry lacking a
        // text path is skipped.
        if (auto* list = volumes.value.array()) {
            for (auto& volume : *list) {
                auto* path = volume.find("path");
                if (path && path->string())
                    urls.push_back(NSURL::fileURLWithPath(*path->string(), true));
            }
        }
        FIFinderSyncController::defaultController()->setDirectoryURLs(urls);
    }

    std::shared_ptr<NSMenu> menuForMenuKind(FIMenuKind kind) override
    {
        // Remembered for record(), which is handed only the clicked item and could not tell which
        // menu it came from.
        m_kind = static_cast<int>(kind);
        auto menu = makeObject<NSMenu>();
        // Makes an item that sends "record:" to this object, and returns it so the caller can set
        // an image or disable it. The tag is what identifies the item in the record.
        auto add = [&](const std::shared_ptr<NSMenu>& to, const std::string& title, long tag) {
            auto item = NSMenuItem::makeItem(title, "record:");
            item->setTag(tag);
            item->setTarget(shared_from_this());
            to->addItem(item);
            return item;
        };
        switch (kind) {
        case FIMenuKind::contextualMenuForItems: {
            add(menu, "Record", 1)->setImage(makeObject<NSImage>(NSSize { 16, 16 }));
            auto tools = NSMenuItem::makeItem("Tools");
            auto submenu = makeObject<NSMenu>("Tools");
            add(submenu, "Alpha", 10);
            submenu->addItem(NSMenuItem::separatorItem());
            add(submenu, "Beta", 11)->setEnabled(false);
            tools->setSubmenu(submenu);
            menu->addItem(tools);
            // Built without the helper so that it has an action but no target; its tag still tells
            // it apart from "Record".
            auto untargeted = NSMenuItem::makeItem("Untargeted", "record:");
            untargeted->setTag(12);
            menu->addItem(untargeted);
            menu->addItem(NSMenuItem::makeItem("Quit", "quit:"));
            break;
        }
        case FIMenuKind::contextualMenuForContainer:
            add(menu, "New Here", 20);
            break;
        case FIMenuKind::contextualMenuForSidebar:
            add(menu, "Sidebar Action", 30);
            break;
        case FIMenuKind::toolbarItemMenu:
            add(menu, "Toolbar Action", 40);
            break;
        }
        return menu;
    }

    std::string toolbarItemName() const override { return "Tester"; }
    std::string toolbarItemToolTip() const override { return "Test tool tip"; }
    NSImageRef toolbarItemImage() const override { return makeObject<NSImage>(NSSize { 16, 16 }); }

    // Adds the two actions to the base class's table. The static is built at the first call, so
    // the returned pointer stays valid for later callers.
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(FIFinderSync::selectorTable(),
            { SelectorTable::action("record:", &TestFinderSync::record),
                SelectorTable::action("quit:", &TestFinderSync::quit) });
        return &table;
    }

private:
    void record(const NSObjectRef& sender)
    {
        // A sender that is no menu item gives null here and is recorded with tag -1.
        auto item = std::dynamic_pointer_cast<NSMenuItem>(sender);
        auto controller = FIFinderSyncController::defaultController();
        std::string selection;
        // No selection counts as an empty one. Paths are joined by commas, so /a and /b give
        // "/a,/b".
        for (auto& url : controller->selectedItemURLs().value_or(NSURLList {}))
            selection += (selection.empty() ? "" : ",") + url->path();
        auto target = controller->targetedURL();
        // Appends, so earlier clicks stay in the file. The stream is a temporary, closed at the
        // end of the statement, so the line is written out before this returns.
        std::ofstream(environment("FINDERSYNC_TEST_RECORD"), std::ios::app)
            << (item ? item->tag() : -1) << " " << m_kind << " selection=" << selection
            << " target=" << (target ? target->path() : "") << "\n";
    }

    // _exit runs no destructors or exit handlers, so the process goes without any orderly goodbye;
    // its status is 3.
    void quit(const NSObjectRef&) { _exit(3); }

    // -1 until a menu has been asked for.
    int m_kind { -1 };
    std::vector<NSObjectRef> m_observers;
};

} // namespace

int main(int argc, char** argv)
{
    // The object is set up inside the factory, so it is already observing and has its folders when
    // it is handed over.
    return FIFinderSyncMain(argc, argv, [] {
        auto principal = makeObject<TestFinderSync>();
        principal->setUp();
        return principal;
    });
}
