/*
 * Classifies real items in a temporary folder as directories, packages or members of a uniform
 * type. One table drives the type checks through several functions that must agree, and a second
 * test repeats part of this while the process reports an older system version.
 */
#include "FileKind.h"
#include "NSProcessInfo.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

TEST(FileKind, FoldersAndKindsOfRealItems)
{
    TemporaryDirectory folder;
    // Writing a nested file makes Photos.png a folder, so an image extension alone must not make
    // an item an image.
    folder.writeFile("Photos.png/inside.txt", "");
    folder.writeFile("Tool.app/Contents/Info.plist", "");
    folder.writeFile("IMG.JPG", "");
    folder.writeFile("img.jpg", "");
    folder.writeFile("notes", "");
    folder.writeFile("report.docx", "");
    folder.writeFile("x.unknownext", "");
    const std::vector<std::string> image { kUTTypeImage };

    // Each row holds the expected answers for one name. missing.png is never created, so it gets
    // false throughout despite its extension.
    struct Case {
        const char* name;
        bool isDirectory;
        bool isPackage;
        bool isImage;
    } cases[] = {
        { "Photos.png", true, false, false },
        { "Tool.app", true, true, false },
        { "IMG.JPG", false, false, true },
        { "img.jpg", false, false, true },
        { "notes", false, false, false },
        { "missing.png", false, false, false },
        { "x.unknownext", false, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder / c.name;
        EXPECT_EQ(IsDirectory(path), c.isDirectory);
        // Tool.app is a directory and also a package, so the expected value here is false for it
        // and true for Photos.png.
        EXPECT_EQ(IsDirectoryNotPackage(path), c.isDirectory && !c.isPackage);
        EXPECT_EQ(File(path, image), c.isImage);
        EXPECT_EQ(FileIsType(path, kUTTypeImage), c.isImage);
        EXPECT_EQ(FileIsAnyOfUTTypes(path, { *UTType::typeWithIdentifier(kUTTypeImage) }), c.isImage);
    }

    auto docx = folder / "report.docx";
    // An empty list of types matches nothing.
    EXPECT_FALSE(File(docx, std::vector<std::string> {}));
    EXPECT_TRUE(File(docx, { "no.such.type", kUTTypeArchive })); // unknown identifiers are skipped
    EXPECT_TRUE(File(folder / "x.unknownext", { kUTTypeData }));
    EXPECT_FALSE(File(folder / "img.jpg", { kUTTypePNG, kUTTypeText }));
}

TEST(FileKind, OlderSystemsUseTheIdentifierRoute)
{
    TemporaryDirectory folder;
    auto file = folder.writeFile("a.PNG", "");
    // The override sits in the shared process object and would affect later tests, so the last
    // line clears it. The checks between do not stop the test on failure, so that line is still
    // reached.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 10, 15, 7 });
    EXPECT_TRUE(FileIsType(file, kUTTypeImage));
    EXPECT_FALSE(FileIsType(folder.writeFile("b.qqq", ""), kUTTypeData)); // dynamic identifiers conform to nothing
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
}
