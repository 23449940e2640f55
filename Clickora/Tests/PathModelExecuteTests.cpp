/*
 * Drives PathModel::execute with scripted panel answers and a controlled clock. Option 0 moves the
 * selection, 1 copies it and 2 opens a common folder. A move or copy asks for the target, opens
 * it, asks for the source, and half a second later fills the pasteboard and posts the paste keys.
 * The tests follow this through the requested panels, the calls recorded by a fake open tool, the
 * log, and the key events a second connection sees. After execute and after each clock step they
 * call settle, so that pending work is done before they look.
 */
#include "CGEvent.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "LogCapture.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSPasteboard.h"
#include "PathModel.h"
#include "PlatformTestFixture.h"
#include "QZFileAccess.h"
#include "ScriptedPresenter.h"
#include "Session.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compared field by field, so an expected event has to match in type, key code and every flag bit.
struct Key {
    std::int64_t type;
    std::int64_t keyCode;
    std::uint64_t flags;
    friend bool operator==(const Key&, const Key&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Key.
// The flags come last because std::hex stays set on the stream and would turn later numbers
// hexadecimal.
void PrintTo(const Key& key, std::ostream* out)
{
    *out << "{type " << key.type << ", key " << key.keyCode << ", flags 0x" << std::hex << key.flags << "}";
}

class PathModelExecute : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        Presenter::setCurrent(presenter);
        MenuModelServices::shared().useFolderAccessGrants();
        // A stored grant lets execute skip the panel, so grants left from before would upset the
        // expected panel lists.
        QZFileAccess::shared()->cancelAllAccess();
        grantAccessibility(true);
        writeOpenTool();
        NSPasteboard::generalPasteboard()->clearContents();
        // A marker: tests that must stop before pasting check that this text is still there.
        NSPasteboard::generalPasteboard()->setString("untouched");

        // Another process watches every key event that enters the session.
        watcher = ModelTestEnvironment::session().connect(6100);
        watcher->setEventHandler([this](const std::string& event, const Dictionary& payload) {
            if (event != "tapEvent")
                return;
            auto& form = payload.at("event");
            // A value that does not convert becomes -1 as type or key code, which matches none of
            // the expected keys.
            keys.push_back({ form.find("type")->toInt64().value_or(-1), form.find("keyCode")->toInt64().value_or(-1),
                form.find("flags")->toUInt64().value_or(0) });
        });
        // A mask bit is 1 shifted by the event type: key down is 10 and key up 11, so the mask is
        // 1024 + 2048 = 3072.
        auto mask = CGEventMaskBit(kCGEventKeyDown) | CGEventMaskBit(kCGEventKeyUp);
        ASSERT_TRUE(watcher->request("tapCreate", { { "mask", Value(mask) }, { "listenOnly", Value(true) } }).ok());
    }
    void TearDown() override
    {
        // The handler writes into keys through this, so the connection goes before the rest is
        // taken down.
        watcher.reset();
        grantAccessibility(false);
        QZFileAccess::shared()->cancelAllAccess();
        MenuModelServices::shared().reset();
        Presenter::setCurrent(nullptr);
        PlatformTestFixture::TearDown();
    }

    // A failing ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    static void grantAccessibility(bool granted)
    {
        ASSERT_TRUE(
            Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(granted) } })
                .ok());
    }
    // An open tool that records its arguments, one per line, each call ending with "--".
    void writeOpenTool()
    {
        // Quoting "$@" keeps each argument whole. One call with a single folder thus adds two
        // lines, the path and "--", and later calls append to the same file.
        auto script = tools.writeFile("open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + (tools / "open.record")
                + "'; done\n"
                  "echo -- >> '"
                + (tools / "open.record") + "'\n");
        // The script can be started as a program only with its execute bit set.
        chmod(script.c_str(), 0755);
    }
    std::vector<std::string> openCalls()
    {
        // If the tool was never called the file is missing, the stream fails to open, and the
        // result is an empty list.
        std::ifstream stream(tools / "open.record");
        std::vector<std::string> lines;
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
    std::string folder(const std::string& relative)
    {
        std::filesystem::create_directories(files / relative);
        return files / relative;
    }
    static std::vector<std::string> pasteboardPaths()
    {
        std::vector<std::string> paths;
        for (auto& url : NSPasteboard::generalPasteboard()->readURLs())
            paths.push_back(url->path());
        return paths;
    }
    std::vector<std::string> requestedPanels()
    {
        std::vector<std::string> paths;
        // A panel without a folder is listed as "", so it still counts in the comparison.
        for (auto& panel : presenter->panels())
            paths.push_back(panel.directoryURL ? panel.directoryURL->path() : "");
        return paths;
    }
    // Drains the due work before the session ticks, so events posted by that work are there for
    // the tick. It must not move the time forward: the tests count on 0.4 s plus 0.1 s making
    // exactly the half second.
    void settle()
    {
        clock().runUntilIdle();
        ModelTestEnvironment::session().tick();
    }

    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    TemporaryDirectory tools;
    // Has to follow tools, whose path it reads: members are initialized in order of declaration.
    // Destruction runs in reverse, so the variable is given up before the folder disappears.
    ScopedEnvironment toolsDirectory { "PLATFORM_TOOLS_DIR", tools.path().c_str() };
    TemporaryDirectory files;
    std::shared_ptr<InProcessConnection> watcher;
    std::vector<Key> keys;
};

// Modifier bits as CGEvent flags carry them. A move is expected with both, 0x180000, and a copy
// with Command alone.
constexpr std::uint64_t kCommand = 0x100000;
constexpr std::uint64_t kOption = 0x80000;

TEST_F(PathModelExecute, MoveOfOneFileAsksForTheFileAndPostsCommandOptionVHalfASecondLater)
{
    // Spaces, a pipe, a variable and quotes: a shell would split or expand this name if it were
    // passed on unquoted.
    auto target = folder("Target (new) | $HOME 'quoted'");
    auto source = files.writeFile("Inbox/report.pdf", "r");
    // Panel answers are used up in the order they are queued: the target first, then the source.
    presenter->choosePaths({ target });
    presenter->choosePaths({ source });
    LogCapture log;
    PathModel(target, "").execute({ source }, 0);
    settle();

    EXPECT_THAT(requestedPanels(), ElementsAre(target, source)) << "the folder, then the one file";
    EXPECT_THAT(openCalls(), ElementsAre(target, "--")) << "the folder reaches open as one argument, unexpanded";
    EXPECT_TRUE(log.contains("移动文件到: [\"" + source + "\"] -> " + target));
    // 0.4 s is still too early, so neither the keys nor the pasteboard may have changed; the
    // further 0.1 s completes the half second.
    clock().advance(0.4);
    settle();
    EXPECT_THAT(keys, IsEmpty());
    EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(), "untouched");
    clock().advance(0.1);
    settle();
    EXPECT_THAT(pasteboardPaths(), ElementsAre(source));
    // Key code 9 is V. Finder moves the files on the pasteboard when Option is held with Command
    // and copies them otherwise.
    EXPECT_THAT(keys,
        ElementsAre(Key { kCGEventKeyDown, 9, kCommand | kOption }, Key { kCGEventKeyUp, 9, kCommand | kOption }));
}

TEST_F(PathModelExecute, CopyOfSeveralFilesAsksForTheirFolderAndPostsCommandV)
{
    auto target = folder("Target");
    auto a = files.writeFile("Inbox/a.txt", "a");
    auto b = files.writeFile("Inbox/b.txt", "b");
    auto c = files.writeFile("Inbox/c.txt", "c");
    presenter->choosePaths({ target });
    // One panel for the common folder covers all three files, so just two answers are queued.
    presenter->choosePaths({ files / "Inbox" });
    LogCapture log;
    PathModel(target, "").execute({ a, b, c }, 1);
    settle();
    EXPECT_THAT(requestedPanels(), ElementsAre(target, files / "Inbox"));
    EXPECT_TRUE(log.contains("复制文件到: [\"" + a + "\", \"" + b + "\", \"" + c + "\"] -> " + target));
    clock().advance(0.5);
    settle();
    EXPECT_THAT(pasteboardPaths(), ElementsAre(a, b, c));
    EXPECT_THAT(keys, ElementsAre(Key { kCGEventKeyDown, 9, kCommand }, Key { kCGEventKeyUp, 9, kCommand }));
}

TEST_F(PathModelExecute, StopsWithoutAccessibilityARefusedGrantOrAnEmptySelection)
{
    auto target = folder("Target");
    auto source = files.writeFile("Inbox/a.txt", "a");

    // Without accessibility nothing is asked, opened or written.
    grantAccessibility(false);
    // The missing permission brings up an alert; Cancel ends the run before the first panel.
    presenter->answerAlertWithButton("Cancel");
    PathModel(target, "").execute({ source }, 0);
    settle();
    EXPECT_THAT(requestedPanels(), IsEmpty());
    grantAccessibility(true);

    // The destination refused.
    presenter->cancelPanel();
    PathModel(target, "").execute({ source }, 0);
    settle();
    EXPECT_THAT(openCalls(), IsEmpty());

    // The source refused: the folder is open, nothing more.
    presenter->choosePaths({ target });
    presenter->cancelPanel();
    PathModel(target, "").execute({ source }, 1);
    settle();
    EXPECT_THAT(openCalls(), ElementsAre(target, "--"));

    // An empty selection: the folder opens (its grant is stored now) and nothing follows.
    PathModel(target, "").execute({}, 1);
    settle();
    EXPECT_THAT(openCalls(), ElementsAre(target, "--", target, "--"));

    // One second is longer than the half-second delay, so a paste left pending by any of the four
    // runs would have shown itself by now.
    clock().advance(1);
    settle();
    EXPECT_THAT(keys, IsEmpty());
    EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(), "untouched");
}

TEST_F(PathModelExecute, OpeningACommonFolder)
{
    folder("Music");
    // Makes "~" resolve to the temporary folder, so "~/Music" is the folder created above.
    ScopedEnvironment home("HOME", files.path().c_str());
    grantAccessibility(false);
    presenter->choosePaths({ files / "Music" });
    LogCapture log;
    // Option 2 takes no notice of the selection: "/ignored" turns up in neither the panels nor the
    // open calls.
    PathModel("~/Music", "").execute({ "/ignored" }, 2);
    settle();
    EXPECT_TRUE(log.contains("打开常用目录: ~/Music"));
    EXPECT_THAT(requestedPanels(), ElementsAre(files / "Music"));
    EXPECT_THAT(openCalls(), ElementsAre(files / "Music", "--")) << "opening needs no accessibility";

    presenter->cancelPanel();
    // Without this the grant from the first run would still hold, no panel would appear, and the
    // folder would open again.
    QZFileAccess::shared()->cancelAllAccess();
    PathModel("~/Music", "").execute({}, 2);
    settle();
    // Two lines are one call, the path and "--", so the count is unchanged from the first run.
    EXPECT_EQ(openCalls().size(), 2u) << "a refused grant opens nothing";
    clock().advance(1);
    settle();
    EXPECT_THAT(keys, IsEmpty());
}

} // namespace
