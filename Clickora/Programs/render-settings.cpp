// render-settings <folder> [language]: draws the settings window to PNG files for a person to look at: the
// window on each of its nine pages (General, New File, Send to, Common Folders, File Icon, Toolbox, Study
// tutorial, Free Apps, Contact us), in light and dark appearance, and the Finder-extension prompt as a sheet over
// it, with the default settings, in the language given (a localisation of the bundle; English by default). Runs
// against the staged application bundle on a manual clock.

#include "AppManager.h"
#include "Config.h"
#include "ManualClock.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSProcessInfo.h"
#include "NSWindow.h"
#include "PlatformPaths.h"
#include "RenderProgram.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "StatusManager.h"

#include <filesystem>
#include <string>

namespace {

struct Page {
    long tab;
    const char* name;
};
const Page kPages[] = { { 0, "general" }, { 1, "new-file" }, { 2, "send-to" }, { 3, "common-folders" },
    { 4, "file-icon" }, { 5, "toolbox" }, { 6, "study-tutorial" }, { 7, "free-apps" }, { 8, "contact" } };

bool renderSettings(const std::filesystem::path& folder, const std::string& language, ManualClock& clock)
{
    bool ok = true;
    // The folders of a user's home, which the default Send to and Common Folders entries name.
    for (auto* name : { "Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures" })
        std::filesystem::create_directories(std::filesystem::path(PlatformPaths::homeDirectory()) / name);
    AppManager::shared()->setConfig(std::make_shared<Config>());
    auto status = AppManager::shared()->status();
    auto window = status->settingWc()->window();
    for (auto [appearance, suffix] :
        { std::pair { NSAppearanceNameAqua, "light" }, std::pair { NSAppearanceNameDarkAqua, "dark" } }) {
        // The application's appearance, which the window and its sheets follow.
        NSApp()->setAppearance(NSAppearance::appearanceNamed(appearance));
        for (auto& page : kPages) {
            status->showSetting(page.tab);
            ok &= writeWindowPNG(*window, folder / ("settings-" + language + "-" + page.name + "-" + suffix + ".png"));
        }
    }
    // The prompt of the systems that enable the extension in Terminal, during and after its countdown.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 2, 0 });
    status->showSetting(5);
    status->settingWc()->settingVc()->showExtensionPrompt();
    clock.advance(2);
    ok &= writeWindowPNG(*window, folder / ("settings-" + language + "-extension-prompt-dark.png"));
    NSApp()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    clock.advance(5);
    ok &= writeWindowPNG(*window, folder / ("settings-" + language + "-extension-prompt-light.png"));
    if (auto sheet = window->attachedSheet())
        window->endSheet(sheet);
    window->orderOut();
    clock.advance(1);
    AppManager::resetSharedForTesting();
    return ok;
}

} // namespace

int main(int argc, char** argv) { return runRenderProgram(argc, argv, renderSettings); }
