/*
 * Runs the file manager on real temporary folders and checks the outcome mostly with plain streams
 * and lstat, so that the manager does not vouch for itself. Refused operations are checked by
 * their error code and often by what is left on disk as well. Moves between file systems take a
 * second folder on another device, and those tests are skipped when there is none. One of them
 * also writes into the source from a second thread while the move is running.
 */
#include "FinderMetadata.h"
#include "NSFileManager.h"
#include "TemporaryDirectory.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty string, so this cannot tell a missing file from
// an empty one. The tests therefore compare with text that is not empty.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat looks at a link itself and does not follow it, so a dangling link still counts as
// existing.
bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

// These names trip code that builds shell commands, splits listings at newlines, trims blanks or
// expects UTF-8. The last one has 250 + 4 = 254 bytes, one short of the usual limit of 255, so a
// temporary name made by adding a longer suffix to it would not fit.
const std::vector<std::string> kHostileNames = {
    "with blank.txt", "quote's \"double\" `tick`.txt", "new\nline.txt", std::string("bytes \xff\xfe\x80.txt"),
    "$(touch pwned); rm -rf x", "-leading-dash", " leading and trailing ",
    std::string(250, 'L') + ".txt", // the longest names a file system takes
};

// A new folder in /dev/shm when that is another file system than the temporary folder's.
std::optional<std::string> folderOnAnotherFileSystem(const TemporaryDirectory& folder)
{
    struct stat shm, tmp;
    // Two paths with the same st_dev share a file system, where a plain rename would do and the
    // copying path would not be reached. The callers skip their test on nullopt.
    if (stat("/dev/shm", &shm) != 0 || stat(folder.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        return std::nullopt;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/dev/shm/clickora-move-XXXXXX";
    if (!mkdtemp(pattern))
        return std::nullopt;
    // Only a path is returned, with nothing that cleans up after it, so the calling test removes
    // the folder at its end.
    return std::string(pattern);
}

} // namespace

TEST(NSFileManager, CopiesAndMovesItemsWithHostileNamesExactly)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    ASSERT_TRUE(manager->createDirectoryAtPath(folder / "copies", false));
    ASSERT_TRUE(manager->createDirectoryAtPath(folder / "moved", false));
    for (auto& name : kHostileNames) {
        SCOPED_TRACE(name);
        auto source = folder.writeFile(name, "contents of " + name);
        NSError error;
        // The copy comes first because the move uses up the source. Both start from the same file,
        // so the text read back must match in each place.
        ASSERT_TRUE(manager->copyItemAtPath(source, folder / ("copies/" + name), &error)) << error.localizedDescription;
        EXPECT_EQ(readText(folder / ("copies/" + name)), "contents of " + name);
        EXPECT_TRUE(exists(source));
        ASSERT_TRUE(manager->moveItemAtPath(source, folder / ("moved/" + name), &error)) << error.localizedDescription;
        EXPECT_FALSE(exists(source));
        EXPECT_EQ(readText(folder / ("moved/" + name)), "contents of " + name);
    }
    auto names = manager->contentsOfDirectoryAtPath(folder / "moved");
    ASSERT_TRUE(names);
    // An equal count means that each name arrived as a single entry, the one with a newline
    // included, and that nothing extra was left behind.
    EXPECT_EQ(names->size(), kHostileNames.size());
    // This is the file that the name with "$(touch pwned)" would create if a shell expanded it
    // with this folder as its working directory.
    EXPECT_FALSE(exists(folder / "pwned"));
}

TEST(NSFileManager, NeverReplacesAnExistingDestination)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    auto source = folder.writeFile("a.txt", "source");
    auto target = folder.writeFile("b.txt", "target");
    // The variable holds the path of the inner file. Its parent "dir" serves below as a source in
    // one case and as a destination in another.
    auto sourceFolder = folder.writeFile("dir/inner.txt", "inner");

    // A plain rename would silently replace the file in the first case and answer ENOTDIR in the
    // third. The manager has to report EEXIST for every combination, so the destination must be
    // checked for in its own right.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        bool move;
    } cases[] = {
        { "move file onto file", source, target, true },
        { "copy file onto file", source, target, false },
        { "move folder onto file", folder / "dir", target, true },
        { "copy file onto folder", source, folder / "dir", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSError error;
        bool ok
            = c.move ? manager->moveItemAtPath(c.from, c.to, &error) : manager->copyItemAtPath(c.from, c.to, &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.domain, NSPOSIXErrorDomain);
        EXPECT_EQ(error.code, EEXIST);
        // The cases share these three files, so each one must leave them whole for the next. A
        // failed move must not have taken its source away either.
        EXPECT_EQ(readText(source), "source");
        EXPECT_EQ(readText(target), "target");
        EXPECT_EQ(readText(sourceFolder), "inner");
    }
}

TEST(NSFileManager, CopiesFolderTreesWithLinksPermissionsAndMetadata)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    folder.writeFile("tree/a.txt", "a");
    auto script = folder.writeFile("tree/sub/run.sh", "#!/bin/sh\n");
    // The unusual mode shows that permissions are carried over, not created afresh from the
    // process defaults.
    ASSERT_EQ(chmod(script.c_str(), 0750), 0);
    ASSERT_TRUE(manager->createSymbolicLinkAtPath(folder / "tree/link", "a.txt"));
    ASSERT_TRUE(FinderMetadata::setHidden(folder / "tree/a.txt", true));
    // A date in 2001 cannot be confused with the moment at which the copy is made.
    ASSERT_TRUE(manager->setAttributes({ { NSFileModificationDate, Date::fromUnixTime(1000000000) } }, script));

    NSError error;
    ASSERT_TRUE(manager->copyItemAtPath(folder / "tree", folder / "copy", &error)) << error.localizedDescription;
    EXPECT_EQ(readText(folder / "copy/a.txt"), "a");
    // The link keeps its relative text, so the copied link leads to the copied a.txt and not back
    // into the original tree.
    EXPECT_EQ(manager->destinationOfSymbolicLinkAtPath(folder / "copy/link"), "a.txt");
    auto attributes = manager->attributesOfItemAtPath(folder / "copy/sub/run.sh");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->at(NSFilePosixPermissions), Value(0750));
    EXPECT_EQ(attributes->at(NSFileModificationDate), Value(Date::fromUnixTime(1000000000)));
    EXPECT_EQ(FinderMetadata::isHidden(folder / "copy/a.txt"), true);

    // A folder copied into its own subtree would keep meeting its own output. The call is refused
    // with EINVAL and leaves nothing at the destination.
    EXPECT_FALSE(manager->copyItemAtPath(folder / "tree", folder / "tree/sub/again", &error));
    EXPECT_EQ(error.code, EINVAL);
    EXPECT_FALSE(exists(folder / "tree/sub/again"));
}

TEST(NSFileManager, MoveAcrossFileSystemsCopiesFirstAndKeepsTheSourceOnFailure)
{
    TemporaryDirectory folder;
    auto shared = folderOnAnotherFileSystem(folder);
    if (!shared)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    std::string other = *shared;
    auto manager = NSFileManager::defaultManager();
    // The source lies in /dev/shm and the destination in the temporary folder. A rename cannot
    // cross devices, so the move has to copy the tree and then delete the original.
    ASSERT_TRUE(manager->createDirectoryAtPath(other + "/tree/sub", true));
    ASSERT_TRUE(manager->createFileAtPath(other + "/tree/one.txt", {}));
    ASSERT_TRUE(manager->createFileAtPath(other + "/tree/sub/two.txt", bytes("two")));

    NSError error;
    ASSERT_TRUE(manager->moveItemAtPath(other + "/tree", folder / "tree", &error)) << error.localizedDescription;
    EXPECT_EQ(readText(folder / "tree/sub/two.txt"), "two");
    EXPECT_FALSE(exists(other + "/tree"));

    // A FIFO cannot be copied: the copy fails part-way, the partial destination goes, the source stays whole.
    ASSERT_TRUE(manager->createDirectoryAtPath(other + "/bad/a", true));
    ASSERT_TRUE(manager->createFileAtPath(other + "/bad/a/keep.txt", bytes("keep")));
    // The FIFO sits beside a folder with an ordinary file. If entries are taken in name order,
    // a/keep.txt has already been copied when z-fifo stops the work, and that copy must be undone.
    ASSERT_EQ(mkfifo((other + "/bad/z-fifo").c_str(), 0600), 0);
    EXPECT_FALSE(manager->moveItemAtPath(other + "/bad", folder / "bad", &error));
    EXPECT_EQ(error.code, ENOTSUP);
    EXPECT_FALSE(exists(folder / "bad"));
    EXPECT_EQ(readText(other + "/bad/a/keep.txt"), "keep");
    EXPECT_TRUE(exists(other + "/bad/z-fifo"));
    manager->removeItemAtPath(other);
}

// Files keep arriving while the tree is copied and then deleted. Deleting the whole source after
// the copy would lose those that came after their folder had been read, so the move may delete
// only what it has copied.
TEST(NSFileManager, MoveAcrossFileSystemsRemovesOnlyWhatItCopied)
{
    TemporaryDirectory folder;
    auto shared = folderOnAnotherFileSystem(folder);
    if (!shared)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    std::string source = *shared + "/project";
    auto manager = NSFileManager::defaultManager();
    ASSERT_TRUE(manager->createDirectoryAtPath(source + "/sub", true));
    for (auto name : { "a.txt", "sub/b.txt" })
        ASSERT_TRUE(manager->createFileAtPath(source + "/" + name, bytes(name)));
    // Large enough that the copy takes a while; meanwhile new files keep arriving in the source.
    ASSERT_TRUE(manager->createFileAtPath(source + "/big.bin", Data(64 << 20, 0x42)));
    // The flag is read by the writer and cleared by the test thread, so it is atomic. The vector
    // needs no lock, because the test thread reads it only after the join.
    std::atomic<bool> moving { true };
    std::vector<std::string> written;
    std::thread writer([&] {
        // The writer makes at least five attempts even if the move ends at once, and stops at
        // 20000 if the move takes very long. Even numbers go to the top folder and odd ones to the
        // subfolder: late-0, sub/late-1, late-2.
        for (int index = 0; (moving || index < 5) && index < 20000; ++index) {
            auto name = (index % 2 ? "sub/late-" : "late-") + std::to_string(index);
            std::ofstream out(source + "/" + name);
            // Each file holds its own name as text, which makes a cut-off file easy to spot later.
            // The flush pushes the text out before the stream is tested, so a name is recorded
            // only if its write succeeded.
            if (out << name << std::flush)
                written.push_back(name); // else the source folder has gone: nothing was written
        }
    });
    NSError error;
    bool moved = manager->moveItemAtPath(source, folder / "project", &error);
    // The flag must be cleared before the join, or the writer would go on until it reached its
    // upper limit.
    moving = false;
    writer.join();

    // Nothing is lost: every file is in the destination or still in the source, whole (one that changed
    // while it was copied stays in the source, beside its earlier copy).
    std::size_t stayed = 0;
    // These files were complete before the move began, so they must be in the destination whether
    // or not the move reports success.
    for (auto name : { "a.txt", "sub/b.txt" })
        EXPECT_EQ(readText(folder / ("project/" + std::string(name))), name);
    // The expected size is 64 * 1048576 = 67108864 bytes, so a copy that stopped early shows up
    // here.
    EXPECT_EQ(readText(folder / "project/big.bin").size(), std::size_t(64) << 20);
    for (auto& name : written) {
        // A file can be in both places if it changed while being copied. The one in the source is
        // then the later state, so it is the one compared below.
        bool there = exists(source + "/" + name), here = exists(folder / ("project/" + name));
        EXPECT_TRUE(there || here) << name;
        EXPECT_EQ(readText(there ? source + "/" + name : folder / ("project/" + name)), name);
        stayed += there;
    }
    // How many files arrive and stay depends on timing, so the numbers are put in the test report
    // and not compared with fixed values.
    RecordProperty("filesWritten", std::to_string(written.size()));
    RecordProperty("filesStayedInSource", std::to_string(stayed));
    // What stayed makes the move fail, and says so.
    EXPECT_EQ(moved, stayed == 0) << error.localizedDescription;
    if (stayed) {
        // Unlike a failure during copying, this one leaves the copy at the destination. The error
        // has its own code, and its text names the source folder, so a caller can find what
        // remains there.
        EXPECT_EQ(error.code, NSFileManager::kMoveLeftItemsInSource);
        EXPECT_NE(error.localizedDescription.find("stayed in " + source), std::string::npos)
            << error.localizedDescription;
        EXPECT_FALSE(exists(source + "/a.txt")) << "what was copied goes";
    }
    // No temporary copy is left beside the destination.
    EXPECT_EQ(manager->contentsOfDirectoryAtPath(folder.path()), std::vector<std::string> { "project" });
    manager->removeItemAtPath(*shared);
}

TEST(NSFileManager, CreatesReadsListsAndRemoves)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    NSError error;
    EXPECT_TRUE(manager->createDirectoryAtPath(folder / "a/b/c", true, { { NSFilePosixPermissions, 0700 } }));
    EXPECT_TRUE(manager->createDirectoryAtPath(folder / "a/b/c", true)); // existing folder with intermediates
    // Without intermediates the call acts like mkdir: EEXIST for a folder that is already there,
    // ENOENT when the parent "x" is missing.
    EXPECT_FALSE(manager->createDirectoryAtPath(folder / "a/b/c", false, {}, &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_FALSE(manager->createDirectoryAtPath(folder / "x/y", false, {}, &error));
    EXPECT_EQ(error.code, ENOENT);

    ASSERT_TRUE(manager->createFileAtPath(folder / "a/b/c/z.txt", bytes("zz"), { { NSFilePosixPermissions, 0600 } }));
    ASSERT_TRUE(manager->createFileAtPath(folder / "a/b/c/y.txt", bytes("first")));
    // Creating a file replaces the contents of an existing one, whereas copying and moving refuse
    // an existing destination.
    ASSERT_TRUE(manager->createFileAtPath(folder / "a/b/c/y.txt", bytes("second")));
    EXPECT_EQ(manager->contentsAtPath(folder / "a/b/c/y.txt"), bytes("second"));
    EXPECT_FALSE(manager->contentsAtPath(folder / "a/b/c"));
    // z.txt was created first but is listed second, so the listing is expected in name order.
    EXPECT_EQ(manager->contentsOfDirectoryAtPath(folder / "a/b/c"), (std::vector<std::string> { "y.txt", "z.txt" }));
    EXPECT_FALSE(manager->contentsOfDirectoryAtPath(folder / "missing", &error));
    EXPECT_EQ(error.code, ENOENT);

    auto attributes = manager->attributesOfItemAtPath(folder / "a/b/c/z.txt");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->at(NSFileSize), Value(2));
    EXPECT_EQ(attributes->at(NSFileType), Value(NSFileTypeRegular));
    EXPECT_EQ(attributes->at(NSFilePosixPermissions), Value(0600));
    EXPECT_EQ(manager->attributesOfItemAtPath(folder / "a")->at(NSFileType), Value(NSFileTypeDirectory));

    bool isDirectory = false;
    EXPECT_TRUE(manager->fileExistsAtPath(folder / "a/b", &isDirectory));
    EXPECT_TRUE(isDirectory);
    // The same variable still holds true from the call before, so this also shows that false is
    // written for a file.
    EXPECT_TRUE(manager->fileExistsAtPath(folder / "a/b/c/z.txt", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(manager->fileExistsAtPath(""));

    // Removing a link to a folder removes the link only.
    ASSERT_TRUE(manager->createSymbolicLinkAtPath(folder / "link", folder / "a"));
    EXPECT_TRUE(manager->removeItemAtPath(folder / "link"));
    EXPECT_TRUE(exists(folder / "a/b/c/z.txt"));
    // The folder still has contents, so removal has to work through the whole tree. Removing it
    // again reports ENOENT instead of passing quietly.
    EXPECT_TRUE(manager->removeItemAtPath(folder / "a"));
    EXPECT_FALSE(exists(folder / "a"));
    EXPECT_FALSE(manager->removeItemAtPath(folder / "a", &error));
    EXPECT_EQ(error.code, ENOENT);
}

TEST(NSFileManager, SetsPermissionsAndDates)
{
    TemporaryDirectory folder;
    auto manager = NSFileManager::defaultManager();
    auto file = folder.writeFile("f.txt", "x");
    Date created = Date::fromUnixTime(1500000000.5);
    Date modified = Date::fromUnixTime(1600000000.25);
    ASSERT_TRUE(manager->setAttributes(
        { { NSFilePosixPermissions, 0640 }, { NSFileCreationDate, created }, { NSFileModificationDate, modified } },
        file));
    auto attributes = manager->attributesOfItemAtPath(file);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->at(NSFilePosixPermissions), Value(0640));
    // A double near 1.5e9 has steps of about 2.4e-7, so converting between epochs can shift the
    // last digits. The tolerance of 1e-5 absorbs that and still proves that the half second was
    // kept.
    EXPECT_NEAR(attributes->at(NSFileCreationDate).date()->timeIntervalSince1970(), 1500000000.5, 1e-5);
    EXPECT_NEAR(attributes->at(NSFileModificationDate).date()->timeIntervalSince1970(), 1600000000.25, 1e-5);

    NSError error;
    // Permissions given as text are refused with EINVAL; the string is not parsed as a number.
    EXPECT_FALSE(manager->setAttributes({ { NSFilePosixPermissions, "0644" } }, file, &error));
    EXPECT_EQ(error.code, EINVAL);
    EXPECT_FALSE(manager->setAttributes({ { NSFilePosixPermissions, 0644 } }, folder / "missing", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(manager->isDeletableFileAtPath(file));
    EXPECT_FALSE(manager->isDeletableFileAtPath(folder / "missing"));
}

TEST(NSFileManager, SearchPathsFollowThePlatformLocations)
{
    // The lookups below must run while this object is alive, because the expected paths are built
    // from its home folder.
    ScopedPlatformHome home;
    auto manager = NSFileManager::defaultManager();
    auto documents = manager->URLsForDirectory(NSSearchPathDirectory::Document, NSSearchPathDomainMask::User);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0], home.home() + "/Documents");
    auto caches = manager->URLsForDirectory(NSSearchPathDirectory::Caches, NSSearchPathDomainMask::User);
    ASSERT_EQ(caches.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means that the path
    // begins with the home folder. What lies between that and "/Library/Caches" is left open.
    EXPECT_EQ(caches[0].rfind(home.home(), 0), 0u);
    EXPECT_TRUE(caches[0].ends_with("/Library/Caches"));
    auto unexpanded
        = NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory::Document, NSSearchPathDomainMask::User, false);
    EXPECT_EQ(unexpanded, std::vector<std::string> { "~/Documents" });

    auto container = manager->containerURLForSecurityApplicationGroupIdentifier("group.com.example.app");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->rfind(home.home(), 0), 0u);
    // The container folder must already exist on disk when its path is handed out.
    EXPECT_TRUE(manager->fileExistsAtPath(*container));
    // An identifier with ".." in it could lead out of the folder that holds the containers, so no
    // path is returned.
    EXPECT_FALSE(manager->containerURLForSecurityApplicationGroupIdentifier("../escape"));
}

TEST(NSFileManager, DisplayNamesShowColonsAsSlashesAndHideHiddenExtensions)
{
    TemporaryDirectory dir;
    auto manager = NSFileManager::defaultManager();
    auto plain = dir.writeFile("report.txt", "x");
    auto colon = dir.writeFile("a:b.txt", "x");
    auto hidden = dir.writeFile("photo.jpg", "x");
    // The hidden extension is a mark on this one file, so report.txt, which lacks the mark, keeps
    // its extension below.
    ASSERT_TRUE(FinderMetadata::setExtensionHidden(hidden, true));

    EXPECT_EQ(manager->displayNameAtPath(plain), "report.txt");
    EXPECT_EQ(manager->displayNameAtPath(colon), "a/b.txt");
    EXPECT_EQ(manager->displayNameAtPath(hidden), "photo");
    // The name is taken from the path even when nothing exists there, and a trailing slash is
    // dropped first, as the next check shows.
    EXPECT_EQ(manager->displayNameAtPath(dir / "missing.txt"), "missing.txt");
    EXPECT_EQ(manager->displayNameAtPath((dir / "folder") + "/"), "folder");
    EXPECT_EQ(manager->displayNameAtPath("/"), "/");
    EXPECT_EQ(manager->displayNameAtPath(""), "");
}
