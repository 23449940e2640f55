// The session's behaviour, run once in-process and once against a real daemon.
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs one set of session tests through two backends, an in-process session and a daemon. Each
// test takes its clients from the fixture, sends operations by name with a dictionary of arguments
// and checks the reply's value or error string. What the session sends unasked lands in the
// client's own event log, where the test waits for it. The logs only grow within a test, so a
// later check counts the earlier events too. The registry tests write bundles into the backend's
// home folder before they look anything up.
constexpr std::int64_t kKeyDown = 10;
// An event type doubles as a bit number in a tap's mask: the tap test asks for 1 << 10 = 1024, so
// a left mouse down, whose bit is 1 << 1 = 2, falls outside it.
constexpr std::int64_t kLeftMouseDown = 1;

// Carries no flags; keyDown further down adds them for the hot key test.
Dictionary keyEvent(std::int64_t keyCode) { return { { "type", Value(kKeyDown) }, { "keyCode", Value(keyCode) } }; }

// The same four keys serve as the argument of windowCreate and as the expected kCGWindowBounds, so
// a window's bounds can be compared whole.
Dictionary bounds(double x, double y, double width, double height)
{
    return { { "X", Value(x) }, { "Y", Value(y) }, { "Width", Value(width) }, { "Height", Value(height) } };
}

// A connection with its own event log.
struct Client {
    // Shared, because the tap test keeps a weak pointer to it inside an event handler, and the hot
    // key test drops it with reset() to leave the session.
    std::shared_ptr<SessionConnection> connection;
    // A copy of Client shares this log, and a handler that replaces the first one can capture it
    // and go on recording.
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

    // Lets a test write client("op", { ... }). The connection is dereferenced without a check, so
    // it must not be null.
    SessionResult operator()(const std::string& op, const Dictionary& arguments = {})
    {
        return connection->request(op, arguments);
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with a backend of its own.
template <typename Backend> class SessionBehaviour : public testing::Test {
protected:
    // Installs the log's handler before the client is handed out, so events caused by the test's
    // later requests find it in place. A failed connection is reported with EXPECT, because ASSERT
    // can only be used in functions that return void.
    Client client()
    {
        // Only the connection is given; the log comes from its default initialiser, a new one for
        // each client.
        Client result { m_backend.connect() };
        EXPECT_TRUE(result.connection);
        // EXPECT does not leave the function, so a null connection gets this far and must not be
        // dereferenced.
        if (result.connection)
            result.connection->setEventHandler(result.log->handler());
        return result;
    }

    // Outlives the clients, which are locals of the test body and go before the fixture does.
    Backend m_backend;
};

using Backends = testing::Types<InProcessBackend, DaemonBackend>;
// GoogleTest asks this class for the suffix of each suite, which gives SessionBehaviour/InProcess
// and SessionBehaviour/Daemon in place of /0 and /1.
class BackendNames {
public:
    template <typename T> static std::string GetName(int) { return T::isInProcess ? "InProcess" : "Daemon"; }
};
TYPED_TEST_SUITE(SessionBehaviour, Backends, BackendNames);

TYPED_TEST(SessionBehaviour, DistributedNotificationsReachEverySubscriber)
{
    // The fixture is a base that depends on the type parameter, so its members are found only
    // through this->.
    auto first = this->client();
    auto second = this->client();
    auto poster = this->client();
    ASSERT_TRUE(first("subscribe", { { "name", Value("Scope") } }).ok());
    ASSERT_TRUE(second("subscribe", { { "name", Value("Scope") } }).ok());
    // Kept for the second half: Marker gives this client something to wait for after a
    // notification that must not arrive.
    ASSERT_TRUE(second("subscribe", { { "name", Value("Marker") } }).ok());

    Dictionary userInfo { { "key", Value("value") } };
    ASSERT_TRUE(poster("postNotification", { { "name", Value("Scope") }, { "userInfo", Value(userInfo) } }).ok());
    auto received = first.log->waitFor("notification");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload.at("name"), Value("Scope"));
    EXPECT_EQ(received[0].payload.at("userInfo"), Value(userInfo));
    EXPECT_EQ(second.log->waitFor("notification").size(), 1u);

    // Without user info the payload carries none; an unsubscribed connection gets nothing more.
    ASSERT_TRUE(second("unsubscribe", { { "name", Value("Scope") } }).ok());
    ASSERT_TRUE(poster("postNotification", { { "name", Value("Scope") } }).ok());
    // Posted after Scope to prove an absence without a fixed delay. Were the second client still
    // subscribed to Scope, its log would read Scope, Scope, Marker, and index 1 would not be the
    // Marker.
    ASSERT_TRUE(poster("postNotification", { { "name", Value("Marker") } }).ok());
    auto afterwards = second.log->waitFor("notification", 2);
    ASSERT_EQ(afterwards.size(), 2u);
    EXPECT_EQ(afterwards[1].payload.at("name"), Value("Marker"));
    auto again = first.log->waitFor("notification", 2);
    ASSERT_EQ(again.size(), 2u);
    // A userInfo that was not posted is left out of the payload, rather than sent as an empty
    // dictionary.
    EXPECT_FALSE(again[1].payload.count("userInfo"));

    EXPECT_EQ(poster("postNotification", {}).error, "missingName");
}

TYPED_TEST(SessionBehaviour, PasteboardsShareItemsAndCountChanges)
{
    auto writer = this->client();
    auto reader = this->client();
    const Value general("Apple CFPasteboard general");

    // The reply's value is the new change count. The read below must report the same count
    // although a write came in between: if this clear gives 5, the read says 5 and the next clear
    // 6. Only clearing counts as a change here.
    auto count = writer("pasteboardClear", { { "name", general } });
    ASSERT_TRUE(count.ok());
    // Two items, the first in two representations, so that the comparison covers the order of the
    // items as well as the types within one.
    Array items { Value(Dictionary {
                      { "public.utf8-plain-text", Value("one") }, { "public.html", Value("<b>one</b>") } }),
        Value(Dictionary { { "public.file-url", Value("file:///tmp/a") } }) };
    ASSERT_TRUE(writer("pasteboardWrite", { { "name", general }, { "items", Value(items) } }).ok());

    auto read = reader("pasteboardRead", { { "name", general } });
    ASSERT_TRUE(read.ok());
    // find gives a pointer, so the ASSERT above has to end the test before a failed read is
    // dereferenced here.
    EXPECT_EQ(*read.value.find("items"), Value(items));
    EXPECT_EQ(*read.value.find("changeCount"), count.value);
    // Cleared by the other client: the count belongs to the pasteboard, not to a connection.
    EXPECT_EQ(reader("pasteboardClear", { { "name", general } }).value.toInt64(), *count.value.toInt64() + 1);
    // After a clear the reply still has an items array, an empty one.
    EXPECT_TRUE(reader("pasteboardRead", { { "name", general } }).value.find("items")->array()->empty());

    // Named pasteboards are separate; unique names are all different; the drag pasteboard always exists.
    ASSERT_TRUE(writer("pasteboardCreate", { { "name", Value("Snapbay") } }).ok());
    writer("pasteboardWrite", { { "name", Value("Snapbay") }, { "items", Value(items) } });
    EXPECT_EQ(*reader("pasteboardRead", { { "name", Value("Snapbay") } }).value.find("items"), Value(items));
    // With no name given, the session makes one up and returns it as the value.
    auto unique1 = writer("pasteboardCreate").value;
    auto unique2 = writer("pasteboardCreate").value;
    EXPECT_NE(unique1, unique2);
    EXPECT_TRUE(reader("pasteboardRead", { { "name", Value("Apple CFPasteboard drag") } }).ok());

    // An item must be a dictionary from type to content, so the number 1 is refused. The missing
    // name is not what the error is about.
    EXPECT_EQ(writer("pasteboardWrite", { { "items", Value(Array { Value(1) }) } }).error, "malformedItem");
}

TYPED_TEST(SessionBehaviour, RegistryReadsBundlesInTheApplicationsFolders)
{
    auto& home = this->m_backend.home();
    writeBundle(home, { "Tool", "com.example.tool", { "ToolScheme", "tool-two" }, "Tool", "2.1" });
    // The executable's name climbs out of Contents/MacOS. The bundle stays in the registry, but
    // its executablePath must come back empty.
    writeBundle(home, { "Escape", "com.example.escape", {}, "../../../bin/sh" });
    // An empty identifier counts as none, so the scheme it declares does not get this bundle
    // listed.
    writeBundle(home, { "Nameless", "", { "nameless" }, "Nameless" });
    std::filesystem::create_directories(home.path("Applications/Broken.app/Contents"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first lookup.
    std::ofstream(home.path("Applications/Broken.app/Contents/Info.plist")) << "not a plist";

    auto session = this->client();
    auto all = session("applications");
    ASSERT_TRUE(all.ok());
    // Four bundles are on disk and two are listed, Tool and Escape.
    ASSERT_EQ(all.value.array()->size(), 2u) << "bundles without an identifier or readable Info.plist are skipped";

    // Declared as ToolScheme and asked for in lower case: schemes match whatever their case, while
    // urlSchemes below keeps the bundle's spelling.
    auto tool = session("application", { { "scheme", Value("toolscheme") } });
    ASSERT_TRUE(tool.ok());
    EXPECT_EQ(*tool.value.find("bundleIdentifier"), Value("com.example.tool"));
    EXPECT_EQ(*tool.value.find("name"), Value("Tool"));
    EXPECT_EQ(*tool.value.find("version"), Value("2.1"));
    EXPECT_EQ(*tool.value.find("executablePath"), Value(home.path("Applications/Tool.app/Contents/MacOS/Tool")));
    EXPECT_EQ(*tool.value.find("urlSchemes"), Value(Array { Value("ToolScheme"), Value("tool-two") }));

    auto escape = session("application", { { "bundleIdentifier", Value("com.example.escape") } });
    EXPECT_EQ(*escape.value.find("executablePath"), Value("")) << "an executable outside Contents/MacOS is refused";
    EXPECT_EQ(session("application", { { "bundleIdentifier", Value("com.example.none") } }).error, "noSuchApplication");

    // Asked for as none, tool, escape and answered as escape, tool: an unknown identifier is
    // passed over without an error, and the order of the request does not matter.
    auto several = session("applications",
        { { "bundleIdentifiers",
            Value(Array { Value("com.example.none"), Value("com.example.tool"), Value("com.example.escape") }) } });
    ASSERT_TRUE(several.ok());
    std::vector<std::string> found;
    for (auto& application : *several.value.array())
        found.push_back(*application.find("bundleIdentifier")->toString());
    // The parentheses around the vector keep the comma in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(found, (std::vector<std::string> { "com.example.escape", "com.example.tool" }))
        << "any of the identifiers, in the registry's order";
    // An empty list selects nothing; only leaving the argument out lists every application.
    EXPECT_TRUE(session("applications", { { "bundleIdentifiers", Value(Array {}) } }).value.array()->empty());
}

// The registry is kept between lookups; every change to the applications folder is seen by the next one.
TYPED_TEST(SessionBehaviour, RegistryFollowsInstallsAndRemovals)
{
    auto& home = this->m_backend.home();
    auto session = this->client();
    // Each call is a new lookup, so every expectation below checks the first answer after the
    // change just made.
    auto identifiers = [&] {
        std::vector<std::string> found;
        // Held in a variable because array() points into the result, which has to live through the
        // loop below.
        auto all = session("applications");
        for (auto& application : *all.value.array())
            found.push_back(*application.find("bundleIdentifier")->toString());
        return found;
    };
    using List = std::vector<std::string>;
    // The folder exists but is empty, so the first lookup gives the registry an answer of "none"
    // that it must not hold on to.
    std::filesystem::create_directories(home.path("Applications"));
    EXPECT_EQ(identifiers(), List {});

    auto tool = writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "1.0" });
    EXPECT_EQ(identifiers(), List { "com.example.tool" }) << "installed";

    // Only the file's content changes. The Applications folder gets no new entry, so a registry
    // that looked at that folder alone would still answer 1.0.
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "2.0" });
    EXPECT_EQ(*session("application", { { "bundleIdentifier", Value("com.example.tool") } }).value.find("version"),
        Value("2.0"))
        << "an Info.plist rewritten in place";

    std::filesystem::rename(tool, home.path("Applications/Renamed.app"));
    EXPECT_EQ(*session("application", { { "bundleIdentifier", Value("com.example.tool") } }).value.find("bundlePath"),
        Value(home.path("Applications/Renamed.app")))
        << "renamed";

    // A bundle whose folder exists before its Info.plist is complete once the Info.plist is there.
    std::filesystem::create_directories(home.path("Applications/Late.app"));
    // This lookup in between matters: the registry meets Late.app while it has neither Contents
    // nor Info.plist, and must still notice when they appear deeper down.
    EXPECT_EQ(identifiers(), List { "com.example.tool" });
    writeBundle(home, { "Late", "com.example.late", {}, "Late" });
    EXPECT_EQ(identifiers(), (List { "com.example.late", "com.example.tool" }));

    std::filesystem::remove_all(home.path("Applications/Renamed.app"));
    EXPECT_EQ(identifiers(), List { "com.example.late" }) << "removed";
    std::filesystem::remove_all(home.path("Applications"));
    EXPECT_EQ(identifiers(), List {}) << "the folder removed";
    // The new folder has the old path but is another directory, so whatever the registry tied to
    // the removed one is of no use any more.
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool" });
    EXPECT_EQ(identifiers(), List { "com.example.tool" }) << "the folder made again";
}

TYPED_TEST(SessionBehaviour, URLsReachTheRunningApplication)
{
    writeBundle(this->m_backend.home(), { "Tool", "com.example.tool", { "tool" }, "Tool" });
    auto application = this->client();
    auto opener = this->client();
    // Both steps are needed: the bundle on disk claims the scheme, and registering makes this
    // client the running copy of it. That is why nothing is launched below.
    ASSERT_TRUE(application("registerRunning", { { "bundleIdentifier", Value("com.example.tool") } }).ok());

    // TOOL matches the declared scheme tool, and the URL is delivered exactly as given, with its
    // case and query kept.
    auto opened = opener.connection->openURL("TOOL://finderSync?type=5&index=2");
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_EQ(*opened.value.find("launched"), Value(false));
    auto urls = application.log->waitFor("openURL");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].payload.at("url"), Value("TOOL://finderSync?type=5&index=2"));

    // A URL whose scheme nobody claims is told apart from text without one; in "://x" the scheme
    // is empty, which is invalid too.
    struct Case {
        const char* url;
        const char* error;
    } cases[] = { { "other://x", "noApplicationForURL" }, { "no scheme", "invalidURL" }, { "://x", "invalidURL" },
        { "", "invalidURL" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(opener.connection->openURL(c.url).error, c.error);
    }
}

TYPED_TEST(SessionBehaviour, ServicesReachTheApplicationThatDeclaresThem)
{
    auto bundle = writeBundle(this->m_backend.home(), { "Writer", "com.example.writer", {}, "Writer" });
    // Replaces the Info.plist that writeBundle made with one that also declares a service. The
    // menu title, Shout, differs from the message, shout, so the checks can tell which of the two
    // is used where.
    Dictionary info { { "CFBundleIdentifier", Value("com.example.writer") }, { "CFBundleName", Value("Writer") },
        { "NSServices",
            Value(Array { Value(Dictionary { { "NSMenuItem", Value(Dictionary { { "default", Value("Shout") } }) },
                { "NSMessage", Value("shout") } }) }) } };
    auto bytes = *PropertyList::encode(Value(info), PropertyList::Format::XML);
    std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto application = this->client();
    auto caller = this->client();
    ASSERT_TRUE(application("registerRunning", { { "bundleIdentifier", Value("com.example.writer") } }).ok());

    // The caller names the service by its menu title, and the application receives the NSMessage.
    auto performed = caller("performService", { { "name", Value("Shout") }, { "pasteboard", Value("unique-1") } });
    ASSERT_TRUE(performed.ok()) << performed.error;
    auto calls = application.log->waitFor("performService");
    ASSERT_EQ(calls.size(), 1u);
    // The whole payload is compared, so an extra key would fail as well. userData is there as an
    // empty string although neither the caller nor the plist gave any.
    EXPECT_EQ(calls[0].payload,
        (Dictionary { { "message", Value("shout") }, { "pasteboard", Value("unique-1") }, { "userData", Value("") } }));
    EXPECT_EQ(caller("performService", { { "name", Value("Whisper") }, { "pasteboard", Value("unique-1") } }).error,
        "noSuchService");
    // Here it is the pasteboard that is left out, and the error is missingName all the same.
    EXPECT_EQ(caller("performService", { { "name", Value("Shout") } }).error, "missingName");
    EXPECT_TRUE(caller.log->entries("performService").empty());
}

TYPED_TEST(SessionBehaviour, FilesNoApplicationClaimsGoToTheRunningFileViewer)
{
    auto opener = this->client();
    EXPECT_EQ(opener.connection->openURL("file:///tmp/").error, "noApplicationForURL") << "no file viewer runs";
    EXPECT_EQ(
        opener("launchApplication", { { "bundleIdentifier", Value("com.apple.finder") } }).error, "noSuchApplication");

    auto viewer = this->client();
    // No bundle is written for this identifier; being registered is enough to make this client the
    // file viewer.
    ASSERT_TRUE(viewer("registerRunning", { { "bundleIdentifier", Value("com.apple.finder") } }).ok());
    ASSERT_TRUE(opener.connection->openURL("file:///tmp/").ok());
    // Found by identifier although no bundle of it is in the applications folders; it gets the URLs.
    auto launched = opener("launchApplication",
        { { "bundleIdentifier", Value("com.apple.finder") }, { "urls", Value(Array { Value("file:///srv/") }) } });
    ASSERT_TRUE(launched.ok()) << launched.error;
    EXPECT_EQ(*launched.value.find("launched"), Value(false));
    // The two URLs came through different operations, openURL and then launchApplication, and must
    // arrive in that order.
    auto urls = viewer.log->waitFor("openURL", 2);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].payload.at("url"), Value("file:///tmp/"));
    EXPECT_EQ(urls[1].payload.at("url"), Value("file:///srv/"));
}

TYPED_TEST(SessionBehaviour, AnApplicationThatLeavesIsDropped)
{
    writeBundle(this->m_backend.home(), { "Tool", "com.example.tool", { "tool" }, "Tool" });
    auto observer = this->client();
    {
        // Goes at the end of this block and takes its connection with it, while the observer
        // outside stays to see the effect.
        auto application = this->client();
        ASSERT_TRUE(application(
            "registerRunning", { { "bundleIdentifier", Value("com.example.tool") }, { "name", Value("Tool") } })
                        .ok());
        ASSERT_TRUE(application("activate").ok());
        auto running = observer("runningApplications").value;
        ASSERT_EQ(running.array()->size(), 1u);
        EXPECT_EQ(*running.array()->front().find("name"), Value("Tool"));
        EXPECT_EQ(*running.array()->front().find("active"), Value(true));
        // 0 is the policy of an application that has not set one.
        EXPECT_EQ(*running.array()->front().find("activationPolicy"), Value(std::int64_t(0)));
        // Only its own application's policy, and only the three known ones.
        ASSERT_TRUE(application("setActivationPolicy", { { "policy", Value(std::int64_t(1)) } }).ok());
        // The value 2 is one of the known policies, so the refusal is about the caller, which has
        // registered no application.
        EXPECT_EQ(observer("setActivationPolicy", { { "policy", Value(std::int64_t(2)) } }).error, "notRunning");
        EXPECT_EQ(application("setActivationPolicy", { { "policy", Value(std::int64_t(3)) } }).error, "unknownPolicy");
        running = observer("runningApplications").value;
        // Still 1: neither refused request has changed it.
        EXPECT_EQ(*running.array()->front().find("activationPolicy"), Value(std::int64_t(1)));
    }
    // A daemon notices a closed connection in its own time, so the list is asked for repeatedly
    // rather than once.
    EXPECT_TRUE(eventually([&] { return observer("runningApplications").value.array()->empty(); }));
    EXPECT_EQ(observer("activate").error, "noSuchProcess");
    EXPECT_EQ(observer("registerRunning").error, "missingBundleIdentifier");
}

TYPED_TEST(SessionBehaviour, WindowListAndSyntheticEventRouting)
{
    auto editor = this->client();
    auto panel = this->client();
    auto poster = this->client();
    ASSERT_TRUE(
        editor("registerRunning", { { "bundleIdentifier", Value("com.example.editor") }, { "name", Value("Editor") } })
            .ok());
    ASSERT_TRUE(editor("activate").ok());
    auto document
        = editor("windowCreate", { { "bounds", Value(bounds(100, 100, 200, 200)) }, { "name", Value("Doc") } }).value;
    // This client has not registered an application, yet it may own windows.
    auto floating = panel("windowCreate", { { "bounds", Value(bounds(0, 0, 150, 150)) }, { "layer", Value(3) } }).value;
    auto behind = editor("windowCreate", { { "bounds", Value(bounds(0, 0, 10, 10)) } }).value;

    auto list = poster("windowList").value;
    ASSERT_EQ(list.array()->size(), 3u);
    // The list runs from front to back: the floating window in layer 3, then the two editor
    // windows, the newer one first. These references point into list, which must stay alive and
    // unchanged while they are used.
    auto& front = list.array()->at(0);
    EXPECT_EQ(*front.find("kCGWindowNumber"), floating) << "the higher layer is in front";
    EXPECT_EQ(*list.array()->at(1).find("kCGWindowNumber"), behind) << "the newest window leads its layer";
    auto& doc = list.array()->at(2);
    EXPECT_EQ(*doc.find("kCGWindowName"), Value("Doc"));
    EXPECT_EQ(*doc.find("kCGWindowOwnerName"), Value("Editor"));
    // With either backend the clients live in the test's own process, so that is the owner's pid.
    EXPECT_EQ(*doc.find("kCGWindowOwnerPID"), Value(std::int64_t(getpid())));
    EXPECT_EQ(*doc.find("kCGWindowBounds"), Value(bounds(100, 100, 200, 200)));
    // Brings a window to the front of its own layer only: the document moves from index 2 to 1,
    // and the floating window stays at 0.
    ASSERT_TRUE(editor("windowOrderFront", { { "number", document } }).ok());
    EXPECT_EQ(*poster("windowList").value.array()->at(1).find("kCGWindowNumber"), document);
    EXPECT_EQ(panel("windowClose", { { "number", document } }).error, "noSuchWindow") << "only the owner may close it";

    // Mouse events go to the window under the location (the panel covers 100..150), and move the pointer.
    Dictionary location { { "X", Value(160.0) }, { "Y", Value(120.0) } };
    // The point (160, 120) lies inside the document, which spans 100 to 300 both ways, and to the
    // right of the panel's window, which ends at x = 150. So the click goes to the document
    // although the panel is in front.
    poster("postEvent",
        { { "event", Value(Dictionary { { "type", Value(kLeftMouseDown) }, { "location", Value(location) } }) } });
    poster("postEvent", { { "event", Value(keyEvent(7)) } });
    auto clicks = editor.log->waitFor("event", 2);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].payload.at("windowNumber"), document);
    EXPECT_EQ(*clicks[1].payload.at("event").find("keyCode"), Value(7)) << "keys go to the frontmost application";
    // The key event posted last had no location, so the pointer stays where the click put it.
    EXPECT_EQ(poster("pointer").value, Value(location));
    EXPECT_TRUE(panel.log->entries("event").empty());
}

TYPED_TEST(SessionBehaviour, EventTapsSeeAndMaySwallowOrChangeEvents)
{
    auto application = this->client();
    auto tapper = this->client();
    auto listener = this->client();
    auto poster = this->client();
    ASSERT_TRUE(application("registerRunning", { { "bundleIdentifier", Value("com.example.app") } }).ok());
    ASSERT_TRUE(application("activate").ok());
    ASSERT_TRUE(
        listener("tapCreate", { { "mask", Value(std::uint64_t(1) << kKeyDown) }, { "listenOnly", Value(true) } }).ok());
    auto tap = tapper("tapCreate", { { "mask", Value(std::uint64_t(1) << kKeyDown) } });
    ASSERT_TRUE(tap.ok());

    // The tap swallows key 1 and turns key 2 into key 99.
    auto connection = tapper.connection;
    // Replaces the handler that client() installed, so this one has to feed the log itself or the
    // tapEvent count below would stay at 0. It holds the connection weakly, because a handler kept
    // by the connection must not keep that connection alive.
    tapper.connection->setEventHandler(
        [log = tapper.log, weak = std::weak_ptr(connection)](const std::string& name, const Dictionary& payload) {
            log->handler()(name, payload);
            auto self = weak.lock();
            if (!self || name != "tapEvent")
                return;
            // The serial tells the session which held event is being answered, so it goes back
            // unchanged.
            Dictionary reply { { "serial", payload.at("serial") } };
            auto event = *payload.at("event").dictionary();
            // A reply without an event swallows the key, which is what happens to key 1; for key 2
            // the reply carries a changed copy, and that copy is delivered.
            if (event.at("keyCode") == Value(2)) {
                event["keyCode"] = Value(99);
                reply["event"] = Value(event);
            }
            self->send("tapReply", reply);
        });
    poster("postEvent", { { "event", Value(keyEvent(1)) } });
    poster("postEvent", { { "event", Value(keyEvent(2)) } });
    // No client here has made a window, so the click has no receiver and the application's log
    // holds just the one key.
    poster("postEvent", { { "event", Value(Dictionary { { "type", Value(kLeftMouseDown) } }) } });

    auto delivered = application.log->waitFor("event");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(*delivered[0].payload.at("event").find("keyCode"), Value(99));
    EXPECT_EQ(tapper.log->waitFor("tapEvent", 2).size(), 2u) << "the mouse event is outside the tap's mask";
    // Both keys count here, including key 1, which the other tap swallows.
    EXPECT_EQ(listener.log->waitFor("tapEvent", 2).size(), 2u) << "a listening tap sees the keys first";

    EXPECT_EQ(poster("tapReply", { { "serial", Value(std::uint64_t(12345)) } }).error, "noPendingEvent");
    EXPECT_EQ(poster("tapCreate").error, "missingMask");
    EXPECT_EQ(poster("postEvent", { { "event", Value(Dictionary {}) } }).error, "missingEvent");
}

TYPED_TEST(SessionBehaviour, PermissionsVolumesAndSound)
{
    auto settings = this->client();
    auto watcher = this->client();
    struct Case {
        const char* kind;
    } kinds[] = { { "accessibility" }, { "screenRecording" }, { "fullDiskAccess" } };
    // Each kind is read before it is granted, so a grant that leaked from one kind to the next
    // would show in the following round.
    for (auto& c : kinds) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(watcher("permission", { { "kind", Value(c.kind) } }).value, Value(false));
        ASSERT_TRUE(settings("setPermission", { { "kind", Value(c.kind) }, { "granted", Value(true) } }).ok());
        EXPECT_EQ(watcher("permission", { { "kind", Value(c.kind) } }).value, Value(true));
    }
    EXPECT_EQ(watcher("permission", { { "kind", Value("camera") } }).error, "unknownPermission");

    auto disk = this->m_backend.home().path("Volumes/Disk");
    ASSERT_TRUE(settings("mountVolume", { { "path", Value(disk) } }).ok());
    EXPECT_EQ(settings("mountVolume", { { "path", Value(disk) } }).error, "alreadyMounted");
    // Volume events reach the watcher although it has subscribed to nothing. There is one event,
    // since the refused second mount must not be announced.
    auto mounted = watcher.log->waitFor("volumeMounted");
    ASSERT_EQ(mounted.size(), 1u);
    EXPECT_EQ(mounted[0].payload.at("name"), Value("Disk"));
    EXPECT_EQ(watcher("volumes").value.array()->size(), 1u);
    ASSERT_TRUE(settings("unmountVolume", { { "path", Value(disk) } }).ok());
    EXPECT_EQ(watcher.log->waitFor("volumeUnmounted").size(), 1u);
    EXPECT_EQ(settings("unmountVolume", { { "path", Value(disk) } }).error, "notMounted");

    ASSERT_TRUE(settings("setAlertVolume", { { "volume", Value(1.5) } }).ok());
    // Above full volume the value is held at the limit: 1.5 is stored as 1.0.
    EXPECT_EQ(watcher("alertVolume").value, Value(1.0));
    settings("setAlertVolume", { { "volume", Value(0.25) } });
    // Unlike the volume events, the beep travels as a distributed notification, so it needs a
    // subscription first.
    watcher("subscribe", { { "name", Value(SessionState::kSystemBeepNotification) } });
    settings("beep");
    auto beeps = watcher.log->waitFor("notification");
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(*beeps[0].payload.at("userInfo").find("volume"), Value(0.25));

    EXPECT_EQ(settings("noSuchOperation").error, "unknownOperation");
}

} // namespace

namespace {

// The signature and identifier are the registrant's own labels and come back in hotKeyEvent; the
// key code and modifiers are what is matched.
Dictionary hotKey(std::int64_t keyCode, std::int64_t modifiers, std::int64_t identifier = 1)
{
    return { { "keyCode", Value(keyCode) }, { "modifiers", Value(modifiers) }, { "signature", Value(0x515A484B) },
        { "identifier", Value(identifier) } };
}

Dictionary keyDown(std::int64_t keyCode, std::uint64_t flags)
{
    return { { "type", Value(kKeyDown) }, { "keyCode", Value(keyCode) }, { "flags", Value(flags) } };
}

} // namespace

TYPED_TEST(SessionBehaviour, HotKeysReachTheirRegistrantWhoeverIsInFront)
{
    auto registrant = this->client();
    auto frontmost = this->client();
    auto poster = this->client();
    ASSERT_TRUE(frontmost("registerRunning", { { "bundleIdentifier", Value("com.example.front") } }).ok());
    ASSERT_TRUE(frontmost("activate").ok());
    auto reference = registrant("hotKeyRegister", hotKey(40, 0x0900, 7));
    ASSERT_TRUE(reference.ok());
    // Another process cannot take the same combination; the registrant may register it again.
    EXPECT_EQ(frontmost("hotKeyRegister", hotKey(40, 0x0900)).error, "hotKeyExists");
    // The reference is valid, but it belongs to another client, so it is treated as unknown.
    EXPECT_EQ(frontmost("hotKeyUnregister", { { "reference", reference.value } }).error, "noSuchHotKey");

    poster("postEvent", { { "event", Value(keyDown(40, 0x180000 | 0x100)) } }); // device bits do not count
    // The same key with fewer modifier flags is not the hot key, so it goes to the frontmost
    // application as an ordinary event.
    poster("postEvent", { { "event", Value(keyDown(40, 0x100000)) } });
    auto pressed = registrant.log->waitFor("hotKeyEvent");
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].payload.at("identifier"), Value(std::uint64_t(7)));
    EXPECT_EQ(pressed[0].payload.at("signature"), Value(std::uint64_t(0x515A484B)));
    auto keys = frontmost.log->waitFor("event");
    ASSERT_EQ(keys.size(), 1u) << "the hot key's press goes to its registrant only";
    // The flags show that this is the second press; the first had 0x180100.
    EXPECT_EQ(*keys[0].payload.at("event").find("flags"), Value(std::uint64_t(0x100000)));

    // Unregistered, or gone with its connection, the combination is free again.
    ASSERT_TRUE(registrant("hotKeyUnregister", { { "reference", reference.value } }).ok());
    ASSERT_TRUE(frontmost("hotKeyRegister", hotKey(40, 0x0900)).ok());
    ASSERT_TRUE(registrant("hotKeyRegister", hotKey(41, 0x1000)).ok());
    // Leaves without unregistering. Key 41 is used for this half because key 40 now belongs to the
    // frontmost client.
    registrant.connection.reset();
    EXPECT_TRUE(this->client()("hotKeyRegister", hotKey(41, 0x1000)).ok());
}

TYPED_TEST(SessionBehaviour, KeyboardSettingsAndTheOptionOnlyRefusal)
{
    auto client = this->client();
    EXPECT_EQ(client("systemSetting", { { "key", Value("keyboardLayout") } }).value, Value("com.apple.keylayout.US"));
    auto table = client("systemSetting", { { "key", Value("symbolicHotKeys") } }).value;
    ASSERT_TRUE(table.array());
    EXPECT_FALSE(table.array()->empty());

    // The version decides what hotKeyRegister accepts: under 15.2 the modifiers 0x0800 and 0x0A00
    // are refused, while 0x1800 and 0x0900 pass.
    ASSERT_TRUE(client("setSystemSetting", { { "key", Value("systemVersion") }, { "value", Value("15.2") } }).ok());
    EXPECT_EQ(client("systemSetting", { { "key", Value("systemVersion") } }).value, Value("15.2"));
    EXPECT_EQ(client("hotKeyRegister", hotKey(40, 0x0800)).error, "hotKeyInvalid");
    EXPECT_EQ(client("hotKeyRegister", hotKey(40, 0x0A00)).error, "hotKeyInvalid");
    EXPECT_TRUE(client("hotKeyRegister", hotKey(40, 0x1800)).ok());
    EXPECT_TRUE(client("hotKeyRegister", hotKey(49, 0x0900)).ok());
    ASSERT_TRUE(client("setSystemSetting", { { "key", Value("systemVersion") }, { "value", Value("15.3") } }).ok());
    // The very combination refused above is accepted once the version is 15.3, so the setting is
    // read at each registration.
    EXPECT_TRUE(client("hotKeyRegister", hotKey(40, 0x0800)).ok());

    struct Case {
        std::string key;
        Value value;
        std::string error;
    };
    // The range-for keeps this temporary vector alive for the whole loop, so c stays valid.
    for (auto& c : std::vector<Case> { { "systemVersion", Value("fifteen"), "badValue" },
             { "symbolicHotKeys", Value("none"), "badValue" }, { "keyboardLayout", Value(3), "badValue" },
             { "wallpaper", Value("x"), "unknownSetting" } }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(client("setSystemSetting", { { "key", Value(c.key) }, { "value", c.value } }).error, c.error);
    }
    // Key codes are 16-bit numbers, at most 65535. Cut down to 16 bits, 70000 would become 4464,
    // another key, so it has to be refused instead.
    EXPECT_EQ(
        client("hotKeyRegister", { { "keyCode", Value(70000) }, { "modifiers", Value(0) } }).error, "hotKeyInvalid");
}
