// render-guide <folder> [language]: draws the first-run guide's window to PNG files for a person to look at:
// each page of the full guide (the first with both steps of the overlay) and the external-disk tip, in the
// language given (a localisation of the bundle; English by default). Runs against the staged application bundle
// on a manual clock, so nothing waits.

#include "GuideViewController.h"
#include "GuideWindowController.h"
#include "ManualClock.h"
#include "NSBundle.h"
#include "NSRunLoop.h"
#include "NSWindow.h"
#include "QZGuideControlView.h"
#include "QZGuideMaskView.h"
#include "QZGuidePageButton.h"
#include "TemporaryDirectory.h"
#include "WindowRenderer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr CGFloat kScale = 2;

bool write(NSWindow& window, const std::filesystem::path& path)
{
    window.contentView()->layoutSubtreeIfNeeded();
    bool written = WindowRenderer::renderToPNG(window, path.string(), { .scale = kScale });
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

bool renderGuide(const std::filesystem::path& folder, const std::string& language)
{
    bool ok = true;
    {
        auto wc = makeObject<GuideWindowController>();
        wc->showWindow();
        auto window = wc->window();
        auto& vc = *wc->vc();
        ok &= write(*window, folder / ("guide-" + language + "-1-overlay-step1.png"));
        vc.maskView()->nextStep();
        ok &= write(*window, folder / ("guide-" + language + "-1-overlay-step2.png"));
        vc.maskView()->nextStep();
        ok &= write(*window, folder / ("guide-" + language + "-1.png"));
        for (int page = 2; page <= 3; ++page) {
            vc.controlView()->nextBtn()->sendAction();
            ok &= write(*window, folder / ("guide-" + language + "-" + std::to_string(page) + ".png"));
        }
        window->orderOut();
    }
    {
        auto wc = makeObject<GuideWindowController>();
        wc->vc()->setIsExternalDiskUse(true);
        wc->showWindow();
        ok &= write(*wc->window(), folder / ("guide-" + language + "-external-disk.png"));
        wc->window()->orderOut();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (help || (argc != 2 && argc != 3) || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr, "usage: %s <output folder> [language]\n", argv[0]);
        return help ? 0 : 2;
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

    bool ok = renderGuide(folder, language);
    clock->advance(1);
    NSRunLoop::resetMainRunLoopForTesting();
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    return ok ? 0 : 1;
}
