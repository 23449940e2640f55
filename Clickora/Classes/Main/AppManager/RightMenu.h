#pragma once

#include "Config.h"
#include "NSMenu.h"
#include "NSURL.h"
#include "PackwellCompressPasswordModel.h"
#include "PackwellMenuItemModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Builds the product's context menu for one selection from the settings in the group suite, and hands a
// clicked item to the application through the "Clickora" URL (the archive items to the archive application).
// One instance per process; it keeps the inputs of the last menu built, which its sections read while
// building and its actions read on a click. Runs on the thread that asks for the menu; no lock.
class RightMenu : public NSObject {
public:
    // The URL scheme, bundle identifier and settings key of the archive application's installed edition.
    struct PackwellAppInfo {
        std::string scheme;
        std::string bundleIdentifier;
        std::string configKey;
    };

    static const std::shared_ptr<RightMenu>& shared();

    const std::shared_ptr<Config>& config() const { return m_config; }
    void setConfig(std::shared_ptr<Config> config) { m_config = std::move(config); }
    // The records of the settings stored in the group suite, built again only when the stored value changed
    // since the last call; nullptr when none is stored. Shared: nothing changes them.
    std::shared_ptr<Config> storedConfig();
    const std::optional<std::vector<std::shared_ptr<NSURL>>>& selectedFileUrls() const { return m_selectedFileUrls; }
    void setSelectedFileUrls(std::optional<std::vector<std::shared_ptr<NSURL>>> urls)
    {
        m_selectedFileUrls = std::move(urls);
    }
    // The receiver of the items' actions; none: this instance.
    const NSObjectRef& target() const { return m_target; }
    void setTarget(NSObjectRef target) { m_target = std::move(target); }
    bool isToolbarItem() const { return m_isToolbarItem; }
    void setIsToolbarItem(bool isToolbarItem) { m_isToolbarItem = isToolbarItem; }
    // 0, 1 or 2 for the application's iCloud-folder triggers; -1 for every other menu.
    std::int64_t iCloudFinderMethodIndex() const { return m_iCloudFinderMethodIndex; }
    void setICloudFinderMethodIndex(std::int64_t index) { m_iCloudFinderMethodIndex = index; }

    // The menu for the selection: items (isForItems) or a folder background (also the toolbar button's menu
    // without a selection). Stores the inputs and a fresh settings record from the group key "config".
    NSMenuRef menuForSelectedFileUrls(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems,
        bool isToolbarItem, std::int64_t iCloudFinderMethodIndex, const NSObjectRef& target);

    // The sections, each in menu order.
    std::vector<NSMenuItemRef> newFileMenuItems(bool showIcon, const std::vector<NewFileModelRef>& newFileList);
    std::vector<NSMenuItemRef> moveFileToMenuItems(bool showIcon, const std::vector<PathModelRef>& dirList);
    std::vector<NSMenuItemRef> copyFileToMenuItems(bool showIcon, const std::vector<PathModelRef>& dirList);
    std::vector<NSMenuItemRef> commonDirMenuItems(bool showIcon, const std::vector<PathModelRef>& commonDirList);
    std::vector<NSMenuItemRef> fileIconMenuItems(bool showIcon, const std::vector<FileIconModelRef>& fileIconList);
    // The tools that apply to the selection, grouped as configured; isForItems is what the tools are tested
    // with (for a folder background, whether the menu is the toolbar's).
    std::vector<NSMenuItemRef> toolboxMenuItems(bool showIcon, const ToolModelList& toolboxList, bool isForItems);

    // An item with the title as given, the menu's target, the action and the tag (none: -1).
    NSMenuItemRef menuItem(const std::string& title, const std::string& action, std::optional<long> tag);

    // Stores the selection's paths for this click (SelectionHandOff; an empty selection stores nothing), then
    // opens "Clickora://finderSync?type=..&index=..[&subIndex=..][&selection=<token>]". When the selection
    // cannot be stored nothing is opened: a log line and the system beep.
    void openLink(std::uint8_t type, std::int64_t index, std::optional<std::int64_t> subIndex,
        const std::vector<std::shared_ptr<NSURL>>& urls);

    // The actions of the items when the menu has no other target; the sender is the clicked item.
    void newFile(const NSObjectRef& sender);
    void moveFileTo(const NSObjectRef& sender);
    void copyFileTo(const NSObjectRef& sender);
    void chooseFloder(const NSObjectRef& sender);
    void commonDir(const NSObjectRef& sender);
    void deleteCustomIcon(const NSObjectRef& sender);
    void fileIcon(const NSObjectRef& sender);
    void toolbox(const NSObjectRef& sender);
    void fileInfo(const NSObjectRef& sender);

    // The archive application's section: only in the application's iCloud-folder menu for items, when that
    // application's own iCloud-folder menu is on for the same trigger.
    std::vector<NSMenuItemRef> packwellMenuItems();
    bool shouldShowPackwellMenuItems();
    NSMenuItemRef packwellMenuItem(const PackwellMenuItemModel& model,
        const std::vector<PackwellCompressPasswordModelRef>& passwords, const std::string& action, long tag,
        bool showIcon);
    NSMenuItemRef packwellSubmenuItem(const std::optional<std::string>& title, bool showIcon);
    NSImageRef packwellIcon();
    PackwellAppInfo packwellAppInfo();
    // The file name an archive of the items with the suffix ("7z", "zip") would get next to the first one.
    std::string archiveName(const std::vector<std::shared_ptr<NSURL>>& urls, const std::string& suffix);
    std::string availableFileName(const std::string& path);
    // Stores the selection in the archive application's suite and opens its "finderSync" URL.
    void exePackwellItem(const NSObjectRef& sender);

    const SelectorTable* selectorTable() const override;

    RightMenu() = default;

private:
    std::vector<NSMenuItemRef> folderMenuItems(bool showIcon, const std::vector<PathModelRef>& list,
        const std::string& title, const std::string& imageName, const std::string& action,
        std::optional<long> selectFolderTag);
    NSMenuItemRef parentItem(const std::string& title, const std::string& imageName, bool showIcon);
    NSObjectRef itemTarget();
    void sendTag(std::uint8_t type, const NSObjectRef& sender);
    std::optional<Dictionary> packwellConfig();
    bool isPackwellInstalled();

    std::shared_ptr<Config> m_config;
    // The stored value that m_storedConfig was built from.
    std::shared_ptr<const Value> m_storedConfigSource;
    std::shared_ptr<Config> m_storedConfig;
    std::optional<std::vector<std::shared_ptr<NSURL>>> m_selectedFileUrls;
    NSObjectRef m_target;
    bool m_isToolbarItem { false };
    std::int64_t m_iCloudFinderMethodIndex { -1 };
};
