// The daemon with real processes: several clients, launches, peers that misbehave or die.
#include "ApplicationLookupCache.h"
#include "PlatformPaths.h"
#include "SessionProtocol.h"
#include "SessionTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

// Checks the daemon from outside, as a process of its own: helper programs talk to it, URLs launch
// applications through it, and broken or foreign peers connect to its socket. The first tests
// share a fixture that insists on a running daemon. The trust, start and lookup tests build their
// own home folder and environment, which must be in place before a daemon or client starts. What
// another process does is polled for with a time limit, and a daemon held by SIGSTOP shows which
// answers came from the client's own memory.
extern char** environ;

namespace {

// A helper process whose standard output the test reads.
struct Helper {
    // -1 means there is no process to end or reap. The destructor must test for that, because kill
    // with -1 would signal every process this user may reach.
    pid_t pid { -1 };
    int output { -1 };

    explicit Helper(std::vector<std::string> arguments)
    {
        int pipeFds[2];
        // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2
        // makes at descriptor 1 does not have the flag and survives.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        // The program's path goes in first, as argv[0]. It has to happen before the pointers are
        // collected, since an insert can move the strings.
        arguments.insert(arguments.begin(), SESSION_STAND_IN_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, SESSION_STAND_IN_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this process held a write end, readAll would never see the end of the file.
        close(pipeFds[1]);
        output = pipeFds[0];
    }
    // Kills and then reaps, so that a failed test leaves neither a running helper nor a zombie.
    // After wait() there is nothing left to do here, as the number might already belong to another
    // process.
    ~Helper()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }
    // Reads everything up to end of file.
    std::string readAll()
    {
        std::string text;
        char chunk[256];
        ssize_t count;
        while ((count = read(output, chunk, sizeof(chunk))) > 0)
            text.append(chunk, static_cast<std::size_t>(count));
        return text;
    }
    // Reads byte by byte, so nothing beyond the newline is taken from the pipe.
    std::string readLine()
    {
        std::string line;
        char c;
        while (read(output, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line;
    }
    // Gives the exit status, or -1 when a signal ended the helper.
    int wait()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A missing file reads as an empty string, so this can be polled before the file has been written.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Connects without the client library, so a test can send bytes the library would not. Returns -1
// when nobody accepts.
int rawConnect()
{
    auto path = SessionProtocol::socketPath();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is never written, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the daemon closes the connection (read gives end of file) within a bounded time.
bool closedByPeer(int fd)
{
    pollfd entry { fd, POLLIN, 0 };
    char byte;
    // Five seconds without an event count as "not closed".
    if (poll(&entry, 1, 5000) != 1)
        return false;
    auto count = read(fd, &byte, 1);
    // A peer that closes with unread bytes still queued can cause a reset instead of an end of
    // file, so both count as closed. A byte of reply gives 1 and counts as open.
    return count == 0 || (count < 0 && errno == ECONNRESET);
}

class SessionDaemonTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies can rely
    // on a daemon that runs.
    void SetUp() override { ASSERT_TRUE(m_backend.daemon().isRunning()) << m_backend.daemon().log(); }

    std::shared_ptr<SessionConnection> connect()
    {
        auto connection = m_backend.connect();
        EXPECT_TRUE(connection);
        return connection;
    }

    // A stand-in application bundle whose executable is the helper program.
    std::string installStandIn()
    {
        auto bundle = writeBundle(m_backend.home(), { "StandIn", "com.example.standin", { "standin" }, "StandIn" });
        auto executable = bundle + "/Contents/MacOS/StandIn";
        std::filesystem::create_directories(bundle + "/Contents/MacOS");
        // A real copy inside the bundle is needed, because the program finds its bundle by going
        // up three levels from argv[0]: StandIn, MacOS, Contents, then the bundle. copy_file fails
        // when the target exists, so call this once per test.
        std::filesystem::copy_file(SESSION_STAND_IN_PATH, executable);
        return bundle;
    }

    DaemonBackend m_backend;
};

TEST_F(SessionDaemonTest, NotificationsAndPasteboardsCrossProcesses)
{
    auto session = connect();
    EventLog log;
    session->setEventHandler(log.handler());
    ASSERT_TRUE(session->request("subscribe", { { "name", Value("NSNotificationNameQuitClickora_Clickora") } }).ok());
    Helper poster({ "post", "NSNotificationNameQuitClickora_Clickora", "from afar" });
    // The helper exits with 0 only when its request succeeded.
    EXPECT_EQ(poster.wait(), 0);
    auto received = log.waitFor("notification");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(*received[0].payload.at("userInfo").find("message"), Value("from afar"));

    Helper writer({ "pasteboard-write", "Apple CFPasteboard general", "written elsewhere" });
    EXPECT_EQ(writer.wait(), 0);
    auto read = session->request("pasteboardRead", { { "name", Value("Apple CFPasteboard general") } });
    EXPECT_EQ(*read.value.find("items")->array()->front().find("public.utf8-plain-text"), Value("written elsewhere"));

    Array items { Value(Dictionary { { "public.utf8-plain-text", Value("written here") } }) };
    session->request("pasteboardWrite", { { "name", Value("Snapbay") }, { "items", Value(items) } });
    Helper reader({ "pasteboard-read", "Snapbay" });
    // Reading to the end of the file comes before wait(), so the output is complete. The helper
    // prints no newline, hence the exact match.
    EXPECT_EQ(reader.readAll(), "written here");
    EXPECT_EQ(reader.wait(), 0);
}

TEST_F(SessionDaemonTest, URLLaunchesTheApplicationAndLaterURLsReachTheSameInstance)
{
    auto record = installStandIn() + "/Contents/received.txt";
    auto session = connect();

    auto first = session->openURL("standin://first");
    ASSERT_TRUE(first.ok()) << first.error << m_backend.daemon().log();
    EXPECT_EQ(*first.value.find("launched"), Value(true));
    auto pid = std::to_string(*first.value.find("pid")->toInt64());
    // The program writes its own pid into the record, so a match shows that the daemon reported
    // the process which really got the URL.
    ASSERT_TRUE(eventually([&] { return readFile(record) == pid + " standin://first\n"; })) << readFile(record);

    auto second = session->openURL("standin://second");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second.value.find("launched"), Value(false));
    EXPECT_TRUE(eventually([&] {
        return readFile(record) == pid + " standin://first\n" + pid + " standin://second\n";
    })) << readFile(record);
    auto running = session->request("runningApplications").value;
    ASSERT_EQ(running.array()->size(), 1u);
    EXPECT_EQ(*running.array()->front().find("bundleIdentifier"), Value("com.example.standin"));

    // Its process dies: the registry drops it, and the next URL starts a new copy.
    kill(static_cast<pid_t>(std::stoi(pid)), SIGKILL);
    EXPECT_TRUE(eventually([&] { return session->request("runningApplications").value.array()->empty(); }));
    auto third = session->openURL("standin://third");
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(*third.value.find("launched"), Value(true));
    EXPECT_NE(std::to_string(*third.value.find("pid")->toInt64()), pid);
    // The record is appended to across launches and still holds the first two lines, so the new
    // URL is searched for instead of comparing the whole file.
    EXPECT_TRUE(eventually([&] { return readFile(record).find("standin://third") != std::string::npos; }));
}

TEST_F(SessionDaemonTest, AClientKilledMidRequestOrSendingGarbageLeavesTheDaemonServing)
{
    auto session = connect();
    // Sends the length 0, 0, 3, 232, which is 3 * 256 + 232 = 1000, and then only 6 bytes, so the
    // daemon is left waiting for 994 more.
    Helper hanging({ "hang" });
    // "ready" is printed after the partial write, so the kill below is sure to hit a client in the
    // middle of a request.
    ASSERT_EQ(hanging.readLine(), "ready");
    kill(hanging.pid, SIGKILL);
    hanging.wait();
    EXPECT_TRUE(session->request("ping").ok());

    // Each message starts with a four-byte length, highest byte first. 0x7f, 0, 0, 0 announces
    // 2130706432 bytes and sends none, so it must be refused on the length alone. The other has a
    // correct length of 3 and fails only when its body is decoded.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "over the size limit", { 0x7f, 0, 0, 0 } },
        { "not a property list", { 0, 0, 0, 3, 'a', 'b', 'c' } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = rawConnect();
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        EXPECT_TRUE(closedByPeer(fd));
        close(fd);
        EXPECT_TRUE(session->request("ping").ok());
    }
    // A well-formed message without an operation is refused the same way.
    int fd = rawConnect();
    // Framed by the protocol's own code, so the missing operation is the only thing wrong with it.
    auto framed = *SessionProtocol::frame({ { "id", Value(1) } });
    ASSERT_EQ(write(fd, framed.data(), framed.size()), ssize_t(framed.size()));
    EXPECT_TRUE(closedByPeer(fd));
    close(fd);
    EXPECT_TRUE(session->request("ping").ok());
}

TEST_F(SessionDaemonTest, AReplyOverTheSizeLimitIsAnErrorNotASilence)
{
    auto session = connect();
    // Just over half the limit: one such item fits in a request, two do not. With a limit of 100
    // the data would be 51 bytes, and two make 102.
    Array items { Value(Dictionary { { "public.data", Value(Data(SessionProtocol::kMaximumMessageSize / 2 + 1)) } }) };
    // The second write adds to the first, as nothing clears the pasteboard in between, so a read
    // would have to return both items.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(session->request("pasteboardWrite", { { "items", Value(items) } }).ok());
    EXPECT_EQ(session->request("pasteboardRead").error, "replyTooLarge");
    // The same two items in one request are too large on the way out, which has an error of its
    // own. The line must still work afterwards.
    EXPECT_EQ(session->request("pasteboardWrite", { { "items", Value(Array { items[0], items[0] }) } }).error,
        "unencodableRequest");
    EXPECT_TRUE(session->request("ping").ok());
}

TEST_F(SessionDaemonTest, APeerOfAnotherUserIsRefused)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    auto* nobody = getpwnam("nobody");
    ASSERT_TRUE(nobody);
    // Let the other user reach the socket, so that only the credential check stands in its way.
    for (std::filesystem::path folder = PlatformPaths::runtimeDirectory(); folder != folder.root_path();
         folder = folder.parent_path()) {
        struct stat info { };
        stat(folder.c_str(), &info);
        // Adds the search permission for group and others on every folder up to the root and keeps
        // the other bits.
        chmod(folder.c_str(), info.st_mode | 0011);
    }
    // Connecting to a Unix socket needs write permission on it.
    chmod(SessionProtocol::socketPath().c_str(), 0666);

    pid_t child = fork();
    if (child == 0) {
        // The group goes first, since after setuid the process may no longer change it.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(2);
        int fd = rawConnect();
        if (fd < 0)
            _exit(3);
        auto framed = *SessionProtocol::frame(SessionProtocol::request(1, "ping", {}));
        // The daemon may already have closed the line. MSG_NOSIGNAL turns the SIGPIPE that would
        // end the child into an error, and the result does not matter, because closedByPeer
        // decides.
        [[maybe_unused]] auto ignored = ::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
        // _exit leaves without running the parent's copied destructors and exit handlers. Statuses
        // 2 and 3 mean the child never got as far as the check, 1 that the line stayed open or a
        // reply came.
        _exit(closedByPeer(fd) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the daemon must close the connection without a reply";
    EXPECT_TRUE(eventually([&] { return m_backend.daemon().log().find("refused pid") != std::string::npos; }))
        << m_backend.daemon().log();
    EXPECT_TRUE(connect()->request("ping").ok());
}

TEST_F(SessionDaemonTest, OneInstancePerRuntimeFolderPrivateFilesAndACleanStop)
{
    struct stat folder {
    }, socketInfo {};
    ASSERT_EQ(stat(PlatformPaths::runtimeDirectory().c_str(), &folder), 0);
    ASSERT_EQ(stat(SessionProtocol::socketPath().c_str(), &socketInfo), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(socketInfo.st_mode & 0777, 0600u);

    // Uses the same runtime folder as the fixture's daemon, so it has to give way.
    SessionDaemon second;
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(connect()->request("ping").ok()) << "the first instance keeps serving";

    EXPECT_TRUE(m_backend.daemon().stop()) << m_backend.daemon().log();
    EXPECT_EQ(access(SessionProtocol::socketPath().c_str(), F_OK), -1);
}

TEST_F(SessionDaemonTest, SIGTERMEndsTheDaemonCleanly)
{
    ASSERT_EQ(kill(m_backend.daemon().pid(), SIGTERM), 0);
    EXPECT_TRUE(eventually([] { return access(SessionProtocol::socketPath().c_str(), F_OK) != 0; }));
    EXPECT_TRUE(m_backend.daemon().stop()) << "exit status 0 and no socket left";
}

TEST_F(SessionDaemonTest, StopSignalsThatArriveTogetherStillEndTheDaemon)
{
    // Held while the daemon is stopped, SIGTERM and SIGINT reach it at once when it goes on.
    auto pid = m_backend.daemon().pid();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    // Until now both signals were only pending. The daemon wakes to two stop requests together,
    // and the second must not cut the clean-up short.
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    EXPECT_TRUE(eventually([] { return access(SessionProtocol::socketPath().c_str(), F_OK) != 0; }));
    EXPECT_TRUE(m_backend.daemon().stop()) << "exit status 0 and no socket left";
}

// The stand-in's "connect" mode as another user, with its standard error in `log`; its exit status.
int connectAs(uid_t uid, const std::string& log, std::string* output = nullptr)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        // Opened while the child is still root, so the log can be created in a folder the other
        // user cannot write to.
        int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Root's extra groups and group id have to go before setuid, which gives up the right to
        // change them. The user's number serves as the group's too.
        if (errors < 0 || dup2(errors, 2) < 0 || dup2(pipeFds[1], 1) < 0 || setgroups(0, nullptr) != 0
            || setgid(uid) != 0 || setuid(uid) != 0)
            _exit(120);
        execl(SESSION_STAND_IN_PATH, SESSION_STAND_IN_PATH, "connect", nullptr);
        // 120 and 127 are not among the statuses that "connect" returns, so a failed set-up is not
        // mistaken for one of its results.
        _exit(127);
    }
    // Without this the loop below would wait forever on a write end held by this very process.
    close(pipeFds[1]);
    std::string text;
    char chunk[256];
    for (ssize_t count; (count = read(pipeFds[0], chunk, sizeof(chunk))) > 0;)
        text.append(chunk, static_cast<std::size_t>(count));
    close(pipeFds[0]);
    if (output)
        *output = text;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A listening socket of this process (root here: "another user" to the client) at the path.
int listenAt(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // Non-blocking, so that accept4 in receivedBy fails at once when no client is queued, rather
    // than waiting for one.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0)
        return -1;
    // Lets the other user connect, which leaves the client's own check of the server as the thing
    // tested.
    chmod(path.c_str(), 0777);
    return fd;
}

// The bytes the clients of a listening socket sent before they went.
std::string receivedBy(int listener)
{
    std::string bytes;
    // Ends when the queue is empty. On Linux an accepted socket does not inherit the non-blocking
    // flag, so each read lasts until that client has closed; call this after the client has
    // exited.
    for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; close(fd)) {
        char chunk[256];
        for (ssize_t count; (count = read(fd, chunk, sizeof(chunk))) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
}

TEST(SessionTrust, AClientTrustsNoFolderAndNoServerOfAnotherUser)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    ScopedPlatformHome home;
    // A user of the test's own, with no other process on this machine: its fallback folder is its alone.
    uid_t user = 61000 + static_cast<uid_t>(getpid() % 4000);
    auto fallback = "/tmp/platform-" + std::to_string(user);
    auto configured = home.path("run-" + std::to_string(user));
    auto log = home.path("client.log");
    // The other user has to pass through this folder to reach the configured one.
    chmod(home.home().c_str(), 0755);
    // An earlier run may have used the same number, which repeats for pids 4000 apart.
    std::filesystem::remove_all(fallback);
    auto makeConfigured = [&](mode_t mode) {
        std::filesystem::create_directories(configured);
        // The folder is made by root and then handed to the user. The mode is set last and
        // explicitly, because the umask would trim the one given at creation.
        chown(configured.c_str(), user, user);
        chmod(configured.c_str(), mode);
    };

    // prepare sets up the folder, and logged is the text the client must print for that reason, so
    // a refusal on other grounds fails the case.
    struct Case {
        const char* name;
        bool useFallback;
        std::function<void()> prepare; // as root, the other user
        const char* logged;
    } cases[] = {
        { "the fallback folder was made first by another user", true,
            [&] {
                // Runs as root and is not handed over, so the folder belongs to uid 0. The chmod
                // makes it open to all whatever the umask is.
                mkdir(fallback.c_str(), 0777);
                chmod(fallback.c_str(), 0777);
            },
            "belongs to uid 0" },
        { "the user's own fallback folder is open to others", true,
            [&] {
                mkdir(fallback.c_str(), 0755);
                chown(fallback.c_str(), user, user);
            },
            "is open to other users (mode 0755)" },
        { "the fallback is a link to a folder of the user", true,
            [&] {
                // The link's target is in perfect order, private and owned by the user, so only
                // the link itself can be the cause of the refusal.
                makeConfigured(0700);
                symlink(configured.c_str(), fallback.c_str());
            },
            "is not a folder" },
        { "another user's server listens in the user's configured folder", false, [&] { makeConfigured(0777); },
            "refused the server" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without either variable the client falls back to the folder in /tmp.
        ScopedEnvironment runtime("PLATFORM_RUNTIME_DIR", c.useFallback ? nullptr : configured.c_str());
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", nullptr);
        c.prepare();
        // The other user's server, where the client would look for the session.
        auto folder = c.useFallback ? fallback : configured;
        // Has to listen before the client runs. Behind the link no server is set up, and -1 skips
        // the check of what it received.
        int listener = std::filesystem::is_symlink(folder) ? -1 : listenAt(folder + "/platform-session.socket");
        EXPECT_EQ(connectAs(user, log), 3) << "the client must not reach a session";
        EXPECT_NE(readFile(log).find(c.logged), std::string::npos) << readFile(log);
        if (listener >= 0) {
            EXPECT_EQ(receivedBy(listener), "") << "nothing is sent to another user's server";
            close(listener);
        }
        // For the link this removes the link and not the folder it points to, so the configured
        // folder is removed separately.
        std::filesystem::remove_all(fallback);
        std::filesystem::remove_all(configured);
    }

    // With no fallback folder yet, the client makes it private and starts the user's own daemon there.
    ScopedEnvironment runtime("PLATFORM_RUNTIME_DIR", nullptr);
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", nullptr);
    std::string output;
    EXPECT_EQ(connectAs(user, log, &output), 0) << readFile(log);
    EXPECT_FALSE(output.empty());
    struct stat info { };
    // lstat does not follow a link, so a link to a suitable folder would fail the next check.
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, user);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The daemon removes its socket after it has answered the shutdown, so wait for that before
    // deleting the folder under it.
    EXPECT_TRUE(eventually([&] { return access((fallback + "/platform-session.socket").c_str(), F_OK) != 0; }));
    std::filesystem::remove_all(fallback);
}

TEST(SessionDaemonStart, TheFirstClientStartsTheDaemon)
{
    ScopedPlatformHome home;
    auto client = SessionClient::connect();
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->request("ping", {}).ok());
    EXPECT_TRUE(client->request("shutdown", {}).ok());
    EXPECT_TRUE(eventually([] { return access(SessionProtocol::socketPath().c_str(), F_OK) != 0; }));
    // The client learns of the daemon's end in its own time; after that a request fails with an
    // error of its own.
    EXPECT_TRUE(eventually([&] { return !client->isConnected(); }));
    EXPECT_EQ(client->request("ping", {}).error, "disconnected");
}

// Application lookups over the daemon's line, kept while the session's applications folders are unchanged.
using Answers = SessionConnection::ApplicationsByIdentifier;

// A line whose requests give up after a second: a lookup sent to a stopped daemon fails soon.
std::shared_ptr<SocketSessionConnection> lookupLine()
{
    return SocketSessionConnection::connect({ .startDaemon = false, .requestTimeout = 1 });
}

// What the daemon answers now, asked with a plain request.
std::optional<Answers> askedNow(SessionConnection& line, const std::vector<std::string>& identifiers)
{
    std::string error;
    // Uses the cache's own question, so the answer has the same shape as a kept one and the two
    // can be compared directly.
    return ApplicationLookupCache::ask(
        identifiers, [&](const std::string& op, const Dictionary& arguments) { return line.request(op, arguments); },
        error);
}

// A text of the first application found for the identifier; "" when there is none.
std::string firstField(const std::optional<Answers>& answers, const std::string& identifier, const std::string& key)
{
    // Without answers, found is an empty iterator that must not be compared; the next line tests
    // answers first.
    auto found = answers ? answers->find(identifier) : Answers::const_iterator();
    if (!answers || found == answers->end() || found->second.empty())
        return "";
    auto* value = found->second.front().find(key);
    return value ? value->toString().value_or("") : "";
}

// Holds the daemon stopped (SIGSTOP) for the life of the object; the line answers again afterwards.
class StoppedDaemon {
public:
    StoppedDaemon(pid_t pid, SessionConnection& line)
        : m_pid(pid)
        , m_line(line)
    {
        kill(m_pid, SIGSTOP);
    }
    ~StoppedDaemon()
    {
        kill(m_pid, SIGCONT);
        // Requests that gave up while the daemon was stopped may still be queued in front of this
        // one, so the ping gets a longer limit.
        EXPECT_TRUE(eventually([&] { return m_line.request("ping").ok(); }, 10));
    }

private:
    pid_t m_pid;
    // Only a reference: the line must outlive this object, whose destructor still uses it.
    SessionConnection& m_line;
};

TEST(ApplicationLookups, AreKeptUntilTheApplicationsFoldersChange)
{
    ScopedPlatformHome home;
    auto tool = writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "1.0" });
    SessionDaemon daemon;
    ASSERT_TRUE(daemon.isRunning()) << daemon.log();
    auto line = lookupLine();
    ASSERT_TRUE(line);
    // The second identifier has no bundle yet. That it was not found must be kept too, and
    // forgotten once the bundle is installed.
    const std::vector<std::string> identifiers { "com.example.tool", "com.example.new" };
    auto first = line->applicationsWithIdentifiers(identifiers);
    ASSERT_TRUE(first);
    EXPECT_EQ(firstField(first, "com.example.tool", "bundlePath"), tool);
    EXPECT_TRUE(first->at("com.example.new").empty());
    {
        // While the daemon is stopped, an answer can only come from what the client has kept.
        StoppedDaemon stopped(daemon.pid(), *line);
        EXPECT_EQ(line->applicationsWithIdentifiers(identifiers), first) << "answered without the session";
        // Four threads share one line and ask for part of what was kept. Each counts its success
        // in an atomic, and the total is checked after the joins.
        std::vector<std::thread> threads;
        std::atomic<int> kept { 0 };
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                auto answers = line->applicationsWithIdentifiers({ "com.example.tool" });
                kept += answers && answers->size() == 1
                    && answers->at("com.example.tool") == first->at("com.example.tool");
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(kept, 4);
        // One unknown identifier sends the whole lookup to the stopped daemon, and after the
        // timeout there is no answer, not even for the one already known.
        EXPECT_EQ(line->applicationsWithIdentifiers({ "com.example.tool", "com.example.other" }), std::nullopt)
            << "an identifier not asked before goes to the session";
    }
    EXPECT_EQ(line->applicationsWithIdentifiers(identifiers), askedNow(*line, identifiers))
        << "the daemon gives the same answer";

    // Each change made between two lookups is seen by the second.
    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<bool(const std::optional<Answers>&)> seen;
    };
    auto renamed = home.path("Applications/Renamed.app");
    // The order counts, since each change starts from what the one before left: New.app is
    // installed first and removed last, and Tool is rewritten before its folder is renamed.
    const Change changes[] {
        { "installed",
            [&] {
                writeBundle(home, { "New", "com.example.new", {}, "New" });
            },
            [](auto& answers) { return answers && answers->at("com.example.new").size() == 1; } },
        { "Info.plist rewritten",
            [&] {
                writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "2.0" });
            },
            [](auto& answers) { return firstField(answers, "com.example.tool", "version") == "2.0"; } },
        { "renamed", [&] { std::filesystem::rename(tool, renamed); },
            [&](auto& answers) { return firstField(answers, "com.example.tool", "bundlePath") == renamed; } },
        { "removed", [&] { std::filesystem::remove_all(home.path("Applications/New.app")); },
            [](auto& answers) { return answers && answers->at("com.example.new").empty(); } },
    };
    for (auto& change : changes) {
        // Makes sure an answer from before the change is kept, so a lookup that fails to notice
        // the change would give a stale one.
        ASSERT_TRUE(line->applicationsWithIdentifiers(identifiers));
        change.make();
        auto after = line->applicationsWithIdentifiers(identifiers);
        EXPECT_TRUE(change.seen(after)) << change.what;
        // Compares the whole answer with the daemon's, which catches a stale entry that the
        // change's own check does not look at.
        EXPECT_EQ(after, askedNow(*line, identifiers)) << change.what;
    }
}

// A line to a new daemon asks it afresh, and follows the folders that daemon reads rather than this process's.
TEST(ApplicationLookups, AnotherDaemonIsAskedAgainAndItsFoldersWatched)
{
    ScopedPlatformHome home;
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "1.0" });
    // The same identifier in a second folder, which the first daemon does not read; the version
    // tells which folder an answer came from.
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "3.0", "Other" });
    std::optional<SessionDaemon> daemon(std::in_place);
    ASSERT_TRUE(daemon->isRunning()) << daemon->log();
    auto line = lookupLine();
    ASSERT_TRUE(line);
    auto version = [&] {
        return firstField(line->applicationsWithIdentifiers({ "com.example.tool" }), "com.example.tool", "version");
    };
    EXPECT_EQ(version(), "1.0");

    // Killed without a chance to say goodbye, so the line finds out only by losing its connection.
    kill(daemon->pid(), SIGKILL);
    daemon.reset();
    {
        // Set just while the new daemon starts and takes it over. Afterwards this process no
        // longer has it, so the client can learn the folder only from the daemon.
        ScopedEnvironment folders("PLATFORM_APPLICATIONS_DIRS", home.path("Other").c_str());
        daemon.emplace();
    }
    ASSERT_TRUE(daemon->isRunning()) << daemon->log();
    // The line has to notice the loss and reach the new daemon, which may take several lookups.
    EXPECT_TRUE(eventually([&] { return version() == "3.0"; }, 10)) << version();
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool", "3.1", "Other" });
    // Not polled: once connected, a change in the daemon's folder must show in the very next
    // lookup.
    EXPECT_EQ(version(), "3.1");
}

TEST(ApplicationLookups, WithAnApplicationsFolderMissingEveryLookupGoesToTheSession)
{
    ScopedPlatformHome home;
    writeBundle(home, { "Tool", "com.example.tool", {}, "Tool" });
    auto folders = home.path("Applications") + ":" + home.path("Missing");
    // Has to be set before the daemon starts, since a process gets its environment when it is
    // started.
    ScopedEnvironment environment("PLATFORM_APPLICATIONS_DIRS", folders.c_str());
    SessionDaemon daemon;
    ASSERT_TRUE(daemon.isRunning()) << daemon.log();
    auto line = lookupLine();
    ASSERT_TRUE(line);
    const std::vector<std::string> identifiers { "com.example.tool", "com.example.late" };
    ASSERT_TRUE(line->applicationsWithIdentifiers(identifiers));
    {
        StoppedDaemon stopped(daemon.pid(), *line);
        // The lookup just above succeeded, yet nothing was kept from it, so with the daemon
        // stopped there is no answer.
        EXPECT_EQ(line->applicationsWithIdentifiers(identifiers), std::nullopt);
    }
    // Makes the missing folder along with the bundle, so from the next lookup on answers may be
    // kept.
    writeBundle(home, { "Late", "com.example.late", {}, "Late", "1.0", "Missing" });
    auto found = line->applicationsWithIdentifiers(identifiers);
    EXPECT_EQ(firstField(found, "com.example.late", "bundlePath"), home.path("Missing/Late.app"));
    {
        StoppedDaemon stopped(daemon.pid(), *line);
        EXPECT_EQ(line->applicationsWithIdentifiers(identifiers), found) << "kept once every folder is there";
    }
}

} // namespace
