// The toolbox section of the context menu: the tools that apply to the selection, grouped by kind when asked.

#include "Const.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "MenuImage.h"
#include "MenuModelServices.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "QZTool.h"
#include "RightMenu.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <algorithm>
#include <typeinfo>

namespace {

// Compares the exact dynamic type, so an object of a derived class does not match its base. The
// order of the branches below therefore does not affect which one a tool takes.
template <typename T> const T* exactly(const ToolModel& tool)
{
    return typeid(tool) == typeid(T) ? static_cast<const T*>(&tool) : nullptr;
}

// Open-in tools stand only for one selected item; the terminals only for one folder.
bool opensInApp(const OpenInAppToolModel& tool, const std::vector<std::shared_ptr<NSURL>>& urls)
{
    if (urls.size() != 1 || !urls.front())
        return false;
    return (tool.appName() != "Terminal" && tool.appName() != "iTerm2") || isDirectory(*urls.front());
}

bool anyPackwellEdition()
{
    auto& installed = MenuModelServices::shared().appIsInstalled;
    return installed(kPackwellBundleIdentifier) || installed(kPackwellProBundleIdentifier)
        || installed(kPackwellOfflineBundleIdentifier);
}

} // namespace

// Works in two passes over the list: the first counts the applicable tools of each kind to decide
// which groups get a submenu, the second builds the items. Both passes must apply the same
// conditions, or a submenu could be made for fewer items than were counted.
std::vector<NSMenuItemRef> RightMenu::toolboxMenuItems(bool showIcon, const ToolModelList& toolboxList, bool isForItems)
{
    if (toolboxList.empty() || !m_selectedFileUrls || !m_config)
        return {};
    const auto urls = *m_selectedFileUrls;
    bool mergeFinder = m_config->shouldMergeFinderMenuItems();
    bool mergeImageFormat = m_config->shouldMergeImageFormatMenuItems();
    bool mergeOpenInApp = m_config->shouldMergeOpenInAppMenuItems();

    // Counting pass: what each group will show. Archive and screenshot tools are asked too, though never
    // grouped, so each pass asks the same questions of the file system.
    int finderCount = 0, imageFormatCount = 0, openInAppCount = 0;
    for (auto& tool : toolboxList) {
        if (!tool || !tool->enable())
            continue;
        if (auto finder = exactly<FinderToolModel>(*tool))
            finderCount += finder->isApplicable(urls, isForItems);
        else if (auto image = exactly<ImageFormatToolModel>(*tool))
            imageFormatCount += image->isApplicable(urls, isForItems);
        else if (auto openIn = exactly<OpenInAppToolModel>(*tool))
            openInAppCount += opensInApp(*openIn, urls);
        else if (auto snapbay = exactly<SnapbayToolModel>(*tool))
            snapbay->isApplicable(urls, isForItems);
        else if (auto packwell = exactly<PackwellToolModel>(*tool))
            packwell->menuTitle(urls, isForItems);
    }

    // Answers an empty reference when the group is not to be merged or would hold fewer than two
    // items; place then puts the items straight into the menu.
    auto mergeItem = [&](int count, bool merge, const std::string& title, const std::string& imageName) {
        if (count < 2 || !merge)
            return NSMenuItemRef {};
        auto item = NSMenuItem::makeItem(title);
        if (showIcon)
            item->setImage(sizedImage(NSImage::imageNamed(imageName)));
        item->setSubmenu(makeObject<NSMenu>(""));
        return item;
    };
    auto finderMerge
        = mergeItem(finderCount, mergeFinder, String::local("File (folder) operation"), "file_folder_operate");
    auto imageFormatMerge
        = mergeItem(imageFormatCount, mergeImageFormat, String::local("Image conversion"), "Convert image format");
    auto openInAppMerge
        = mergeItem(openInAppCount, mergeOpenInApp, formatWith(String::local("Open in %@"), "App"), "open_in");

    std::vector<NSMenuItemRef> result;
    // The submenu's parent enters the menu with its first child, so a group stands where its first
    // tool stands. With merged Finder tools A and C around an open-in tool B, the result is the
    // group holding A and C, then B.
    auto place = [&](const NSMenuItemRef& item, const NSMenuItemRef& merge) {
        if (!merge) {
            result.push_back(item);
            return;
        }
        if (std::find(result.begin(), result.end(), merge) == result.end())
            result.push_back(merge);
        merge->submenu()->addItem(item);
    };
    // The tag is the tool's position in toolboxList, found by address rather than by name, so
    // tools with equal names stay distinct. Disabled and inapplicable tools count towards the
    // position.
    auto toolItem = [&](const ToolModel& tool, const std::string& title, NSImageRef image) {
        auto found
            = std::find_if(toolboxList.begin(), toolboxList.end(), [&](auto& entry) { return entry.get() == &tool; });
        auto item = menuItem(
            title, "toolbox:", found == toolboxList.end() ? -1 : static_cast<long>(found - toolboxList.begin()));
        if (showIcon && image)
            item->setImage(sizedImage(std::move(image)));
        return item;
    };

    for (auto& tool : toolboxList) {
        if (!tool || !tool->enable())
            continue;
        if (auto finder = exactly<FinderToolModel>(*tool)) {
            if (!finder->isApplicable(urls, isForItems))
                continue;
            auto title = tool->name() && !tool->name()->empty() ? String::local(*tool->name()) : std::string();
            auto item = toolItem(*tool, title, tool->iconImage());
            // The file-information tool becomes a parent of four hash items. Those carry a
            // MenuItemTag value and the "fileInfo:" action instead of a list position.
            if (finder->finderToolType() == FinderToolType::fileInfo) {
                auto hashes = makeObject<NSMenu>("");
                for (auto [name, tag] : { std::pair { "MD5", MenuItemTag::md5 }, { "SHA1", MenuItemTag::sha1 },
                         { "SHA256", MenuItemTag::sha256 }, { "SHA512", MenuItemTag::sha512 } })
                    hashes->addItem(menuItem(name, "fileInfo:", rawValue(tag)));
                item->setSubmenu(hashes);
            } else if (finder->finderToolType() == FinderToolType::cut && !(isForItems && !m_isToolbarItem)) {
                // Reached when the menu is not for selected items or comes from the toolbar. If
                // cut paths are waiting, the item turns into Paste, and its list position gives
                // way to the paste tag so that the click can be told apart from a cut.
                if (!pendingCutPaths().empty()) {
                    item->setTitle(String::local("Paste"));
                    item->setTag(rawValue(MenuItemTag::paste));
                }
            }
            place(item, finderMerge);
        } else if (auto snapbay = exactly<SnapbayToolModel>(*tool)) {
            if (!snapbay->isApplicable(urls, isForItems))
                continue;
            result.push_back(toolItem(*tool, snapbay->showName().value_or(""), snapbayLogo()));
        } else if (auto packwell = exactly<PackwellToolModel>(*tool)) {
            // An absent title means that the tool does not apply to this selection; there is no
            // separate applicability test here.
            auto title = packwell->menuTitle(urls, isForItems);
            if (!title)
                continue;
            auto item = toolItem(*tool, *title, packwellLogo());
            // Added only while no edition of the archive application is installed.
            if (!anyPackwellEdition())
                result.push_back(item);
        } else if (auto image = exactly<ImageFormatToolModel>(*tool)) {
            if (!image->isApplicable(urls, isForItems))
                continue;
            place(toolItem(*tool, tool->showName().value_or(""), tool->iconImage()), imageFormatMerge);
        } else if (auto openIn = exactly<OpenInAppToolModel>(*tool)) {
            if (!opensInApp(*openIn, urls))
                continue;
            // Without a merged parent, place adds the item directly, so a single open-in tool
            // appears in the menu itself.
            place(toolItem(*tool, openIn->showName().value_or(""), openIn->iconImage()), openInAppMerge);
        }
        // Service tools, plain records and other classes are never shown.
    }
    return result;
}
