/*
 * Runs a command-line program that renders windows to PNG files in a chosen folder. The caller
 * supplies the render callback; this code sets up a manual clock, a fresh run loop, a temporary
 * home and the language around it. The exit code is 0 for success or help, 1 for a failure and 2
 * for wrong usage.
 */
#include "RenderProgram.h"

#include "ManualClock.h"
#include "NSBundle.h"
#include "NSRunLoop.h"
#include "NSView.h"
#include "NSWindow.h"
#include "TemporaryDirectory.h"
#include "WindowRenderer.h"

#include <cstdio>
#include <cstring>

bool writeWindowPNG(NSWindow& window, const std::filesystem::path& path)
{
    // Layout is brought up to date first, so that the image does not show stale frames.
    window.contentView()->layoutSubtreeIfNeeded();
    bool written = WindowRenderer::renderToPNG(window, path.string(), { .scale = 2 });
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

int runRenderProgram(int argc, char** argv, const RenderWindows& render)
{
    bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    // The count is tested before argv[1] is read, as there may be no argument.
    if (help || (argc != 2 && argc != 3) || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr, "usage: %s <output folder> [language]\n", argv[0]);
        return help ? 0 : 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // An existing folder is not an error, and missing parents are created.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }

    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    NSRunLoop::resetMainRunLoopForTesting();
    std::string language = argc == 3 ? argv[2] : "en";
    bool ok = false;
    {
        // These locals end with the block in reverse order, after the final resets.
        ScopedPlatformHome home;
        ScopedEnvironment chosen("LANGUAGE", language.c_str());
        NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
        ok = render(folder, language, *clock);
        // Let the delayed steps run while the process's services still exist.
        clock->advance(1);
        NSRunLoop::resetMainRunLoopForTesting();
        NSBundle::setMainBundlePathForTesting(std::nullopt);
    }
    return ok ? 0 : 1;
}
