// The plug-in's menu of each kind in the Finder stand-in, for real files in a monitored folder.
#include "EndToEndTest.h"

#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

// Opens the plug-in's menu for items, folder background, sidebar and toolbar, and compares the
// top-level titles with a table. Each row goes through menuTitles while the application is not
// running; only then do two clicks on the background menu start it and show which folder that menu
// acts on. The rows share the three entries made in Documents at the start, so the clicks, which
// add a file there, come last.
TEST_F(EndToEndTest, EachMenuKindShowsItsTopLevel)
{
    makeFile("report.txt");
    makeFile("picture.png", "png");
    fs::create_directories(documents() + "/Projects");

    struct Case {
        std::string kind;
        std::vector<std::string> selection;
        // Titles in menu order; the lists are compared whole, so an extra, missing or moved item
        // fails the row.
        std::vector<std::string> expected;
    };
    // The rows differ by what is selected. One file gives "File Information" and archives named
    // after it, as in report.txt.7z; two items give Archive.7z, and the picture among them brings
    // the "Convert to" items. With nothing selected, sidebar and toolbar stand for the Documents
    // folder, hence "Dissolve Folder" and Documents.7z. A toolbar menu with report.txt selected
    // equals the items menu for that file.
    const std::vector<Case> cases {
        { "items", { "report.txt" },
            { "New File", "Move file to", "Copy file to", "File Icon", "File Information", "Send Shortcut to Desktop",
                "AirDrop", "Copy File (Folder) Name", "Create Folder by Filename", "Cut", "Copy Path",
                "Permanent Delete", "Grant Write Permission to Selected Files", "Unhide Selected Files",
                "Hide Selected Files", "Hide/Show file extension", "Fix garbled filename", "Compress to report.txt.7z",
                "Compress to report.txt.zip" } },
        { "items", { "picture.png", "Projects" },
            { "New File", "Move file to", "Copy file to", "File Icon", "Send Shortcut to Desktop", "AirDrop",
                "Copy File (Folder) Name", "Create Folder by Filename", "Cut", "Snapbay Sticker & Markup", "Copy Path",
                "Permanent Delete", "Grant Write Permission to Selected Files", "Unhide Selected Files",
                "Hide Selected Files", "Hide/Show file extension", "Fix garbled filename", "Convert to WebP",
                "Convert to HEIC", "Convert to JPG", "Convert to PNG", "Compress to Archive.7z",
                "Compress to Archive.zip" } },
        // A folder's empty background: the menu for the window's folder, whatever was selected before.
        { "container", { "report.txt" },
            { "New File", "Common Folders", "Snapbay Screenshot", "Copy Path", "Add to Common Directories",
                "Unhide All Files", "Hide All Files", "Open in Terminal" } },
        { "sidebar", {},
            { "New File", "Move file to", "Copy file to", "File Icon", "Send Shortcut to Desktop", "AirDrop",
                "Copy File (Folder) Name", "Create Folder by Filename", "Cut", "Dissolve Folder", "Copy Path",
                "Add to Common Directories", "Permanent Delete", "Grant Write Permission to Selected Files",
                "Unhide Selected Files", "Hide Selected Files", "Hide/Show file extension", "Fix garbled filename",
                "Open in Terminal", "Compress to Documents.7z", "Compress to Documents.zip" } },
        { "toolbar", {},
            { "New File", "Common Folders", "Send Shortcut to Desktop", "AirDrop", "Copy File (Folder) Name",
                "Create Folder by Filename", "Cut", "Dissolve Folder", "Copy Path", "Add to Common Directories",
                "Permanent Delete", "Grant Write Permission to Selected Files", "Unhide Selected Files",
                "Hide Selected Files", "Hide/Show file extension", "Fix garbled filename", "Open in Terminal",
                "Compress to Documents.7z", "Compress to Documents.zip" } },
        { "toolbar", { "report.txt" },
            { "New File", "Move file to", "Copy file to", "File Icon", "File Information", "Send Shortcut to Desktop",
                "AirDrop", "Copy File (Folder) Name", "Create Folder by Filename", "Cut", "Copy Path",
                "Permanent Delete", "Grant Write Permission to Selected Files", "Unhide Selected Files",
                "Hide Selected Files", "Hide/Show file extension", "Fix garbled filename", "Compress to report.txt.7z",
                "Compress to report.txt.zip" } },
    };
    for (auto& c : cases) {
        auto titles = menuTitles(c.kind, c.selection);
        // EXPECT rather than ASSERT, so one wrong row does not hide the others; the actual titles
        // are printed quoted, in the form of the table.
        EXPECT_EQ(titles, c.expected) << c.kind << " " << fmt::format("{}", fmt::join(c.selection, ", ")) << "\n"
                                      << fmt::format("\"{}\"", fmt::join(titles, "\", \""));
    }
    // Has to stand before the first click, which launches the application.
    EXPECT_FALSE(applicationPid()); // building menus starts nothing

    // A click on the background menu acts on the window's folder.
    answer({ documents() });
    // report.txt is selected, yet the new file lands in Documents, the window's folder.
    ASSERT_TRUE(click("container", { "report.txt" }, { "New File", "TXT" }).ok());
    EXPECT_TRUE(waitUntil([&] { return fs::exists(documents() + "/Untitled.txt"); })) << applicationLog();
    // With no selection the path copied is that of the folder itself, not of anything in it.
    ASSERT_TRUE(click("container", {}, { "Copy Path" }).ok());
    EXPECT_TRUE(waitUntil([&] { return pasteboardString() == documents(); })) << applicationLog();
}
