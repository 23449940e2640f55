/*
 * Tests the platform wrappers that talk to the session: distributed notifications, pasteboards,
 * application launching and URL routing, event taps, window lists and volume events. The fixture
 * supplies a session, a controllable clock and peers, which are further connections that stand for
 * other processes with a given process id. A typical test makes a request on one side, runs the
 * clock until idle so that queued deliveries happen, and then checks what the other side saw.
 * Permissions are session state, so tests that depend on one grant it first.
 */
#include "Accessibility.h"
#include "CFMachPort.h"
#include "CFNotificationCenter.h"
#include "CGWindowList.h"
#include "NSApplication.h"
#include "NSDistributedNotificationCenter.h"
#include "NSPasteboard.h"
#include "NSRunningApplication.h"
#include "NSWorkspace.h"
#include "PropertyList.h"
#include "Session.h"
#include "SessionTestFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class SessionWrappers : public SessionTestFixture {
protected:
    void TearDown() override
    {
        // The workspace is shared between tests, and the handlers set here capture local variables
        // of a test. Clearing the handler stops a later URL from reaching variables that no longer
        // exist.
        NSWorkspace::sharedWorkspace()->setOpenURLsHandler(nullptr);
        SessionTestFixture::TearDown();
    }

    // Applications/<name>.app with an identifier and URL schemes, in the platform's applications folder.
    std::string writeApplication(const std::string& name, const std::string& identifier,
        const std::vector<std::string>& schemes = {}, const std::string& version = "1.0")
    {
        // The name doubles as the executable's name, so the path launched for Tool ends in
        // Contents/MacOS/Tool. No executable file is written; the folder and the property list are
        // enough for these tests.
        Dictionary info { { "CFBundleIdentifier", Value(identifier) }, { "CFBundleName", Value(name) },
            { "CFBundleExecutable", Value(name) }, { "CFBundleShortVersionString", Value(version) } };
        // Without schemes the key is left out entirely, so the bundle claims no URLs.
        if (!schemes.empty())
            info["CFBundleURLTypes"] = Value(
                Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array(schemes.begin(), schemes.end())) } }) });
        // The variable must be set before this runs, because a std::string cannot be built from
        // the null that getenv returns for a missing variable.
        auto bundle = std::string(std::getenv("PLATFORM_APPLICATIONS_DIRS")) + "/" + name + ".app";
        std::filesystem::create_directories(bundle + "/Contents/MacOS");
        auto bytes = *PropertyList::encode(Value(info), PropertyList::Format::XML);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the property list is complete on disk when the path is returned.
        std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bundle;
    }
};

TEST_F(SessionWrappers, DistributedNotificationsCrossConnectionsBothWays)
{
    auto other = peer(4242);
    std::vector<Dictionary> received;
    // The handler also receives other kinds of event, so it filters by name to keep the count
    // exact.
    other->setEventHandler([&](const std::string& event, const Dictionary& payload) {
        if (event == "notification")
            received.push_back(payload);
    });
    // The peer must subscribe to the name before anything is posted under it, or the session has
    // no reason to forward it.
    other->request("subscribe", { { "name", Value("FromHere") } });

    auto center = NSDistributedNotificationCenter::defaultCenter();
    // The optional keeps a notification without user info apart from one with an empty dictionary.
    std::vector<std::optional<Dictionary>> seen;
    auto token = center->addObserverForName("FromThere", nullptr, nullptr,
        [&](const std::shared_ptr<NSNotification>& notification) { seen.push_back(notification->userInfo()); });

    // The peer posts twice, with and without user info. Both wait in the queue until the clock
    // runs, so seen is still empty right after the requests.
    other->request("postNotification",
        { { "name", Value("FromThere") }, { "userInfo", Value(Dictionary { { "k", Value("v") } }) } });
    other->request("postNotification", { { "name", Value("FromThere") } });
    EXPECT_TRUE(seen.empty()) << "delivery waits for the main queue";
    clock().runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->at("k").toString(), "v");
    EXPECT_FALSE(seen[1].has_value()) << "no user info stays none, not an empty dictionary";

    // In the other direction the peer has its event as soon as the post returns; the clock is not
    // run in between.
    EXPECT_TRUE(center->postNotificationName("FromHere", std::nullopt, true));
    EXPECT_EQ(received.size(), 1u);

    // The observer is identified by the token that adding it returned, so the token has to be kept
    // until here.
    center->removeObserver(token.get());
    other->request("postNotification", { { "name", Value("FromThere") } });
    clock().runUntilIdle();
    EXPECT_EQ(seen.size(), 2u) << "the last removal unsubscribes";
}

// The observer pointer must be a vector of strings, as the test passes it; the cast cannot check
// that. A null userInfo means the notification carried none and leaves off the "+info" suffix.
void countCallback(
    CFNotificationCenterRef, void* observer, const CFNotificationName& name, const void*, const Dictionary* userInfo)
{
    auto* log = static_cast<std::vector<std::string>*>(observer);
    log->push_back(name + (userInfo ? "+info" : ""));
}

TEST_F(SessionWrappers, CFCentreDeliversToItsCallbackUntilRemoved)
{
    std::vector<std::string> log;
    auto center = CFNotificationCenterGetDistributedCenter();
    // The address of log serves twice: it is handed to the callback as its observer, and it is the
    // key by which the observer is removed later.
    CFNotificationCenterAddObserver(
        center, &log, countCallback, "Ping", nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    Dictionary info { { "a", Value(1) } };
    CFNotificationCenterPostNotification(center, "Ping", nullptr, &info, true);
    CFNotificationCenterPostNotification(center, "Ping", nullptr, nullptr, true);
    clock().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string> { "Ping+info", "Ping" }));
    // Removal goes by the observer pointer alone, without a name, and the log staying at 2 entries
    // shows that the third post no longer arrives.
    CFNotificationCenterRemoveEveryObserver(center, &log);
    CFNotificationCenterPostNotification(center, "Ping", nullptr, nullptr, true);
    clock().runUntilIdle();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SessionWrappers, PasteboardsAreSharedAndTyped)
{
    auto general = NSPasteboard::generalPasteboard();
    // Clearing starts from an empty pasteboard and returns a change count, kept as the lower bound
    // for the check below.
    auto before = general->clearContents();
    EXPECT_TRUE(general->setString("hello"));
    // A second type is added without clearing, so the string and the image data are two forms of
    // one item.
    EXPECT_TRUE(general->setData(Data { 1, 2 }, NSPasteboardTypePNG));
    EXPECT_EQ(general->pasteboardItems().size(), 1u) << "types go onto the first item";
    EXPECT_EQ(general->stringForType(), "hello");
    EXPECT_EQ(general->dataForType(NSPasteboardTypePNG), (Data { 1, 2 }));
    // A type that was not written reads back as no value, not as an empty string.
    EXPECT_EQ(general->stringForType(NSPasteboardTypeURL), std::nullopt);
    EXPECT_GT(general->changeCount(), before - 1);

    // Another process sees it; its write is seen here.
    auto other = peer(4243);
    // The peer reads through its own connection, which shows that the contents live in the session
    // and not in this process's NSPasteboard object.
    auto read = other->request("pasteboardRead", {});
    EXPECT_EQ(read.value.find("items")->array()->front().find(NSPasteboardTypeString)->toString(), "hello");

    // A named pasteboard is separate from the general one and is cleared on its own.
    auto drag = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
    drag->clearContents();
    // The space in the file name checks that a path survives the trip through a URL: it comes back
    // as a space, not as an escape.
    EXPECT_TRUE(drag->writeObjects({ NSURL::fileURLWithPath("/tmp/a b.png"), NSURL::URLWithString("https://x.org/") }));
    auto urls = drag->readURLs();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]->path(), "/tmp/a b.png");
    EXPECT_EQ(urls[1]->absoluteString(), "https://x.org/");
    // The file URL and the web URL are stored under different types, listed in the order they were
    // written.
    EXPECT_EQ(drag->types(), (std::vector<NSPasteboardType> { NSPasteboardTypeFileURL, NSPasteboardTypeURL }));
}

TEST_F(SessionWrappers, URLsForThisApplicationReachTheHandlerAlsoWhenTheyCameEarly)
{
    // The bundle on disk is what links the scheme to the identifier. Registering this process
    // under the same identifier then makes it the running instance, so the URLs come here.
    writeApplication("Me", "com.example.me", { "me" });
    ASSERT_TRUE(Session::registerRunningApplication("com.example.me", "Me", ""));
    auto workspace = NSWorkspace::sharedWorkspace();
    std::vector<std::string> opened;
    EXPECT_TRUE(workspace->openURL(*NSURL::URLWithString("me://first")));
    // The URL is delivered while no handler is set. It is kept, and setting the handler hands it
    // over at once, before the clock runs again.
    clock().runUntilIdle();
    workspace->setOpenURLsHandler([&](const std::vector<std::shared_ptr<NSURL>>& urls) {
        for (auto& url : urls)
            opened.push_back(url->absoluteString());
    });
    EXPECT_EQ(opened, (std::vector<std::string> { "me://first" }));
    // The scheme is matched without regard to case, so ME finds the bundle that declares me.
    EXPECT_TRUE(workspace->openURL(*NSURL::URLWithString("ME://second")));
    clock().runUntilIdle();
    EXPECT_EQ(opened.size(), 2u);
    // Opening fails at once when no application claims the scheme, and so does opening a file that
    // does not exist.
    EXPECT_FALSE(workspace->openURL(*NSURL::URLWithString("nobody://x")));
    EXPECT_FALSE(workspace->openFile(home().path("missing.txt")));
}

TEST_F(SessionWrappers, LaunchesByNameIdentifierAndBundleAndListsRunningApplications)
{
    auto bundle = writeApplication("Tool", "com.example.tool", { "tool" });
    auto workspace = NSWorkspace::sharedWorkspace();
    // The lookup reads the bundle written above; an unknown identifier gives null instead of a
    // URL.
    EXPECT_EQ(workspace->URLForApplicationWithBundleIdentifier("com.example.tool")->path(), bundle);
    EXPECT_EQ(workspace->URLForApplicationWithBundleIdentifier("com.example.none"), nullptr);

    EXPECT_TRUE(workspace->launchApplication("Tool"));
    EXPECT_FALSE(workspace->launchApplication("Nothing"));
    NSError error;
    auto file = home().path("doc.txt");
    std::ofstream(file) << "x";
    bool done = false;
    // Names the application by its bundle URL, so no scheme or file type is needed to choose it.
    workspace->openURLs({ NSURL::fileURLWithPath(file) }, *NSURL::fileURLWithPath(bundle, true),
        { .createsNewApplicationInstance = true },
        [&](std::shared_ptr<NSRunningApplication> application, std::optional<NSError> failure) {
            done = true;
            EXPECT_TRUE(application);
            EXPECT_FALSE(failure);
        });
    EXPECT_FALSE(done) << "the completion runs on the main queue";
    clock().runUntilIdle();
    EXPECT_TRUE(done);
    // Entry 0 is the launch by name and entry 1 the one with the file; the failed launch of
    // Nothing left no entry.
    auto& launches = session().launchRequests();
    ASSERT_EQ(launches.size(), 2u) << "a new instance was asked for";
    EXPECT_EQ(launches[1].urls, (std::vector<std::string> { NSURL::fileURLWithPath(file)->absoluteString() }));
    EXPECT_EQ(launches[0].executablePath, bundle + "/Contents/MacOS/Tool");

    // A running instance gets the files instead of a launch.
    auto running = peer(100000);
    // The peer registers under the tool's identifier and so becomes its running instance. The
    // launch below still succeeds, but the number of launch requests stays at 2.
    running->request(
        "registerRunning", { { "bundleIdentifier", Value("com.example.tool") }, { "name", Value("Tool") } });
    EXPECT_TRUE(workspace->launchAppWithBundleIdentifier("com.example.tool"));
    EXPECT_EQ(session().launchRequests().size(), 2u);
    auto apps = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.example.tool");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]->localizedName(), "Tool");
    EXPECT_TRUE(apps[0]->activate());
}

// Swallows key down by returning null and lets other events through with the command flag added.
// Each call is recorded first, including the notice that the tap was disabled.
CGEventRef swallowKeyDownRaiseFlags(CGEventTapProxy, CGEventType type, CGEventRef event, void* userInfo)
{
    static_cast<std::vector<CGEventType>*>(userInfo)->push_back(type);
    if (type == kCGEventKeyDown)
        return nullptr;
    // The flag is combined with those already set, so existing modifiers are kept.
    CGEventSetFlags(event, CGEventGetFlags(event) | kCGEventFlagMaskCommand);
    return event;
}

TEST_F(SessionWrappers, EventTapsNeedTrustMaySwallowAndAreDisabledWhenSilent)
{
    EXPECT_FALSE(AXIsProcessTrusted());
    std::vector<CGEventType> seen;
    // The mask holds one bit per event type, so the tap asks for key down and key up and nothing
    // else.
    auto mask = CGEventMaskBit(kCGEventKeyDown) | CGEventMaskBit(kCGEventKeyUp);
    // Without the accessibility permission no tap is created. The same call succeeds once the
    // permission has been granted below.
    EXPECT_EQ(CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault, mask,
                  swallowKeyDownRaiseFlags, &seen),
        nullptr);
    session().state().handle(1, "setPermission", { { "kind", Value("accessibility") }, { "granted", Value(true) } });
    ASSERT_TRUE(AXIsProcessTrusted());

    auto tap = CGEventTapCreate(
        kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault, mask, swallowKeyDownRaiseFlags, &seen);
    ASSERT_TRUE(tap);
    // The callback runs from this source, so the tap can answer just as long as the source is on a
    // run loop that is being run.
    CFRunLoopAddSource(CFRunLoopGetMain(), CFMachPortCreateRunLoopSource(nullptr, tap, 0), kCFRunLoopCommonModes);

    // The frontmost application receives what passes the tap.
    auto front = peer(5000);
    std::vector<Dictionary> delivered;
    // The event itself sits inside the payload as a dictionary, from which a CGEvent can be
    // rebuilt further down.
    front->setEventHandler([&](const std::string& event, const Dictionary& payload) {
        if (event == "event")
            delivered.push_back(*payload.at("event").dictionary());
    });
    // The peer registers as running first and is then activated, which makes it the frontmost
    // application and so the receiver of posted keys.
    front->request("registerRunning", { { "bundleIdentifier", Value("com.example.front") } });
    front->request("activate", {});

    auto down = CGEventCreateKeyboardEvent(nullptr, 31, true);
    auto up = CGEventCreateKeyboardEvent(nullptr, 31, false);
    // Both events go through the tap in order: it sees two, but the application receives one,
    // since key down ends in the callback.
    CGEventPost(kCGSessionEventTap, down);
    CGEventPost(kCGSessionEventTap, up);
    clock().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<CGEventType> { kCGEventKeyDown, kCGEventKeyUp }));
    ASSERT_EQ(delivered.size(), 1u) << "key down was swallowed";
    CGEvent upDelivered(delivered[0]);
    EXPECT_EQ(upDelivered.type, kCGEventKeyUp);
    EXPECT_EQ(upDelivered.keyCode, 31);
    // The event was posted without setting any flags, so the command flag can only have come from
    // the callback, which shows that its changes reach the application.
    EXPECT_EQ(upDelivered.flags, kCGEventFlagMaskCommand);

    // A tap whose source runs nowhere does not answer: the session disables it after its timeout.
    CFRunLoopRemoveSource(CFRunLoopGetMain(), tap->runLoopSource(), kCFRunLoopCommonModes);
    // The session now waits for an answer that cannot come. Advancing the clock by 1.5 seconds
    // passes the timeout, after which the held event is delivered and the count rises from 1 to 2.
    CGEventPost(kCGSessionEventTap, up);
    clock().runUntilIdle();
    advance(1.5);
    EXPECT_TRUE(delivered.size() == 2u) << "the event went on once the tap was disabled";
    // Putting the source back lets the waiting messages in. With the two earlier events, the
    // unanswered key up and the disabled notice, seen holds at least 4 entries and the notice
    // comes last.
    CFRunLoopAddSource(CFRunLoopGetMain(), tap->runLoopSource(), kCFRunLoopCommonModes);
    clock().runUntilIdle();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.back(), kCGEventTapDisabledByTimeout);
    EXPECT_FALSE(CGEventTapIsEnabled(tap));
    // A tap disabled by timeout stays off until it is enabled again explicitly.
    CGEventTapEnable(tap, true);
    EXPECT_TRUE(CGEventTapIsEnabled(tap));
}

TEST_F(SessionWrappers, WindowListFiltersAroundAWindow)
{
    // The permission is needed because the names helper dereferences each window's name, which is
    // absent for windows of other processes without it.
    Session::request("setPermission", { { "kind", Value("screenRecording") }, { "granted", Value(true) } });
    auto other = peer(6000);
    // Windows are created from back to front: a new one goes on top, and the list starts with the
    // topmost.
    auto back = other->request("windowCreate", { { "name", Value("back") } }).value.toInt64().value();
    auto middle = other->request("windowCreate", { { "name", Value("middle") } }).value.toInt64().value();
    other->request("windowCreate", { { "name", Value("front") } });
    auto names = [](const Array& windows) {
        std::vector<std::string> result;
        for (auto& window : windows)
            result.push_back(*window.find(kCGWindowName)->string());
        return result;
    };
    EXPECT_EQ(names(CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID)),
        (std::vector<std::string> { "front", "middle", "back" }));
    // Above means strictly above, so the reference window itself is left out of the result.
    EXPECT_EQ(names(CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenAboveWindow, middle)),
        (std::vector<std::string> { "front" }));
    // Adding the including option brings the reference window in, ahead of those below it.
    EXPECT_EQ(names(CGWindowListCopyWindowInfo(
                  kCGWindowListOptionOnScreenBelowWindow | kCGWindowListOptionIncludingWindow, middle)),
        (std::vector<std::string> { "middle", "back" }));
    // The owner's process id is the number the peer was created with.
    EXPECT_EQ(CGWindowListCopyWindowInfo(kCGWindowListOptionAll, 0).front().find(kCGWindowOwnerPID)->toInt64(), 6000);
    (void)back;
}

TEST_F(SessionWrappers, WindowNamesOfOtherProcessesNeedScreenRecording)
{
    auto other = peer(6000);
    other->request("windowCreate", { { "name", Value("theirs") } });
    auto mine = Session::request("windowCreate", { { "name", Value("mine") } });
    ASSERT_TRUE(mine.ok());
    // A window without the name key is shown as "(none)", so the test can tell a withheld name
    // from an empty one.
    auto names = [] {
        std::vector<std::string> result;
        for (auto& window : CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID)) {
            auto* name = window.find(kCGWindowName);
            result.push_back(name ? *name->string() : "(none)");
        }
        return result;
    };
    // The own window keeps its name without the permission; the other window is still listed, but
    // with its name left out. The own window comes first because it was created last.
    EXPECT_EQ(names(), (std::vector<std::string> { "mine", "(none)" }));
    Session::request("setPermission", { { "kind", Value("screenRecording") }, { "granted", Value(true) } });
    EXPECT_EQ(names(), (std::vector<std::string> { "mine", "theirs" }));
}

TEST_F(SessionWrappers, VolumeEventsBecomeWorkspaceNotifications)
{
    std::vector<std::string> seen;
    auto center = NSWorkspace::sharedWorkspace()->notificationCenter();
    // The tokens are kept in variables so that both observers stay registered while the events are
    // delivered.
    auto mounted = center->addObserverForName(
        NSWorkspaceDidMountNotification, nullptr, nullptr, [&](const std::shared_ptr<NSNotification>& n) {
            seen.push_back("mount " + *n->userInfo()->at(NSDevicePathKey).string());
        });
    auto unmounted = center->addObserverForName(
        NSWorkspaceDidUnmountNotification, nullptr, nullptr, [&](const std::shared_ptr<NSNotification>& n) {
            seen.push_back("unmount " + *n->userInfo()->at(NSDevicePathKey).string());
        });
    // The two requests are made before the clock runs, so the check also covers that mount and
    // unmount arrive in the order they happened.
    Session::request("mountVolume", { { "path", Value("/Volumes/Disk") } });
    Session::request("unmountVolume", { { "path", Value("/Volumes/Disk") } });
    clock().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string> { "mount /Volumes/Disk", "unmount /Volumes/Disk" }));
}

} // namespace

TEST_F(SessionWrappers, LaunchedApplicationHandsRoutedURLsToItsDelegate)
{
    struct Delegate : NSApplicationDelegate {
        std::vector<std::string> opened;
        void applicationOpenURLs(NSApplication&, const std::vector<std::shared_ptr<NSURL>>& urls) override
        {
            for (auto& url : urls)
                opened.push_back(url->absoluteString());
        }
    };
    writeApplication("Me", "com.example.me", { "me" });
    ASSERT_TRUE(Session::registerRunningApplication("com.example.me", "Me", ""));
    // No application object has finished launching at this point, so the URL has to be held until
    // there is a delegate to take it.
    EXPECT_TRUE(NSWorkspace::sharedWorkspace()->openURL(*NSURL::URLWithString("me://before-launch")));
    clock().runUntilIdle();

    // Starts with a fresh application object, so that the launch below is not affected by one an
    // earlier test used.
    NSApplication::resetSharedApplicationForTesting();
    auto delegate = std::make_shared<Delegate>();
    NSApp()->setDelegate(delegate);
    // The delegate must be set before this call, since the held URL has reached it by the time
    // launching is finished.
    NSApp()->finishLaunching();
    EXPECT_EQ(delegate->opened, (std::vector<std::string> { "me://before-launch" }));
    // After launch, URLs follow the usual path: they are queued and reach the delegate once the
    // clock runs.
    EXPECT_TRUE(NSWorkspace::sharedWorkspace()->openURL(*NSURL::URLWithString("me://after")));
    clock().runUntilIdle();
    EXPECT_EQ(delegate->opened.back(), "me://after");
    // Drops the application object again so that later tests do not inherit it along with this
    // delegate.
    NSApplication::resetSharedApplicationForTesting();
}
