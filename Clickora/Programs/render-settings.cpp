// render-settings <folder> [language]: draws the settings window to PNG files for a person to look at: the
// window on each page that is built (General, File Icon, Toolbox), in light and dark appearance, and the
// Finder-extension prompt as a sheet over it, with the default settings, in the language given (a localisation
// of the bundle; English by default). Runs against the staged application bundle on a manual clock.

#include "AppManager.h"
#include "Config.h"
#include "ManualClock.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSProcessInfo.h"
#include "NSRunLoop.h"
#include "NSView.h"
#include "NSWindow.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "StatusManager.h"
#include "TemporaryDirectory.h"
#include "WindowRenderer.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr CGFloat kScale = 2;

struct Page {
    long tab;
    const char* name;
};
const Page kPages[] = { { 0, "general" }, { 4, "file-icon" }, { 5, "toolbox" } };

bool write(NSWindow& window, const std::filesystem::path& path)
{
    window.contentView()->layoutSubtreeIfNeeded();
    bool written = WindowRenderer::renderToPNG(window, path.string(), { .scale = kScale });
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

bool renderSettings(const std::filesystem::path& folder, const std::string& language, ManualClock& clock)
{
    bool ok = true;
    auto status = AppManager::shared()->status();
    auto window = status->settingWc()->window();
    for (auto [appearance, suffix] :
        { std::pair { NSAppearanceNameAqua, "light" }, std::pair { NSAppearanceNameDarkAqua, "dark" } }) {
        // The application's appearance, which the window and its sheets follow.
        NSApp()->setAppearance(NSAppearance::appearanceNamed(appearance));
        for (auto& page : kPages) {
            status->showSetting(page.tab);
            ok &= write(*window, folder / ("settings-" + language + "-" + page.name + "-" + suffix + ".png"));
        }
    }
    // The prompt of the systems that enable the extension in Terminal, during and after its countdown.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 2, 0 });
    status->showSetting(5);
    status->settingWc()->settingVc()->showExtensionPrompt();
    clock.advance(2);
    ok &= write(*window, folder / ("settings-" + language + "-extension-prompt-dark.png"));
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    clock.advance(5);
    ok &= write(*window, folder / ("settings-" + language + "-extension-prompt-light.png"));
    if (auto sheet = window->attachedSheet())
        window->endSheet(sheet);
    window->orderOut();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [language]\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }

    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    NSRunLoop::resetMainRunLoopForTesting();
    std::string language = argc == 3 ? argv[2] : "en";
    ScopedPlatformHome home;
    ScopedEnvironment chosen("LANGUAGE", language.c_str());
    NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
    AppManager::shared()->setConfig(std::make_shared<Config>());

    bool ok = renderSettings(folder, language, *clock);
    clock->advance(1);
    AppManager::resetSharedForTesting();
    NSRunLoop::resetMainRunLoopForTesting();
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    return ok ? 0 : 1;
}
