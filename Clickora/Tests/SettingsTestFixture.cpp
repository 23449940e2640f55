/*
 * Brings up the settings window on clean shared state for a test and takes it down again. Setup
 * clears the stored configuration, resets the process-wide objects and loads the configuration
 * afresh; teardown lets delayed work finish before it resets them again. Clicks and drags go
 * through one driver that is made by the first show, so show has to come before them. The helpers
 * for saves, links and launches report differences from a remembered mark, not totals.
 */
#include "SettingsTestFixture.h"

#include "AppManager.h"
#include "InProcessSession.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSEvent.h"
#include "NSMenuItem.h"
#include "NSTableView.h"
#include "NSURL.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PlatformPaths.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "Session.h"
#include "SettingWindowController.h"
#include "StatusManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

void SettingsTest::SetUp()
{
    PlatformTestFixture::SetUp();
    auto& defaults = QZUserDefaults::shared();
    // The record is removed from both suites before loading, so a configuration saved by an
    // earlier test cannot be picked up below.
    defaults.removeObjectForKey("config");
    defaults.removeObjectForGroupKey("config");
    NSApplication::resetSharedApplicationForTesting();
    NSEvent::resetForTesting();
    AppManager::resetSharedForTesting();
    // Links lead nowhere by default; a test that wants to see them puts its own handler here.
    MenuModelServices::shared().openURL = [](const std::string&) {};
    Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(true) } });
    AppManager::shared()->loadConifg();
    // Saves logged while loading are marked as seen, so the first count in a test covers only what
    // the test caused.
    takeSaves();
}

void SettingsTest::TearDown()
{
    // The driver was built on the window's shared pointer, so it is dropped before the objects
    // behind the window are reset.
    m_driver.reset();
    if (m_browser)
        std::filesystem::remove_all(m_browser->bundlePath());
    if (auto window = AppManager::shared()->status()->settingWc()->window())
        window->orderOut();
    // Hiding the window can schedule work, such as the delayed Dock icon change; it runs out here
    // while the application objects still exist.
    clock().runUntilIdle();
    AppManager::resetSharedForTesting();
    NSApplication::resetSharedApplicationForTesting();
    NSEvent::resetForTesting();
    MenuModelServices::shared().reset();
    // The permission is kept by the session and not by the objects reset above, so it has to be
    // withdrawn by a request of its own.
    Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(false) } });
    PlatformTestFixture::TearDown();
}

SettingWindowController& SettingsTest::wc() { return *AppManager::shared()->status()->settingWc(); }

std::shared_ptr<NSWindow> SettingsTest::window() { return wc().window(); }

// The driver is made once, after the first layout, and kept for later showings, so alerts its
// presenter has collected stay countable across them.
void SettingsTest::show(long tab)
{
    AppManager::shared()->status()->showSetting(tab);
    layout();
    if (!m_driver)
        m_driver.emplace(window());
}

void SettingsTest::layout() { window()->contentView()->layoutSubtreeIfNeeded(); }

// Returns whether the click landed. Layout runs in either case, so the next click is aimed at
// current frames.
bool SettingsTest::click(const NSView& view)
{
    bool landed = driver().click(view);
    layout();
    return landed;
}

// A drop row at or past the row count means "after the last row". With three rows, dropRow 3
// releases at the bottom edge of row 2 minus one point, and dropRow 1 at the top edge of row 1
// plus one point. The inset keeps the release inside a row instead of on an edge shared by two.
void SettingsTest::dragRow(NSTableView& table, long fromRow, long dropRow)
{
    NSRect column = table.rectOfColumn(1);
    NSRect from = table.rectOfRow(fromRow);
    NSPoint start = driver().pointInWindow(table, NSPoint { CGRectGetMidX(column), CGRectGetMidY(from) });
    NSPoint end;
    if (dropRow >= table.numberOfRows()) {
        NSRect last = table.rectOfRow(table.numberOfRows() - 1);
        end = driver().pointInWindow(table, NSPoint { CGRectGetMidX(column), CGRectGetMaxY(last) - 1 });
    } else {
        end = driver().pointInWindow(table, NSPoint { CGRectGetMidX(column), table.rectOfRow(dropRow).origin.y + 1 });
    }
    driver().sendEvent({ .type = NSEventType::leftMouseDown, .locationInWindow = start, .clickCount = 1 });
    // A short move of four points each way comes first, so the table sees a drag begin near the
    // pressed row before it travels.
    driver().sendEvent({ .type = NSEventType::leftMouseDragged, .locationInWindow = { start.x + 4, start.y - 4 } });
    driver().sendEvent({ .type = NSEventType::leftMouseDragged, .locationInWindow = end });
    driver().sendEvent({ .type = NSEventType::leftMouseUp, .locationInWindow = end, .clickCount = 1 });
    layout();
}

Config& SettingsTest::config() { return *AppManager::shared()->config(); }

// Builds a new Config at each call, so the result shows the record as stored at that moment and
// not later changes. Returns null when nothing is stored or the value is not a dictionary.
std::shared_ptr<Config> SettingsTest::storedGroupConfig() const
{
    auto stored = QZUserDefaults::shared().objectForGroupKey("config");
    if (!stored || !stored->dictionary())
        return nullptr;
    return std::make_shared<Config>(*stored->dictionary());
}

namespace {

// Walks depth first and lists a parent before its children. The prefix grows with each level, so C
// inside B inside A becomes "A › B › C"; separators are left out.
void collectTitles(const NSMenu& menu, const std::string& prefix, std::vector<std::string>& titles)
{
    for (auto& item : menu.items()) {
        if (item->isSeparatorItem())
            continue;
        titles.push_back(prefix + item->title());
        if (item->submenu())
            collectTitles(*item->submenu(), prefix + item->title() + " › ", titles);
    }
}

} // namespace

std::vector<std::string> SettingsTest::pluginMenuTitles() const
{
    auto builder = makeObject<RightMenu>();
    builder->setConfig(storedGroupConfig());
    auto file = ModelTestEnvironment::home() + "/menu-file.png";
    // The file is created so that the selection names something that exists. It holds one byte and
    // is a PNG by name only.
    std::ofstream(file) << "x";
    auto menu = builder->menuForSelectedFileUrls({ NSURL::fileURLWithPath(file) }, true, false, -1, nullptr);
    std::vector<std::string> titles;
    if (menu)
        collectTitles(*menu, "", titles);
    return titles;
}

// Works by difference: with 2 saves already seen and 5 lines in the log it returns 3, and 0 if
// asked again at once. This relies on the log only growing, since the subtraction is unsigned.
std::size_t SettingsTest::takeSaves()
{
    auto& lines = m_log.lines();
    auto total = std::size_t(std::count_if(lines.begin(), lines.end(),
        [](auto& line) { return line.find("保存最新配置信息到本地") != std::string::npos; }));
    auto fresh = total - m_savesSeen;
    m_savesSeen = total;
    return fresh;
}

void SettingsTest::installBrowser()
{
    auto applications = PlatformPaths::applicationsDirectories().front();
    std::filesystem::create_directories(applications);
    // A new browser for each test: the launch of an earlier test's browser stays pending in the session.
    static int browsers = 0;
    auto number = std::to_string(++browsers);
    m_browser.emplace(applications,
        RecorderBundle::Options {
            .name = "Browser" + number, .identifier = "test.browser" + number, .schemes = { "https" } });
    // The marks are taken last, so links opened or launches recorded before the browser was
    // installed are not reported.
    m_launchesBefore = ModelTestEnvironment::session().launchRequests().size();
    m_logLinesBefore = m_log.lines().size();
}

std::vector<std::string> SettingsTest::openedURLs() const
{
    std::vector<std::string> urls;
    auto& lines = m_log.lines();
    for (std::size_t index = m_logLinesBefore; index < lines.size(); ++index) {
        // The searched prefix is 10 characters long with its trailing space, so the address starts
        // at the match plus 10.
        if (auto at = lines[index].find("Open url: "); at != std::string::npos)
            urls.push_back(lines[index].substr(at + 10));
    }
    return urls;
}

std::vector<std::string> SettingsTest::launchedURLs() const
{
    std::vector<std::string> urls;
    auto& launches = ModelTestEnvironment::session().launchRequests();
    // One launch can carry several URLs; they are flattened into a single list in launch order.
    for (std::size_t index = m_launchesBefore; index < launches.size(); ++index)
        urls.insert(urls.end(), launches[index].urls.begin(), launches[index].urls.end());
    return urls;
}

// The picture is square, and an existing file of the same name is overwritten. Returns the full
// path.
std::string SettingsTest::writePNG(const std::string& name, int pixels) const
{
    auto rep = NSBitmapImageRep::create(pixels, pixels);
    auto path = ModelTestEnvironment::home() + "/" + name;
    auto data = rep->representationUsingType(NSBitmapImageFileType::PNG);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    return path;
}
