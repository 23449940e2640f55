#pragma once

#include "FIFinderSync.h"
#include "NSURL.h"

#include <cstdint>
#include <memory>
#include <vector>

class Config;

// The plug-in's principal object: chooses the folders the Finder asks about (the root folder, plus the
// mounted external disks when the settings say so), supplies the toolbar button and the product's menu for
// each menu kind, and hands every click to the application through the menu builder's hand-off URL. It
// carries out nothing itself. Created once by the plug-in host; it works on the thread the host calls it on
// and dispatches nothing.
class FinderSync : public FIFinderSync {
public:
    // Makes the object and starts it: the application group, the application's launch when its iCloud-folder
    // menu needs it, the monitored folders and their observers.
    static std::shared_ptr<FinderSync> create();

    FinderSync();
    ~FinderSync() override;

    const std::vector<std::shared_ptr<NSURL>>& directoryURLs() const { return m_directoryURLs; }
    void setDirectoryURLs(std::vector<std::shared_ptr<NSURL>> urls) { m_directoryURLs = std::move(urls); }

    std::shared_ptr<NSMenu> menuForMenuKind(FIMenuKind kind) override;
    std::string toolbarItemName() const override;
    std::string toolbarItemToolTip() const override;
    NSImageRef toolbarItemImage() const override;

    // The menu items' actions; the sender is the clicked item.
    void newFile(const NSObjectRef& sender);
    void moveFileTo(const NSObjectRef& sender);
    void copyFileTo(const NSObjectRef& sender);
    void chooseFloder(const NSObjectRef& sender);
    void commonDir(const NSObjectRef& sender);
    void deleteCustomIcon(const NSObjectRef& sender);
    void fileIcon(const NSObjectRef& sender);
    void toolbox(const NSObjectRef& sender);
    void fileInfo(const NSObjectRef& sender);

    // Rebuilds the monitored folders from the group settings and hands them to the controller.
    void updateDirectoryURLs();
    // Opens the bare "Clickora://" when the iCloud-folder menu is on, the other edition is not installed and
    // the application is not running.
    void openMainAppIfNeeded();
    // A toolbar menu built without a target folder carries the "iCloud" placeholder; at click time it becomes
    // the Finder's selection, or its target folder.
    void refreshSelectedFileUrls();

    const SelectorTable* selectorTable() const override;

private:
    void start();
    void forwardMenuAction(const NSObjectRef& sender, std::uint8_t type);
    static std::shared_ptr<Config> groupConfig();

    std::vector<std::shared_ptr<NSURL>> m_directoryURLs;
};
