#pragma once

#include "Config.h"
#include "LogCapture.h"
#include "NSMenu.h"
#include "PlatformTestFixture.h"
#include "RecorderBundle.h"
#include "UIDriver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSTableView;
class NSWindow;
class SettingWindowController;

// The settings window of a started application on the manual clock: the record is loaded as the start loads
// it (so every assignment saves to both suites), the window is shown on a page and driven through the UI
// driver. Helpers read what was stored and build the plug-in's menu from the stored group copy.
class SettingsTest : public PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window on the tab as the status menu does, laid out and ready for the driver.
    void show(long tab);
    SettingWindowController& wc();
    std::shared_ptr<NSWindow> window();
    UIDriver& driver() { return *m_driver; }
    // Clicks as a user does and lets the window lay out again.
    bool click(const NSView&);
    void layout();
    Config& config();
    // Presses on the row's icon column (column 1), drags and releases above the drop row, as a user does.
    void dragRow(NSTableView&, long fromRow, long dropRow);

    // The record the plug-in reads: the group suite's "config".
    std::shared_ptr<Config> storedGroupConfig() const;
    // The item titles of the plug-in's menu for items, built from the stored group copy for one file: every
    // item at every depth, a submenu's items as "Parent › Child".
    std::vector<std::string> pluginMenuTitles() const;
    // The number of saves since the last call ("保存最新配置信息到本地" lines).
    std::size_t takeSaves();
    // Installs a browser for web links: the session records its launch with the first URL the workspace opens.
    void installBrowser();
    // The web pages the workspace was asked to open since the browser was installed (later ones join the
    // browser's launch still pending, so they are read from the workspace hand-off's log lines), and the URLs the
    // session launched the browser with.
    std::vector<std::string> openedURLs() const;
    std::vector<std::string> launchedURLs() const;
    // A PNG file of the given pixel size in the home folder.
    std::string writePNG(const std::string& name, int pixels) const;

    LogCapture m_log;
    std::optional<UIDriver> m_driver;
    std::size_t m_savesSeen { 0 };
    std::optional<RecorderBundle> m_browser;
    std::size_t m_launchesBefore { 0 };
    std::size_t m_logLinesBefore { 0 };
};
