/*
 * Turns the stored settings and the current selection into a context menu, and turns a click on
 * one of its items into a URL that the application opens. menuForSelectedFileUrls records the
 * selection, target and settings in members, builds each section as a list of items, then appends
 * the lists in menu order. An item carries its list position or a special value as its tag. On a
 * click, the action named by the item reads that tag and the recorded selection and passes both to
 * openLink. The menu must therefore be built, or the members set, before most actions can do
 * anything.
 */
#include "RightMenu.h"

#include "AppMacro.h"
#include "CGGeometry.h"
#include "FileFacts.h"
#include "FinderToolModel.h"
#include "MenuImage.h"
#include "MenuModelServices.h"
#include "NSBeep.h"
#include "NSEvent.h"
#include "NSFileManager.h"
#include "NSURLComponents.h"
#include "QZLog.h"
#include "QZTool.h"
#include "QZUserDefaults.h"
#include "SelectionHandOff.h"
#include "Selector.h"
#include "StringLocal.h"

#include <algorithm>
#include <typeinfo>

namespace {

// Position of the object in the list, compared by identity; -1 when absent.
template <typename T> long positionOf(const std::vector<std::shared_ptr<T>>& list, const T* entry)
{
    // Two entries with equal contents keep separate positions because only the pointers are
    // compared. For a list {a, b, c} the entry b gives 1; a pointer listed twice gives its first
    // position.
    auto found = std::find_if(list.begin(), list.end(), [&](auto& element) { return element.get() == entry; });
    return found == list.end() ? -1 : static_cast<long>(found - list.begin());
}

// A null sender, or one that is not a menu item, yields -1, the same value menuItem gives an item
// without a tag.
long tagOf(const NSObjectRef& sender)
{
    auto item = std::dynamic_pointer_cast<NSMenuItem>(sender);
    return item ? item->tag() : -1;
}

} // namespace

const std::shared_ptr<RightMenu>& RightMenu::shared()
{
    // A function-local static is constructed on the first call only. Going through makeObject
    // gives the instance a shared owner, which shared_from_this in itemTarget relies on.
    static const std::shared_ptr<RightMenu> instance = makeObject<RightMenu>();
    return instance;
}

const SelectorTable* RightMenu::selectorTable() const
{
    // The strings are the action names given to menuItem by the sections, and they must match
    // letter for letter, including "chooseFloder:". A renamed action has to change in both places,
    // or the click no longer finds its method.
    static const SelectorTable table(NSObject::selectorTable(),
        {
            SelectorTable::action("newFile:", &RightMenu::newFile),
            SelectorTable::action("moveFileTo:", &RightMenu::moveFileTo),
            SelectorTable::action("copyFileTo:", &RightMenu::copyFileTo),
            SelectorTable::action("chooseFloder:", &RightMenu::chooseFloder),
            SelectorTable::action("commonDir:", &RightMenu::commonDir),
            SelectorTable::action("deleteCustomIcon:", &RightMenu::deleteCustomIcon),
            SelectorTable::action("fileIcon:", &RightMenu::fileIcon),
            SelectorTable::action("toolbox:", &RightMenu::toolbox),
            SelectorTable::action("fileInfo:", &RightMenu::fileInfo),
            SelectorTable::action("exePackwellItem:", &RightMenu::exePackwellItem),
        });
    return &table;
}

// Items and folder backgrounds share the New File and toolbox sections. The common folders appear
// only for a background; the move, copy, icon and archive sections appear only for items.
NSMenuRef RightMenu::menuForSelectedFileUrls(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems,
    bool isToolbarItem, std::int64_t iCloudFinderMethodIndex, const NSObjectRef& target)
{
    // These members are set before any section is built: newFileMenuItems reads the selection and
    // menuItem reads the target, so a later assignment would build the menu from the previous
    // call's inputs.
    m_selectedFileUrls = urls;
    m_target = target;
    m_isToolbarItem = isToolbarItem;
    m_iCloudFinderMethodIndex = iCloudFinderMethodIndex;
    AppLookupScope lookups;
    // Stays alive until the return, so it spans the building of all sections. folderMenuItems asks
    // FileFacts::current() for such an object and also copes with getting none.
    FileFacts facts;

    m_config = storedConfig();
    // Default settings stand in so that the sections below can read a record without null checks.
    // They are not put into the cache of storedConfig, so the next menu looks for stored settings
    // again.
    if (!m_config) {
        QZLOG("本地没有存储的配置信息");
        m_config = makeObject<Config>();
    }
    // This second owner keeps the record and its lists alive through the build, even if m_config
    // is replaced meanwhile.
    auto config = m_config;

    auto menu = makeObject<NSMenu>("");
    auto add = [&](const std::vector<NSMenuItemRef>& items) {
        for (auto& item : items)
            menu->addItem(item);
    };
    auto newFileItems = newFileMenuItems(config->shouldShowMenuIconOfNewFile(), config->newFileList());
    // A switched-off folder section receives this empty list, for which folderMenuItems returns
    // nothing at all, not even the parent item.
    static const std::vector<PathModelRef> noFolders;

    if (!isForItems) {
        auto commonItems = commonDirMenuItems(config->shouldShowMenuIconOfCommonDir(),
            config->shouldEnableCommonDir() ? config->commonDirList() : noFolders);
        auto toolItems = toolboxMenuItems(config->shouldShowMenuIconOfToolbox(), config->toolboxList(), isToolbarItem);
        add(newFileItems);
        add(commonItems);
        add(toolItems);
        // Records the pointer position at the moment a background menu is built; a toolbar menu
        // leaves the stored value as it was.
        if (!isToolbarItem)
            QZUserDefaults::shared().setObjectForGroupKey(
                Value(NSStringFromPoint(NSEvent::mouseLocation())), "FinderSyncMouseLocation");
        return menu;
    }

    auto moveItems = moveFileToMenuItems(config->shouldShowMenuIconOfSendFileTo(),
        config->shouldEnableMoveFileTo() ? config->sendFileToDirList() : noFolders);
    auto copyItems = copyFileToMenuItems(config->shouldShowMenuIconOfSendFileTo(),
        config->shouldEnableCopyFileTo() ? config->sendFileToDirList() : noFolders);
    auto iconItems = fileIconMenuItems(config->shouldShowMenuIconOfFileIcon(), config->fileIconList());
    auto toolItems = toolboxMenuItems(config->shouldShowMenuIconOfToolbox(), config->toolboxList(), true);
    auto archiveItems = packwellMenuItems();
    // The order in the braces is the order in the menu. Pointers are listed because an initializer
    // list of vectors would copy each one.
    for (auto* items : { &newFileItems, &moveItems, &copyItems, &iconItems, &toolItems, &archiveItems })
        add(*items);
    return menu;
}

std::shared_ptr<Config> RightMenu::storedConfig()
{
    auto stored = QZUserDefaults::shared().sharedObjectForGroupKey("config");
    // A missing value or one of another type clears both halves of the cache, so that settings
    // which were removed are not served from memory.
    if (!stored || !stored->isDictionary()) {
        m_storedConfigSource = nullptr;
        m_storedConfig = nullptr;
        return nullptr;
    }
    // The record and its source are set and cleared together, so a non-null m_storedConfig also
    // means that m_storedConfigSource can be dereferenced in the comparison below.
    if (stored == m_storedConfigSource && m_storedConfig)
        return m_storedConfig;
    // Values that share their contents compare equal at once; a value read again from the file compares in
    // full, and is kept, so that the next menu compares pointers only.
    if (!m_storedConfig || !(*stored == *m_storedConfigSource))
        m_storedConfig = makeObject<Config>(*stored->dictionary());
    // Moved last, because the comparison and the construction above still read the value.
    m_storedConfigSource = std::move(stored);
    return m_storedConfig;
}

NSObjectRef RightMenu::itemTarget()
{
    // The target is fixed in each item when it is created; changing m_target later does not
    // redirect the items of a menu already built.
    if (m_target)
        return m_target;
    return shared_from_this();
}

NSMenuItemRef RightMenu::menuItem(const std::string& title, const std::string& action, std::optional<long> tag)
{
    auto item = NSMenuItem::makeItem(title, action);
    item->setTarget(itemTarget());
    item->setTag(tag.value_or(-1));
    return item;
}

// The title is a localisation key here, whereas menuItem takes text ready for display. The item
// has no action of its own, and its empty submenu is for the caller to fill.
NSMenuItemRef RightMenu::parentItem(const std::string& title, const std::string& imageName, bool showIcon)
{
    auto item = NSMenuItem::makeItem(String::local(title));
    if (showIcon)
        item->setImage(sizedImage(NSImage::imageNamed(imageName)));
    item->setSubmenu(makeObject<NSMenu>(""));
    return item;
}

// Entries marked for the main menu become direct items, the others go into one "New File" submenu.
// With A (main menu), B (disabled) and C (not main menu), the result is A with tag 0, then "New
// File" holding C with tag 2.
std::vector<NSMenuItemRef> RightMenu::newFileMenuItems(bool showIcon, const std::vector<NewFileModelRef>& newFileList)
{
    if (!m_selectedFileUrls || m_selectedFileUrls->empty())
        return {};
    std::vector<NSMenuItemRef> result;
    std::vector<NSMenuItemRef> submenuItems;
    for (auto& entry : newFileList) {
        if (!entry || !entry->enable())
            continue;
        // The tag is the position in the full list, with disabled and null entries counted.
        // Numbering only the visible items would make the index in the URL point at another entry.
        auto item = menuItem(entry->name(), "newFile:", positionOf(newFileList, entry.get()));
        if (showIcon)
            item->setImage(sizedImage(entry->iconImage()));
        (entry->mainMenu() ? result : submenuItems).push_back(item);
    }
    // The submenu follows all direct items, whatever the order in the settings, and is left out
    // when it would be empty.
    if (!submenuItems.empty()) {
        auto parent = parentItem("New File", "createNewFile_icon", showIcon);
        for (auto& item : submenuItems)
            parent->submenu()->addItem(item);
        result.push_back(parent);
    }
    return result;
}

// Shared by the move, copy and common-folder sections, which differ in their texts, image, action
// and the optional item for choosing another folder.
std::vector<NSMenuItemRef> RightMenu::folderMenuItems(bool showIcon, const std::vector<PathModelRef>& list,
    const std::string& title, const std::string& imageName, const std::string& action,
    std::optional<long> selectFolderTag)
{
    // An empty list also drops the "Select Folder..." item, since that item lives in the same
    // submenu.
    if (list.empty())
        return {};
    auto parent = parentItem(title, imageName, showIcon);
    auto& submenu = parent->submenu();
    for (auto& entry : list) {
        if (!entry)
            continue;
        auto path = entry->expandedPath();
        auto* facts = FileFacts::current();
        auto displayName = [&] { return NSFileManager::defaultManager()->displayNameAtPath(path); };
        // A name from the settings wins. Otherwise the display name of the path is used, through
        // the facts object when there is one, and by a direct file manager call when there is
        // none.
        auto name = !entry->name().empty() ? entry->name()
            : facts                        ? facts->displayName(path, displayName)
                                           : displayName();
        auto item = menuItem(name, action, positionOf(list, entry.get()));
        if (showIcon) {
            // Drawn once per menu for a folder that several submenus list.
            auto menuIcon = [&] {
                auto icon = MenuModelServices::shared().iconForFile(path);
                auto redrawn = redrawnImage(icon);
                return sizedImage(redrawn ? redrawn : icon);
            };
            item->setImage(facts ? facts->icon(path, menuIcon) : menuIcon());
        }
        submenu->addItem(item);
    }
    // This tag is a MenuItemTag value and not a list position; chooseFloder uses it to tell a move
    // from a copy.
    if (selectFolderTag)
        submenu->addItem(menuItem(String::local("Select Folder..."), "chooseFloder:", *selectFolderTag));
    return { parent };
}

std::vector<NSMenuItemRef> RightMenu::moveFileToMenuItems(bool showIcon, const std::vector<PathModelRef>& dirList)
{
    return folderMenuItems(
        showIcon, dirList, "Move file to", "moveFilesTo", "moveFileTo:", rawValue(MenuItemTag::selectFolderForMove));
}

std::vector<NSMenuItemRef> RightMenu::copyFileToMenuItems(bool showIcon, const std::vector<PathModelRef>& dirList)
{
    return folderMenuItems(
        showIcon, dirList, "Copy file to", "copyFilesTo", "copyFileTo:", rawValue(MenuItemTag::selectFolderForCopy));
}

// Passing no folder tag leaves out "Select Folder...", so this submenu holds configured folders
// only.
std::vector<NSMenuItemRef> RightMenu::commonDirMenuItems(bool showIcon, const std::vector<PathModelRef>& commonDirList)
{
    return folderMenuItems(showIcon, commonDirList, "Common Folders", "commonFolder_icon", "commonDir:", std::nullopt);
}

std::vector<NSMenuItemRef> RightMenu::fileIconMenuItems(
    bool showIcon, const std::vector<FileIconModelRef>& fileIconList)
{
    // Without an enabled icon the whole section disappears, "Delete custom icon" included. An
    // empty list takes this path too, as none_of is true for it.
    if (std::none_of(fileIconList.begin(), fileIconList.end(), [](auto& entry) { return entry && entry->enable(); }))
        return {};
    auto parent = parentItem("File Icon", "fileIcon_icon", showIcon);
    auto& submenu = parent->submenu();
    // The tag is irrelevant here, because deleteCustomIcon ignores its sender and sends a fixed
    // index.
    submenu->addItem(menuItem(String::local("Delete custom icon"), "deleteCustomIcon:", -1));
    for (auto& entry : fileIconList) {
        if (!entry || !entry->enable())
            continue;
        auto item = menuItem(entry->name(), "fileIcon:", positionOf(fileIconList, entry.get()));
        if (showIcon)
            item->setImage(sizedImage(NSImage::imageWithData(entry->sharedIcon())));
        submenu->addItem(item);
    }
    return { parent };
}

// MARK: - Actions and the hand-off URL

void RightMenu::openLink(std::uint8_t type, std::int64_t index, std::optional<std::int64_t> subIndex,
    const std::vector<std::shared_ptr<NSURL>>& urls)
{
    auto components = makeObject<NSURLComponents>();
    components->setScheme("Clickora");
    components->setHost("finderSync");
    // std::to_string promotes the 8-bit type to int, so type 1 becomes the text "1" and not a
    // control character. A move to the third folder gives type=1 and index=2.
    std::vector<NSURLQueryItem> query {
        { "type", std::to_string(type) },
        { "index", std::to_string(index) },
    };
    if (subIndex)
        query.push_back({ "subIndex", std::to_string(*subIndex) });

    // An empty list adds no selection token and still opens the URL, which is how commonDir works.
    if (!urls.empty()) {
        std::vector<std::string> paths;
        for (auto& url : urls) {
            if (url)
                paths.push_back(url->path());
        }
        // A click whose selection is not stored opens nothing: the application would act on no selection.
        auto token = SelectionHandOff::store(paths);
        if (!token) {
            NSBeep();
            return;
        }
        query.push_back({ SelectionHandOff::kTokenQueryItem, *token });
    }
    components->setQueryItems(query);

    auto url = components->URL();
    if (!url) {
        QZLOG("openLink: url 格式不正确");
        return;
    }
    openUrl(url->absoluteString());
}

// Common path of the actions whose item tag is the index to send. With no selection recorded the
// click does nothing; an item without a tag sends index -1.
void RightMenu::sendTag(std::uint8_t type, const NSObjectRef& sender)
{
    if (!m_selectedFileUrls)
        return;
    // A copy, so that openLink works on one fixed selection even if the member is replaced while
    // it runs.
    auto urls = *m_selectedFileUrls;
    openLink(type, tagOf(sender), std::nullopt, urls);
}

// The number is the "type" in the URL and part of the contract with its receiver. Types 1 and 2
// are shared with chooseFloder, 4 with deleteCustomIcon and 5 with fileInfo; there the index or
// subIndex tells the cases apart.
void RightMenu::newFile(const NSObjectRef& sender) { sendTag(0, sender); }

void RightMenu::moveFileTo(const NSObjectRef& sender) { sendTag(1, sender); }

void RightMenu::copyFileTo(const NSObjectRef& sender) { sendTag(2, sender); }

void RightMenu::fileIcon(const NSObjectRef& sender) { sendTag(4, sender); }

void RightMenu::toolbox(const NSObjectRef& sender) { sendTag(5, sender); }

// Sends the same type as an ordinary move or copy, but with the special tag as index in place of a
// folder position. Any other tag is ignored.
void RightMenu::chooseFloder(const NSObjectRef& sender)
{
    if (!m_selectedFileUrls)
        return;
    auto tag = tagOf(sender);
    std::uint8_t type;
    if (tag == rawValue(MenuItemTag::selectFolderForMove))
        type = 1;
    else if (tag == rawValue(MenuItemTag::selectFolderForCopy))
        type = 2;
    else
        return;
    auto urls = *m_selectedFileUrls;
    openLink(type, tag, std::nullopt, urls);
}

// Opening a folder does not depend on the selection, so none is sent and this action works even
// when none is recorded.
void RightMenu::commonDir(const NSObjectRef& sender) { openLink(3, tagOf(sender), std::nullopt, {}); }

void RightMenu::deleteCustomIcon(const NSObjectRef&)
{
    if (!m_selectedFileUrls)
        return;
    auto urls = *m_selectedFileUrls;
    openLink(4, rawValue(MenuItemTag::deleteCustomIcon), std::nullopt, urls);
}

// The index is the position of the first file-info tool in the settings, and the clicked item's
// tag goes along as subIndex. With that tool at position 2 and a clicked tag of 3, the URL carries
// type=5, index=2 and subIndex=3.
void RightMenu::fileInfo(const NSObjectRef& sender)
{
    // m_config is the record kept from the last menu, so positions are counted in the list that
    // menu was built from, unless setConfig has replaced it.
    if (!m_selectedFileUrls || !m_config)
        return;
    auto& list = m_config->toolboxList();
    for (std::size_t position = 0; position < list.size(); ++position) {
        auto& tool = list[position];
        // The exact type match is what makes the static_cast below valid; it also passes over
        // classes derived from FinderToolModel.
        if (!tool || typeid(*tool) != typeid(FinderToolModel))
            continue;
        if (static_cast<const FinderToolModel&>(*tool).finderToolType() != FinderToolType::fileInfo)
            continue;
        auto tag = tagOf(sender);
        if (tag < 0)
            return;
        auto urls = *m_selectedFileUrls;
        openLink(5, static_cast<std::int64_t>(position), tag, urls);
        return;
    }
}
