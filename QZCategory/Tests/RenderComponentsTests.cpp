/*
 * Runs the separate rendering program once, letting it write its pictures into a temporary
 * directory, then decodes each expected file and compares its size in pixels.
 */
#include "NSBitmapImageRep.h"
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(RenderComponents, WritesEveryComponentAtTwiceItsWindowSize)
{
    TemporaryDirectory directory;
    // The single quotes keep a path with spaces as one shell argument; a path that itself contains
    // a single quote would break the command.
    std::string command = std::string(QZ_RENDER_COMPONENTS) + " '" + directory.path() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        std::string file;
        int width, height;
    };
    std::vector<Case> cases { { "window-buttons.png", 600, 456 }, { "collection-view.png", 840, 656 },
        { "corners.png", 840, 376 }, { "scroll-label.png", 800, 416 }, { "alert-sheet.png", 1040, 656 },
        { "shortcut-recorder-light.png", 800, 456 }, { "shortcut-recorder-dark.png", 800, 456 } };
    // Five kinds in two styles add ten files to the seven above, with names such as
    // "hud-message-dark.png".
    for (const char* kind : { "message", "success", "error", "progress", "loading" })
        for (const char* style : { "dark", "light" })
            cases.push_back({ std::string("hud-") + kind + "-" + style + ".png", 840, 576 });
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(directory.path() + "/" + c.file, std::ios::binary);
        // Stops at the first file that cannot be opened, and the trace names it.
        ASSERT_TRUE(in);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string bytes = buffer.str();
        auto rep = NSBitmapImageRep::imageRepWithData(Data(bytes.begin(), bytes.end()));
        ASSERT_TRUE(rep);
        EXPECT_EQ(rep->pixelsWide(), c.width);
        EXPECT_EQ(rep->pixelsHigh(), c.height);
    }
}

} // namespace
