// New files from the default templates, clicked in the Finder stand-in and copied by the application.
#include "EndToEndTest.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Runs the cases in one documents folder after a single queued answer for access to it. Each case
// has its own suffix, so each expects the plain name "Untitled" with that suffix. The repeated TXT
// clicks at the end depend on the first case having already taken "Untitled.txt".
TEST_F(EndToEndTest, EveryDefaultTemplateMakesAFileWithAFreeName)
{
    makeFile("report.txt");
    answer({ documents() });
    auto templates = std::string(CLICKORA_STAGED_APP) + "/Contents/Resources/";

    struct Case {
        std::string title; // in the New File submenu; empty: not in the menu (disabled by default)
        // Used only by cases with an empty title; the others are found by their menu title. Both
        // follow the order of the default list, so reordering that list means renumbering here.
        std::size_t index; // in the default list
        std::string suffix;
        std::string templateFile;
    };
    const std::vector<Case> cases {
        { "TXT", 1, "txt", "TXT.txt" },
        { "RTF", 2, "rtf", "RTF.rtf" },
        { "XML", 3, "xml", "XML.xml" },
        { "Word", 4, "docx", "Word.docx" },
        { "Excel", 5, "xlsx", "Excel.xlsx" },
        { "PPT", 6, "pptx", "PPT.pptx" },
        { "WPS Writer", 7, "wps", "WPS_wps.wps" },
        { "WPS Spreadsheet", 8, "et", "WPS_et.et" },
        { "WPS Presentation", 9, "dps", "WPS_dps.dps" },
        { "", 10, "pages", "Pages.pages" },
        { "", 11, "numbers", "Numbers.numbers" },
        { "", 12, "key", "Keynote.key" },
        { "", 13, "ai", "Ai.ai" },
        { "", 14, "psd", "PSD.psd" },
        { "", 15, "md", "Markdown.md" },
    };
    for (auto& c : cases) {
        if (c.title.empty()) {
            // With no menu entry to click, the case hands the selection over itself and opens the
            // resulting URL, so PSD goes out as type=0&index=14.
            ASSERT_TRUE(openURL(handOff(fmt::format("Clickora://finderSync?type=0&index={}", c.index),
                Value(Array { Value(documents() + "/report.txt") }))));
        } else {
            auto clicked = click("items", { "report.txt" }, { "New File", c.title });
            ASSERT_TRUE(clicked.ok()) << c.title << ": " << clicked.error;
        }
        auto made = documents() + "/Untitled." + c.suffix;
        ASSERT_TRUE(waitUntil([&] { return fs::exists(made); })) << c.suffix << "\n" << applicationLog();
        // Compared with the template in the staged application, so a file that is merely created
        // under the right name does not pass.
        EXPECT_EQ(contentsOf(made), contentsOf(templates + c.templateFile)) << c.suffix;
    }

    // The same template again: the next free names.
    for (auto* expected : { "Untitled 2.txt", "Untitled 3.txt" }) {
        ASSERT_TRUE(click("items", { "report.txt" }, { "New File", "TXT" }).ok());
        ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/" + expected); })) << applicationLog();
    }
    // The selected file only tells where to create the new ones; its contents must survive all the
    // clicks.
    EXPECT_EQ(contentsOf(documents() + "/report.txt"), "contents");
}
