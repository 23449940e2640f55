/*
 * Exercises free helper functions that run shell commands, find unused file names, work out common
 * folders, classify files and play sounds. The file checks mostly use real entries in a temporary
 * folder, because several answers depend on what is on disk and not just on the name. While a
 * FileFacts object is in scope those answers are remembered; without one, each call looks at the
 * disk again.
 */
#include "AVAudioPlayer.h"
#include "FileFacts.h"
#include "LogCapture.h"
#include "NSFileManager.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "String+Path.h"
#include "TemporaryDirectory.h"
#include "UTType.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

// Both runners return the output with surrounding white space trimmed, or nullopt when the command
// exits with an error. Empty output and failure are therefore different results.
TEST(QZTool, CommandRunners)
{
    LogCapture log;
    EXPECT_EQ(executeCMD("echo hi"), "hi");
    EXPECT_EQ(executeShell("printf '  two words \\n\\n'"), "two words");
    EXPECT_EQ(executeCMD("ls /no/such/path"), std::nullopt);
    EXPECT_TRUE(log.contains("cmd '/bin/bash -c ls /no/such/path' 执行失败: "));
    EXPECT_EQ(executeShell("false"), std::nullopt);
    EXPECT_TRUE(log.contains("shell 'false' 执行成功: "));
    // The bytes 0xFF 0xFE are not valid UTF-8. The command itself succeeded, so the result is an
    // empty string and not nullopt.
    EXPECT_EQ(executeCMD("printf '\\377\\376'"), "");
    // Arguments after bash -c fill $0 first, so "first" is $0 and "second" is $1.
    EXPECT_EQ(executeCMD("echo \"$0-$1\"", { "first", "second" }), "first-second");
}

// Paths that carry shell syntax reach the command as one word each and run nothing of their own.
TEST(QZTool, HostileFileNamesRunOnlyTheIntendedCommand)
{
    TemporaryDirectory folder;
    const std::vector<std::string> names = {
        "two words.txt",
        "it's.txt",
        "\"quoted\".txt",
        "$(touch PWNED).txt",
        "`touch PWNED`.txt",
        "a; touch PWNED.txt",
        "line\nbreak.txt",
        "-n",
        "$HOME & | > < * ? ~ !.txt",
    };
    for (auto& name : names) {
        SCOPED_TRACE(name);
        auto path = folder.writeFile(name, "content of " + name);
        EXPECT_EQ(executeShell("cat " + String::shellFilePath(path)), "content of " + name);
        // "content of " is 11 bytes long, so "-n" gives 13. Feeding the file through < keeps wc
        // from printing its name after the number.
        EXPECT_EQ(executeCMD("wc -c < " + String::shellFilePath(path)), std::to_string(11 + name.size()));
    }
    // The touch commands use a relative path, so both the temporary folder and the working
    // directory are checked.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder / "PWNED"));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("PWNED"));
}

// Counting starts at 2 and goes on until a name is free; the number goes before the last
// extension. With x.txt and "x 2.txt" taken the result is "x 3.txt".
TEST(QZTool, FreeFileNames)
{
    TemporaryDirectory folder;
    EXPECT_EQ(availableFilePath(folder / "free.txt"), folder / "free.txt");
    folder.writeFile("x.txt", "");
    folder.writeFile("x 2.txt", "");
    EXPECT_EQ(availableFilePath(folder / "x.txt"), folder / "x 3.txt");
    folder.writeFile("README", "");
    EXPECT_EQ(availableFilePath(folder / "README"), folder / "README 2");
    // On a folder ".b" is part of the name and not an extension, so the number goes at the very
    // end.
    NSFileManager::defaultManager()->createDirectoryAtPath(folder / "a.b", true);
    EXPECT_EQ(availableFilePath(folder / "a.b"), folder / "a.b 2");
    folder.writeFile("Report.tar.gz", "");
    EXPECT_EQ(availableFilePath(folder / "Report.tar.gz"), folder / "Report.tar 2.gz");
}

TEST(QZTool, CommonParentDirectory)
{
    TemporaryDirectory folder;
    folder.writeFile("a/b/c.txt", "");
    folder.writeFile("a/b/d/e.txt", "");
    EXPECT_EQ(commonParentDirectory({}), std::nullopt);
    EXPECT_EQ(commonParentDirectory({ folder / "a/b/c.txt", folder / "a/b/d/e.txt" }), folder / "a/b");
    EXPECT_EQ(commonParentDirectory({ "/a/x", "/b/y" }), "/");
    // A lone folder is its own answer, while a lone file, as in the next check, gives the folder
    // it is in.
    EXPECT_EQ(commonParentDirectory({ folder / "a/b/d" }), folder / "a/b/d");
    // The dot segments are resolved first: a/b/./d/../c.txt becomes a/b/c.txt, whose folder is
    // a/b.
    EXPECT_EQ(commonParentDirectory({ folder / "a/b/./d/../c.txt" }), folder / "a/b");
}

TEST(QZTool, FileKinds)
{
    TemporaryDirectory folder;
    // A folder with an archive's extension: the name alone would say archive, so the check has to
    // look at the disk.
    NSFileManager::defaultManager()->createDirectoryAtPath(folder / "y.zip", true);
    // The static list keeps each NSURL alive for the returned reference. The list may grow freely,
    // because the references are to the objects and not to its elements.
    auto url = [&](const std::string& name) -> const NSURL& {
        static std::vector<std::shared_ptr<NSURL>> kept;
        return *kept.emplace_back(NSURL::fileURLWithPath(folder / name));
    };
    EXPECT_FALSE(isArchiveFile(url("x.docx")));
    EXPECT_TRUE(isArchiveFile(url("x.zip")));
    EXPECT_TRUE(isArchiveFile(url("X.ZIP")));
    EXPECT_FALSE(isArchiveFile(url("y.zip")));
    EXPECT_TRUE(isDirectory(url("y.zip")));
    EXPECT_FALSE(isDirectory(url("missing")));
    EXPECT_TRUE(fileConforms(url("PHOTO.PNG"), kUTTypeImage));
    // Without an extension there is nothing to derive a type from, so even the general data type
    // does not match.
    EXPECT_FALSE(fileConforms(url("README"), kUTTypeData));
    LogCapture log;
    openUrl("not a url at all");
    EXPECT_TRUE(log.contains("打开链接: not a url at all"));
}

// One menu's answers last as long as its scope (an inner scope changes nothing), never into the next menu; free
// names are among them.
TEST(QZTool, FileFactsLastForOneScope)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    auto changing = NSURL::fileURLWithPath(folder / "changing.png");
    // Starts as a folder despite its image extension, so that removing it later changes the
    // answers of both isDirectory and fileConforms.
    manager->createDirectoryAtPath(changing->path(), true);
    {
        FileFacts menu;
        EXPECT_EQ(FileFacts::current(), &menu);
        EXPECT_TRUE(isDirectory(*changing));
        EXPECT_FALSE(fileConforms(*changing, kUTTypeImage));
        // This first question stores the answer; the file written next takes the name, but the
        // same question still gets the old reply.
        EXPECT_EQ(availableFilePath(folder / "Archive.zip"), folder / "Archive.zip");
        folder.writeFile("Archive.zip", "");
        EXPECT_EQ(availableFilePath(folder / "Archive.zip"), folder / "Archive.zip") << "one look per menu";
        EXPECT_EQ(availableFilePath(changing->path()), folder / "changing.png 2") << "a folder keeps its dot";
        manager->removeItemAtPath(changing->path());
        {
            FileFacts inner;
            EXPECT_EQ(FileFacts::current(), &menu);
            EXPECT_TRUE(isDirectory(*changing));
        }
        EXPECT_EQ(FileFacts::current(), &menu);
        EXPECT_TRUE(isDirectory(*changing)) << "remembered for the rest of the menu";
        EXPECT_FALSE(fileConforms(*changing, kUTTypeImage));
    }
    // With the outer scope gone the disk counts again: the folder is missing, so the type comes
    // from the extension alone, and Archive.zip is now taken.
    EXPECT_EQ(FileFacts::current(), nullptr);
    EXPECT_FALSE(isDirectory(*changing));
    EXPECT_TRUE(fileConforms(*changing, kUTTypeImage));
    EXPECT_EQ(availableFilePath(folder / "Archive.zip"), folder / "Archive 2.zip");
    EXPECT_EQ(availableFilePath(changing->path()), changing->path());
}

TEST(QZTool, SoundsPlayFromTheStartThroughOnePlayerEach)
{
    // The play log is shared by all players, so earlier sounds have to be cleared before the exact
    // list is compared.
    AVAudioPlayer::clearPlayLog();
    playSound(SoundType::success);
    // The repeated sound has to start at 0 again and be logged a second time.
    playSound(SoundType::success);
    playSound(SoundType::failure);
    playSound(SoundType::emptyTrash);
    auto log = AVAudioPlayer::playLog();
    std::vector<std::string> files;
    for (auto& record : log) {
        files.push_back(String::lastPathComponent(record.path));
        EXPECT_EQ(record.startTime, 0);
        EXPECT_EQ(record.volume, 1.0f);
    }
    EXPECT_THAT(files, ElementsAre("Volume Mount.aiff", "Volume Mount.aiff", "Funk.aiff", "empty trash.aiff"));
    EXPECT_EQ(AVAudioPlayer::playerWithContentsOfFile("/no/such.aiff"), nullptr);
    TemporaryDirectory folder;
    // The extension fits but the content does not: an AIFF file names AIFF or AIFC as its form
    // type after FORM, not WAVE.
    EXPECT_EQ(AVAudioPlayer::playerWithContentsOfFile(folder.writeFile("fake.aiff", "FORM....WAVE")), nullptr);
}
