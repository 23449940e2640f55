// render-guide <folder> [language]: draws the first-run guide's window to PNG files for a person to look at:
// each page of the full guide (the first with both steps of the overlay) and the external-disk tip, in the
// language given (a localisation of the bundle; English by default). Runs against the staged application bundle
// on a manual clock, so nothing waits.

#include "GuideViewController.h"
#include "GuideWindowController.h"
#include "ManualClock.h"
#include "NSWindow.h"
#include "QZGuideControlView.h"
#include "QZGuideMaskView.h"
#include "QZGuidePageButton.h"
#include "RenderProgram.h"

#include <filesystem>
#include <string>

namespace {

bool renderGuide(const std::filesystem::path& folder, const std::string& language, ManualClock&)
{
    bool ok = true;
    {
        auto wc = makeObject<GuideWindowController>();
        wc->showWindow();
        auto window = wc->window();
        auto& vc = *wc->vc();
        ok &= writeWindowPNG(*window, folder / ("guide-" + language + "-1-overlay-step1.png"));
        vc.maskView()->nextStep();
        ok &= writeWindowPNG(*window, folder / ("guide-" + language + "-1-overlay-step2.png"));
        vc.maskView()->nextStep();
        ok &= writeWindowPNG(*window, folder / ("guide-" + language + "-1.png"));
        for (int page = 2; page <= 3; ++page) {
            vc.controlView()->nextBtn()->sendAction();
            ok &= writeWindowPNG(*window, folder / ("guide-" + language + "-" + std::to_string(page) + ".png"));
        }
        window->orderOut();
    }
    {
        auto wc = makeObject<GuideWindowController>();
        wc->vc()->setIsExternalDiskUse(true);
        wc->showWindow();
        ok &= writeWindowPNG(*wc->window(), folder / ("guide-" + language + "-external-disk.png"));
        wc->window()->orderOut();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) { return runRenderProgram(argc, argv, renderGuide); }
