/*
 * Answers the Finder's requests for a menu and turns clicks on that menu into links for the
 * application. create() reads the stored settings and registers observers that rebuild the
 * monitored folders. menuForMenuKind() picks the URLs a menu is about and gives them to the shared
 * RightMenu, which keeps them as its selection. A click arrives later by selector and works on
 * that stored selection, asking the Finder again only when a toolbar menu was built around the
 * "iCloud" placeholder. The actions therefore rely on a menu built before them: with no stored
 * selection they return without sending anything.
 */
#include "FinderSync.h"

#include "AppInfo.h"
#include "AppMacro.h"
#include "CommandMacro.h"
#include "Config.h"
#include "Const.h"
#include "FIFinderSyncController.h"
#include "NSMenuItem.h"
#include "NSObject+Notification.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "PlatformPaths.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "Selector.h"
#include "StringLocal.h"

namespace {

// The build's identifiers of this edition's application and of the other edition.
constexpr const char* kMainAppBundleIdentifier = CLICKORA_BUNDLE_IDENTIFIER;
constexpr const char* kOtherEditionBundleIdentifier = CLICKORA_PRO_BUNDLE_IDENTIFIER;

// A null sender and a sender of another type both fail the cast and give -1.
long tagOf(const NSObjectRef& sender)
{
    auto item = std::dynamic_pointer_cast<NSMenuItem>(sender);
    return item ? item->tag() : -1;
}

// Compares the URLs' text, not the pointers, and keeps the first of two equal ones, so the order
// of insertion stays. Neither the list nor the new URL may hold null.
void addUnique(std::vector<std::shared_ptr<NSURL>>& urls, std::shared_ptr<NSURL> url)
{
    for (auto& kept : urls) {
        if (kept->absoluteString() == url->absoluteString())
            return;
    }
    urls.push_back(std::move(url));
}

// A text shorter than the prefix compares unequal without throwing; an empty prefix matches every
// text.
bool hasPrefix(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::shared_ptr<FinderSync> FinderSync::create()
{
    // start() calls shared_from_this(), which needs an owning shared_ptr, so it runs here and not
    // in the constructor.
    auto object = makeObject<FinderSync>();
    object->start();
    return object;
}

FinderSync::FinderSync() = default;

FinderSync::~FinderSync() = default;

const SelectorTable* FinderSync::selectorTable() const
{
    // Actions are found by these exact strings, so "chooseFloder:" has to keep its spelling for as
    // long as callers use it.
    static const SelectorTable table(FIFinderSync::selectorTable(),
        {
            SelectorTable::action("newFile:", &FinderSync::newFile),
            SelectorTable::action("moveFileTo:", &FinderSync::moveFileTo),
            SelectorTable::action("copyFileTo:", &FinderSync::copyFileTo),
            SelectorTable::action("chooseFloder:", &FinderSync::chooseFloder),
            SelectorTable::action("commonDir:", &FinderSync::commonDir),
            SelectorTable::action("deleteCustomIcon:", &FinderSync::deleteCustomIcon),
            SelectorTable::action("fileIcon:", &FinderSync::fileIcon),
            SelectorTable::action("toolbox:", &FinderSync::toolbox),
            SelectorTable::action("fileInfo:", &FinderSync::fileInfo),
        });
    return &table;
}

void FinderSync::start()
{
    // The group is named first because both calls below read the settings stored under it.
    QZUserDefaults::shared().setGroupName(kAppGroupIdentifier);
    openMainAppIfNeeded();
    updateDirectoryURLs();

    // The observers hold the object weakly: they don't keep it alive, and a notification after its
    // release does nothing.
    std::weak_ptr<FinderSync> weakSelf = std::static_pointer_cast<FinderSync>(shared_from_this());
    auto update = [weakSelf](const std::shared_ptr<NSNotification>&) {
        if (auto self = weakSelf.lock())
            self->updateDirectoryURLs();
    };
    auto self = shared_from_this();
    addDistributedNotification(self, NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora, update);
    addWorkspaceNotification(self, NSWorkspaceDidMountNotification, update);
    addWorkspaceNotification(self, NSWorkspaceDidUnmountNotification, update);
}

std::shared_ptr<Config> FinderSync::groupConfig() { return RightMenu::shared()->storedConfig(); }

void FinderSync::updateDirectoryURLs()
{
    // The list is rebuilt from scratch each time, so an unmounted volume drops out by itself.
    // Without stored settings it holds the root alone.
    std::vector<std::shared_ptr<NSURL>> urls { NSURL::fileURLWithPath("/", true) };
    if (auto config = groupConfig(); config && config->shouldShowMenuOnExternalDisk()) {
        // External disks are the volumes below the platform's volumes root.
        auto volumesRoot = PlatformPaths::volumesRoot();
        // The closing slash limits the match to entries below the root: "/Volumes/" accepts
        // "/Volumes/Backup" but neither "/VolumesOld" nor "/".
        if (!volumesRoot.empty() && volumesRoot.back() != '/')
            volumesRoot += '/';
        for (auto& volume : NSWorkspace::sharedWorkspace()->mountedVolumeURLs()) {
            if (volume && hasPrefix(volume->path(), volumesRoot))
                addUnique(urls, volume);
        }
    }
    m_directoryURLs = urls;
    FIFinderSyncController::defaultController()->setDirectoryURLs(urls);
}

void FinderSync::openMainAppIfNeeded()
{
    // No launch is remembered: each menu repeats these tests, so the link may be opened again
    // until the application counts as running.
    auto config = groupConfig();
    if (!config || !config->shouldEnableiCloudMenu())
        return;
    if (AppIsInstalled(kOtherEditionBundleIdentifier) || AppIsRunning(kMainAppBundleIdentifier))
        return;
    OpenUrl("Clickora://");
}

std::shared_ptr<NSMenu> FinderSync::menuForMenuKind(FIMenuKind kind)
{
    // The applications a menu asks about, in one request to the session.
    AppLookupScope lookups({ kOtherEditionBundleIdentifier, kPackwellBundleIdentifier, kPackwellProBundleIdentifier,
        kPackwellOfflineBundleIdentifier, kSnapbayBundleIdentifier, kSnapbayProBundleIdentifier });
    openMainAppIfNeeded();
    // This returns before RightMenu is given new URLs, so its earlier selection stays as it was.
    if (AppIsInstalled(kOtherEditionBundleIdentifier))
        return makeObject<NSMenu>("");

    auto controller = FIFinderSyncController::defaultController();
    std::vector<std::shared_ptr<NSURL>> urls;
    bool isForItems = false;
    bool isToolbarItem = false;
    switch (kind) {
    case FIMenuKind::contextualMenuForItems:
    case FIMenuKind::contextualMenuForSidebar:
        isForItems = true;
        [[fallthrough]];
    case FIMenuKind::contextualMenuForContainer:
        // A missing selection becomes an empty list, so RightMenu still stores a selection and
        // later clicks get past their check for one.
        urls = controller->selectedItemURLs().value_or(std::vector<std::shared_ptr<NSURL>> {});
        break;
    case FIMenuKind::toolbarItemMenu: {
        isToolbarItem = true;
        auto targeted = controller->targetedURL();
        auto selected = controller->selectedItemURLs();
        // The target is tested before the selection: without a target, even an existing selection
        // is left aside until the click.
        if (!targeted) {
            // refreshSelectedFileUrls() recognises the placeholder by this exact text, so the two
            // must change together.
            urls = { NSURL::URLWithString("iCloud") };
        } else if (selected && !selected->empty()) {
            urls = *selected;
            isForItems = true;
        } else {
            urls = { targeted };
        }
        break;
    }
    default:
        return makeObject<NSMenu>("");
    }
    // Passing this object makes it the menu's target, the receiver of the actions in
    // selectorTable().
    return RightMenu::shared()->menuForSelectedFileUrls(urls, isForItems, isToolbarItem, -1, shared_from_this());
}

std::string FinderSync::toolbarItemName() const
{
    auto name = kApp_Name();
    // Each suffix is removed wherever it occurs until none is left: "Clickora Pro Extension"
    // becomes "Clickora Pro", then "Clickora".
    for (const std::string removed : { " Extension", " 专业版", " 專業版", " Pro" }) {
        for (auto found = name.find(removed); found != std::string::npos; found = name.find(removed))
            name.erase(found, removed.size());
    }
    return name;
}

std::string FinderSync::toolbarItemToolTip() const { return String::local("Simulate Right Click on Blank Area"); }

NSImageRef FinderSync::toolbarItemImage() const
{
    auto image = NSImage::imageNamed("toolbar_icon");
    if (image)
        image->setTemplate(true);
    return image;
}

void FinderSync::refreshSelectedFileUrls()
{
    auto& menu = RightMenu::shared();
    auto& selection = menu->selectedFileUrls();
    // The order matters: each test makes the next one valid, from a stored selection to a first
    // entry that is not null.
    if (!menu->isToolbarItem() || !selection || selection->empty() || !selection->front()
        || selection->front()->path() != "iCloud")
        return;
    auto controller = FIFinderSyncController::defaultController();
    // The selection wins over the target folder. With neither, the placeholder stays and is sent
    // as it is.
    if (auto selected = controller->selectedItemURLs(); selected && !selected->empty())
        menu->setSelectedFileUrls(*selected);
    else if (auto targeted = controller->targetedURL())
        menu->setSelectedFileUrls(std::vector<std::shared_ptr<NSURL>> { targeted });
}

void FinderSync::forwardMenuAction(const NSObjectRef& sender, std::uint8_t type)
{
    // The refresh has to come before the selection is read, or the placeholder would be sent in
    // place of the files.
    refreshSelectedFileUrls();
    auto selection = RightMenu::shared()->selectedFileUrls();
    if (!selection)
        return;
    RightMenu::shared()->openLink(type, tagOf(sender), std::nullopt, *selection);
}

void FinderSync::newFile(const NSObjectRef& sender) { forwardMenuAction(sender, 0); }

void FinderSync::moveFileTo(const NSObjectRef& sender) { forwardMenuAction(sender, 1); }

void FinderSync::copyFileTo(const NSObjectRef& sender) { forwardMenuAction(sender, 2); }

void FinderSync::fileIcon(const NSObjectRef& sender) { forwardMenuAction(sender, 4); }

void FinderSync::toolbox(const NSObjectRef& sender) { forwardMenuAction(sender, 5); }

void FinderSync::chooseFloder(const NSObjectRef& sender)
{
    refreshSelectedFileUrls();
    auto selection = RightMenu::shared()->selectedFileUrls();
    if (!selection)
        return;
    auto tag = tagOf(sender);
    // The tag chooses between the types that moveFileTo() and copyFileTo() use, 1 and 2; another
    // tag sends nothing.
    if (tag == rawValue(MenuItemTag::selectFolderForMove))
        RightMenu::shared()->openLink(1, tag, std::nullopt, *selection);
    else if (tag == rawValue(MenuItemTag::selectFolderForCopy))
        RightMenu::shared()->openLink(2, tag, std::nullopt, *selection);
}

void FinderSync::commonDir(const NSObjectRef& sender)
{
    refreshSelectedFileUrls();
    if (!RightMenu::shared()->selectedFileUrls())
        return;
    // The link carries an empty list, though a stored selection is still required above.
    RightMenu::shared()->openLink(3, tagOf(sender), std::nullopt, {});
}

void FinderSync::deleteCustomIcon(const NSObjectRef&)
{
    refreshSelectedFileUrls();
    auto selection = RightMenu::shared()->selectedFileUrls();
    if (!selection)
        return;
    // fileIcon() uses type 4 too, so the fixed tag is what marks the removal; the sender's own tag
    // is ignored.
    RightMenu::shared()->openLink(4, rawValue(MenuItemTag::deleteCustomIcon), std::nullopt, *selection);
}

void FinderSync::fileInfo(const NSObjectRef& sender)
{
    refreshSelectedFileUrls();
    if (!RightMenu::shared()->selectedFileUrls())
        return;
    RightMenu::shared()->fileInfo(sender);
}
