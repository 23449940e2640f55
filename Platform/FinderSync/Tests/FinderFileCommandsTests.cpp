/*
 * Checks how key codes and modifier flags map to file commands, and what those commands do to the
 * pasteboard and to real files in a temporary directory. The tests that paste or move build a
 * small tree, put paths on the general pasteboard through the copy command, run the command into a
 * folder, and compare the reported paths and errors with what is on disk. The pasteboard is the
 * state that carries items from one command to the next, so the copy has to come first. A later
 * copy replaces the items of an earlier one.
 */
#include "CGEvent.h"
#include "FinderFileCommands.h"
#include "SessionTestFixture.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FinderFileCommands : public SessionTestFixture {
protected:
    std::string write(const std::string& relative, const std::string& contents)
    {
        return root.writeFile(relative, contents);
    }
    std::string folder(const std::string& relative)
    {
        fs::create_directories(root / relative);
        return root / relative;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream stream(path);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }
    // The pasteboard holds the items as the Finder's Command-C leaves them.
    void copyToPasteboard(const std::vector<std::string>& paths)
    {
        // Uses the copy command itself, so the paste and move tests also depend on it. The
        // assertion below leaves only this helper, not the test that called it.
        auto result = performFinderKeyCommand(FinderKeyCommand::copy, root.path(), paths, *pasteboard);
        ASSERT_THAT(result.errors, IsEmpty());
    }
    FinderCommandResult run(FinderKeyCommand command, const std::string& into)
    {
        // The selection is empty because paste and move take their sources from the pasteboard.
        return performFinderKeyCommand(command, into, {}, *pasteboard);
    }

    TemporaryDirectory root;
    std::shared_ptr<NSPasteboard> pasteboard = NSPasteboard::generalPasteboard();
};

TEST_F(FinderFileCommands, KeyCodesAndModifiers)
{
    constexpr auto command = kCGEventFlagMaskCommand;
    constexpr auto option = kCGEventFlagMaskAlternate;
    struct Case {
        std::uint16_t key;
        std::uint64_t flags;
        std::optional<FinderKeyCommand> expected;
    };
    // Command with key 8 copies and with key 9 pastes; adding Option turns these into copyPaths
    // and move. Caps Lock and the non-coalesced flag are ignored, while Shift or Control makes the
    // combination no command at all.
    const Case cases[] = {
        { 8, command, FinderKeyCommand::copy },
        { 8, command | option, FinderKeyCommand::copyPaths },
        { 9, command, FinderKeyCommand::paste },
        { 9, command | option, FinderKeyCommand::move },
        { 9, command | kCGEventFlagMaskAlphaShift | kCGEventFlagMaskNonCoalesced, FinderKeyCommand::paste },
        { 9, command | kCGEventFlagMaskShift, std::nullopt },
        { 9, command | kCGEventFlagMaskControl, std::nullopt },
        { 9, option, std::nullopt },
        { 9, 0, std::nullopt },
        { 7, command, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.flags));
        EXPECT_EQ(finderKeyCommand(c.key, c.flags), c.expected);
    }
}

TEST_F(FinderFileCommands, CopyPutsFileURLsAndCopyPathsPutsText)
{
    auto a = write("a b.txt", "a");
    auto b = folder("Folder");
    copyToPasteboard({ a, b });
    auto urls = pasteboard->readURLs();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_TRUE(urls[0]->isFileURL());
    EXPECT_EQ(urls[0]->path(), a);
    EXPECT_EQ(urls[1]->path(), b);

    // Two selected items give one text with a line break between the paths and none at the end.
    auto result = performFinderKeyCommand(FinderKeyCommand::copyPaths, root.path(), { a, b }, *pasteboard);
    EXPECT_THAT(result.errors, IsEmpty());
    EXPECT_EQ(pasteboard->stringForType(), a + "\n" + b);
    EXPECT_TRUE(pasteboard->readURLs().empty()) << "the earlier items are replaced";

    performFinderKeyCommand(FinderKeyCommand::copy, root.path(), {}, *pasteboard);
    EXPECT_EQ(pasteboard->stringForType(), a + "\n" + b) << "nothing selected leaves the pasteboard alone";
}

TEST_F(FinderFileCommands, PasteCopiesUnderFreeNamesAndOverwritesNothing)
{
    auto target = folder("Target");
    auto report = write("Source/Report.pdf", "new");
    auto backup = folder("Source/Backup.old");
    write("Source/Backup.old/inside.txt", "inside");
    write("Target/Report.pdf", "old");
    // With Report.pdf and Report 2.pdf both taken, the first free name for the pasted file is
    // Report 3.pdf.
    write("Target/Report 2.pdf", "old 2");
    copyToPasteboard({ report, backup });

    auto result = run(FinderKeyCommand::paste, target);
    EXPECT_THAT(result.errors, IsEmpty());
    EXPECT_THAT(result.createdPaths, ElementsAre(target + "/Report 3.pdf", target + "/Backup.old"));
    EXPECT_EQ(read(target + "/Report.pdf"), "old");
    EXPECT_EQ(read(target + "/Report 2.pdf"), "old 2");
    EXPECT_EQ(read(target + "/Report 3.pdf"), "new");
    EXPECT_EQ(read(target + "/Backup.old/inside.txt"), "inside");
    EXPECT_EQ(read(report), "new") << "a copy keeps its source";

    // The pasteboard still holds the items after a paste, so the same command can run again.
    // Report 3.pdf is now taken too, which leads to Report 4.pdf.
    result = run(FinderKeyCommand::paste, target);
    EXPECT_THAT(result.createdPaths, ElementsAre(target + "/Report 4.pdf", target + "/Backup.old 2"))
        << "a folder's dots are part of its name";
}

TEST_F(FinderFileCommands, PasteInTheItemsOwnFolderMakesFinderStyleCopies)
{
    auto notes = write("Work/notes.txt", "notes");
    auto readme = write("Work/README", "readme");
    auto work = root / "Work";
    copyToPasteboard({ notes, readme });

    // In the source's own folder the word "copy" goes before the extension, or at the end of a
    // name without one. A second paste finds "notes copy.txt" taken and counts on to "notes copy
    // 2.txt".
    EXPECT_THAT(
        run(FinderKeyCommand::paste, work).createdPaths, ElementsAre(work + "/notes copy.txt", work + "/README copy"));
    EXPECT_THAT(run(FinderKeyCommand::paste, work).createdPaths,
        ElementsAre(work + "/notes copy 2.txt", work + "/README copy 2"));
    EXPECT_EQ(read(work + "/notes copy 2.txt"), "notes");
}

TEST_F(FinderFileCommands, MoveRemovesTheSourceAndReportsEachFailureAlone)
{
    auto target = folder("Target");
    auto photo = write("Camera/photo.jpg", "photo");
    // Never created on disk. Copying its path still succeeds; only the move reports it.
    auto missing = root / "Camera/gone.jpg";
    auto clash = write("Camera/clash.txt", "mine");
    write("Target/clash.txt", "theirs");
    auto album = folder("Camera/Album");
    copyToPasteboard({ photo, missing, clash, album, target });

    auto result = run(FinderKeyCommand::move, target);
    // Created paths keep the order of the pasteboard, and items that fail are left out without
    // stopping those after them.
    EXPECT_THAT(result.createdPaths, ElementsAre(target + "/photo.jpg", target + "/clash 2.txt", target + "/Album"));
    ASSERT_EQ(result.errors.size(), 2u) << "the missing item, and the target folder into itself";
    EXPECT_THAT(result.errors[0], ::testing::StartsWith(missing));
    EXPECT_THAT(result.errors[1], ::testing::StartsWith(target));
    EXPECT_FALSE(fs::exists(photo));
    EXPECT_FALSE(fs::exists(clash));
    EXPECT_EQ(read(target + "/clash.txt"), "theirs");
    EXPECT_EQ(read(target + "/clash 2.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(target)) << "a refused item stays where it was";

    // Items already in the folder stay as they are.
    copyToPasteboard({ target + "/photo.jpg" });
    // The source folder is also the destination, so the move is neither a rename to "photo 2.jpg"
    // nor an error.
    result = run(FinderKeyCommand::move, target);
    EXPECT_THAT(result.createdPaths, IsEmpty());
    EXPECT_THAT(result.errors, IsEmpty());
    EXPECT_EQ(read(target + "/photo.jpg"), "photo");
}

TEST_F(FinderFileCommands, AFolderIsNeverCopiedIntoItself)
{
    auto project = folder("Project");
    auto inner = folder("Project/Inner");
    write("Project/file.txt", "x");
    copyToPasteboard({ project });
    // The destination lies inside the copied folder, so a recursive copy would meet its own
    // output. The refusal must come before anything is created in it.
    auto result = run(FinderKeyCommand::paste, inner);
    EXPECT_THAT(result.createdPaths, IsEmpty());
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_TRUE(fs::is_empty(inner));
}

TEST_F(FinderFileCommands, PasteIntoAMissingFolderChangesNothing)
{
    auto file = write("a.txt", "a");
    copyToPasteboard({ file });
    for (auto command : { FinderKeyCommand::paste, FinderKeyCommand::move }) {
        auto result = run(command, root / "Nowhere");
        EXPECT_THAT(result.createdPaths, IsEmpty());
        EXPECT_EQ(result.errors.size(), 1u);
        // Matters most for move, which must not remove the source when nothing could be written.
        EXPECT_EQ(read(file), "a");
    }
    pasteboard->clearContents();
    // Plain text gives paste no file to work on, even though the destination exists.
    pasteboard->setString("not a file");
    EXPECT_THAT(run(FinderKeyCommand::paste, root.path()).createdPaths, IsEmpty());
}

} // namespace
