#include "SettingsTestFixture.h"

#include "AppManager.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSEvent.h"
#include "NSMenuItem.h"
#include "NSURL.h"
#include "NSView.h"
#include "NSWindow.h"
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
    defaults.removeObjectForKey("config");
    defaults.removeObjectForGroupKey("config");
    NSApplication::resetSharedApplicationForTesting();
    NSEvent::resetForTesting();
    AppManager::resetSharedForTesting();
    MenuModelServices::shared().openURL = [](const std::string&) {};
    Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(true) } });
    AppManager::shared()->loadConifg();
    takeSaves();
}

void SettingsTest::TearDown()
{
    m_driver.reset();
    if (auto window = AppManager::shared()->status()->settingWc()->window())
        window->orderOut();
    clock().runUntilIdle();
    AppManager::resetSharedForTesting();
    NSApplication::resetSharedApplicationForTesting();
    NSEvent::resetForTesting();
    MenuModelServices::shared().reset();
    Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(false) } });
    PlatformTestFixture::TearDown();
}

SettingWindowController& SettingsTest::wc() { return *AppManager::shared()->status()->settingWc(); }

std::shared_ptr<NSWindow> SettingsTest::window() { return wc().window(); }

void SettingsTest::show(long tab)
{
    AppManager::shared()->status()->showSetting(tab);
    layout();
    if (!m_driver)
        m_driver.emplace(window());
}

void SettingsTest::layout() { window()->contentView()->layoutSubtreeIfNeeded(); }

bool SettingsTest::click(const NSView& view)
{
    bool landed = driver().click(view);
    layout();
    return landed;
}

Config& SettingsTest::config() { return *AppManager::shared()->config(); }

std::shared_ptr<Config> SettingsTest::storedGroupConfig() const
{
    auto stored = QZUserDefaults::shared().objectForGroupKey("config");
    if (!stored || !stored->dictionary())
        return nullptr;
    return std::make_shared<Config>(*stored->dictionary());
}

std::vector<std::string> SettingsTest::pluginMenuTitles(const std::string& submenu) const
{
    auto builder = makeObject<RightMenu>();
    builder->setConfig(storedGroupConfig());
    auto file = ModelTestEnvironment::home() + "/menu-file.txt";
    std::ofstream(file) << "x";
    auto menu = builder->menuForSelectedFileUrls({ NSURL::fileURLWithPath(file) }, true, false, -1, nullptr);
    std::vector<std::string> titles;
    if (!menu)
        return titles;
    auto items = menu->items();
    if (!submenu.empty()) {
        auto found = std::find_if(items.begin(), items.end(), [&](auto& item) { return item->title() == submenu; });
        if (found == items.end() || !(*found)->submenu())
            return titles;
        items = (*found)->submenu()->items();
    }
    for (auto& item : items) {
        if (!item->isSeparatorItem())
            titles.push_back(item->title());
    }
    return titles;
}

std::size_t SettingsTest::takeSaves()
{
    auto& lines = m_log.lines();
    auto total = std::size_t(std::count_if(lines.begin(), lines.end(),
        [](auto& line) { return line.find("保存最新配置信息到本地") != std::string::npos; }));
    auto fresh = total - m_savesSeen;
    m_savesSeen = total;
    return fresh;
}

std::string SettingsTest::writePNG(const std::string& name, int pixels) const
{
    auto rep = NSBitmapImageRep::create(pixels, pixels);
    auto path = ModelTestEnvironment::home() + "/" + name;
    auto data = rep->representationUsingType(NSBitmapImageFileType::PNG);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    return path;
}
