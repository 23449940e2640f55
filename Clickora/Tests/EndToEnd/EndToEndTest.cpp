/*
 * Runs the installed application in a home folder of its own, against a session daemon started for
 * the test, and gives the tests the means to drive and observe it. Requests for launching, input
 * events, windows and notifications go through the one connection in m_session, while settings,
 * hand-offs and the log are read and written as files or defaults. Menu clicks go through a Finder
 * driver that is started on first use. Clicks on the application's own windows start from an
 * element's frame, make sure no other window covers its centre, and are then posted as mouse
 * events. The application works in other processes, so most effects are awaited by polling with
 * waitUntil, and answers to its prompts have to be queued before the action that raises them.
 */
#include "EndToEndTest.h"

#include "CGEvent.h"
#include "CGWindowList.h"
#include "DefaultsDomainStore.h"
#include "GroupContainer.h"
#include "NSPasteboard.h"
#include "NSUserDefaults.h"
#include "Session.h"
#include "SessionConnection.h"
#include "SessionProtocol.h"
#include "UCKeyboardLayout.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kQuitNotification = "NSNotificationNameQuitClickora_Clickora";

// A missing dictionary, a missing key and a value that is no number all read as 0, so a window
// listed without bounds becomes an empty rectangle at the origin.
double number(const Value* dictionary, const std::string& key)
{
    auto* found = dictionary ? dictionary->find(key) : nullptr;
    return found ? found->toDouble().value_or(0) : 0;
}

CGRect rectOf(const Value* bounds)
{
    return { { number(bounds, "X"), number(bounds, "Y") }, { number(bounds, "Width"), number(bounds, "Height") } };
}

CGPoint centre(const CGRect& rect) { return { CGRectGetMidX(rect), CGRectGetMidY(rect) }; }

Dictionary finishedGuide() { return { { "hasShown", Value(true) }, { "version", Value(std::string("2.4.2")) } }; }

} // namespace

// The environment is prepared before the body starts the daemon, and the launch requests later
// pass this process's environment on. The folders, the staged copy and the finished guide must
// likewise be in place before anything is launched.
EndToEndTest::EndToEndTest()
    : m_answers("PLATFORM_PRESENTER_ANSWERS", m_home.path("answers").c_str())
    , m_language("LANGUAGE", "en")
    , m_lang("LANG", "en_US.UTF-8")
    // Nothing the application starts (update check, reports) leaves the machine.
    , m_proxy("http_proxy", "http://127.0.0.1:9")
    , m_secureProxy("https_proxy", "http://127.0.0.1:9")
    , m_allProxy("ALL_PROXY", "http://127.0.0.1:9")
{
    for (auto* folder : { "Documents", "Desktop", "Downloads", "Pictures", "Music", "Movies", "Applications" })
        fs::create_directories(m_home.path(folder));
    // The file exists, empty, from the start; answer() later appends to it.
    std::ofstream(m_home.path("answers")).flush();
    // The bundle is copied into the test's home so that its processes can be told by their path,
    // which installedProcesses() relies on. Symbolic links stay links instead of being replaced by
    // what they point to.
    fs::copy(CLICKORA_STAGED_APP, applicationPath(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The first-run guide was finished on this machine.
    auto defaults = NSUserDefaults::initWithSuiteName(CLICKORA_BUNDLE_IDENTIFIER);
    defaults->setObject(Value(finishedGuide()), "GuidePages");
    defaults->synchronize();

    m_daemon = std::make_unique<SessionDaemon>();
    // The connection must not start a daemon itself, as the fixture owns the one it has to stop.
    // If connecting fails, m_session stays empty and each request() reports a failure instead of
    // crashing.
    m_session = SocketSessionConnection::connect({ .startDaemon = false });
    if (m_session) {
        m_session->setEventHandler([this](const std::string& event, const Dictionary& payload) {
            if (event != "notification")
                return;
            // The handler can run while the test's thread reads the list, so this lock and the one
            // in notifications() guard the same vector.
            std::lock_guard lock(m_notificationsMutex);
            m_notifications.push_back(payload);
        });
    }
}

// The order matters: the Finder driver and the application are quit while the session still works,
// since quitting is itself a request. Whatever remains is then killed, and only after that are the
// connection and the daemon taken down.
EndToEndTest::~EndToEndTest()
{
    if (m_finder)
        m_finder->quit();
    m_finder.reset();
    quitApplication();
    // A process of the installed bundles that is still there (it never reached the session, say) is killed.
    for (auto pid : installedProcesses()) {
        ADD_FAILURE() << "a process of the installed application was left running: " << pid;
        ::kill(pid, SIGKILL);
    }
    Session::setCurrent(nullptr);
    m_session.reset();
    if (m_daemon)
        m_daemon->stop();
    // A daemon that a client started after the fixture's one died is stopped too.
    if (auto other = SessionClient::connect({ .startDaemon = false, .requestTimeout = 5 })) {
        other->request("shutdown", {});
        // The socket file disappearing is the sign that the other daemon has ended. The wait is
        // limited to 10 seconds and its outcome is not checked.
        waitUntil([] { return access(SessionProtocol::socketPath().c_str(), F_OK) != 0; }, 10);
    }
}

// Creates or overwrites the file and returns its full path. The temporary stream is closed at the
// end of its statement, so the contents are written out before the caller clicks anything.
std::string EndToEndTest::makeFile(const std::string& name, const std::string& contents)
{
    auto path = documents() + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// Lines are added behind those of earlier calls, so one test can queue several answers, in the
// order in which the prompts will appear.
void EndToEndTest::answer(const std::vector<std::string>& lines)
{
    std::ofstream out(m_home.path("answers"), std::ios::app);
    for (auto& line : lines)
        out << line << "\n";
}

void EndToEndTest::setAccessibility(bool granted)
{
    auto result
        = request("setPermission", { { "kind", Value(std::string("accessibility")) }, { "granted", Value(granted) } });
    ASSERT_TRUE(result.ok()) << result.error;
}

// Without a connection the caller gets an ordinary failed result, so helpers such as
// applicationPid() simply find nothing.
SessionResult EndToEndTest::request(const std::string& op, const Dictionary& arguments)
{
    if (!m_session)
        return SessionResult::failure("sessionUnavailable");
    return m_session->request(op, arguments);
}

// As a process of the session opens it: an application it starts gets the opener's environment.
bool EndToEndTest::openURL(const std::string& url)
{
    return request("openURL", { { "url", Value(url) }, { "environment", SessionConnection::launchEnvironment() } })
        .ok();
}

// An application that is not running and a session that does not answer both give an empty result.
// The destructor therefore also looks through the process table instead of relying on this alone.
std::optional<pid_t> EndToEndTest::applicationPid()
{
    auto running = request("runningApplications");
    if (!running.value.array())
        return std::nullopt;
    for (auto& application : *running.value.array()) {
        auto* identifier = application.find("bundleIdentifier");
        auto* pid = application.find("pid");
        if (identifier && identifier->string() && *identifier->string() == CLICKORA_BUNDLE_IDENTIFIER && pid)
            return static_cast<pid_t>(pid->toInt64().value_or(0));
    }
    return std::nullopt;
}

bool EndToEndTest::waitForApplication()
{
    return waitUntil([&] { return applicationPid().has_value(); });
}

// Asks the application to quit through its own notification and does nothing if it is not listed
// as running. Ignoring the notification for 10 seconds counts as a test failure, and the process
// is then killed so that it cannot disturb the next test.
void EndToEndTest::quitApplication()
{
    // The process id is fetched before the request because it is still needed for the kill if the
    // application does not quit.
    auto pid = applicationPid();
    if (!pid)
        return;
    request("postNotification", { { "name", Value(kQuitNotification) } });
    if (!waitUntil([&] { return !applicationPid(); }, 10)) {
        ADD_FAILURE() << "the application did not quit on " << kQuitNotification;
        ::kill(*pid, SIGKILL);
        waitUntil([&] { return !applicationPid(); }, 5);
    }
}

std::vector<pid_t> EndToEndTest::installedProcesses() const
{
    // The closing slash keeps a neighbour whose name merely begins the same from matching:
    // "/x/A.app/" is no prefix of "/x/A.app2/run".
    auto bundle = applicationPath() + "/";
    return processesWhere([&](auto&, auto& executable) { return executable.rfind(bundle, 0) == 0; });
}

// Walks the process table and returns the processes for which the test accepts the folder and the
// executable's path.
std::vector<pid_t> EndToEndTest::processesWhere(
    const std::function<bool(const std::string& procFolder, const std::string& executable)>& test)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (auto& entry : fs::directory_iterator("/proc", error)) {
        auto name = entry.path().filename().string();
        // Process folders have names made of digits alone; other entries such as "self" or
        // "meminfo" are passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto executable = fs::read_symlink(entry.path() / "exe", error);
        // The link cannot be read for a process that has just ended or that belongs to another
        // user; such processes are skipped.
        if (!error && test(entry.path().string(), executable.string()))
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// The driver is created on the first call, so a test that never uses the Finder does not start
// one. Later calls return the same driver with whatever folder and selection it then has.
FinderDriver& EndToEndTest::finder()
{
    if (!m_finder) {
        m_finder = std::make_unique<FinderDriver>(FinderDriver::Options { .applicationPath = applicationPath() });
        auto opened = m_finder->open(documents());
        EXPECT_TRUE(opened.ok()) << opened.error;
    }
    return *m_finder;
}

// Returns the visible entries of the menu in order, with "---" for a separator and an empty string
// for an entry without a title. Hidden entries, separators included, are left out.
std::vector<std::string> EndToEndTest::menuTitles(const std::string& kind, const std::vector<std::string>& selection)
{
    std::vector<std::string> titles;
    finder().open(documents());
    auto selected = finder().select(selection);
    EXPECT_TRUE(selected.ok()) << selected.error;
    auto result = finder().menu(kind);
    EXPECT_TRUE(result.ok()) << result.error;
    auto* menu = result.value.find("menu");
    auto* items = menu ? menu->find("items") : nullptr;
    if (!items || !items->array())
        return titles;
    for (auto& item : *items->array()) {
        auto* separator = item.find("separator");
        auto* hidden = item.find("hidden");
        if (hidden && hidden->toBool().value_or(false))
            continue;
        auto* title = item.find("title");
        titles.push_back(separator && separator->toBool().value_or(false) ? "---"
                : title && title->string()                                ? *title->string()
                                                                          : "");
    }
    return titles;
}

// Goes through the steps a user would take and returns the result of the first one that fails, so
// the caller's check shows its error. The selection has to be made before the menu is asked for,
// because the menu is built for it.
SessionResult EndToEndTest::click(
    const std::string& kind, const std::vector<std::string>& selection, const std::vector<std::string>& titles)
{
    // The application's moves bring other windows to the front.
    auto opened = finder().open(documents());
    if (!opened.ok())
        return opened;
    auto selected = finder().select(selection);
    if (!selected.ok())
        return selected;
    auto menu = finder().menu(kind);
    if (!menu.ok())
        return menu;
    return finder().click(titles);
}

std::optional<std::string> EndToEndTest::pasteboardString()
{
    return NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
}

// Names the notification the session should report; its events then reach m_notifications through
// the handler set in the constructor. Subscribe before the action that posts it.
void EndToEndTest::subscribe(const std::string& name)
{
    auto result = request("subscribe", { { "name", Value(name) } });
    ASSERT_TRUE(result.ok()) << result.error;
}

// Returns a copy made under the lock, so the caller can go through it while further events arrive.
std::vector<Dictionary> EndToEndTest::notifications()
{
    std::lock_guard lock(m_notificationsMutex);
    return m_notifications;
}

// The group suite's file, as the application and its plug-in reach it (this process holds no entitlement).
std::shared_ptr<DefaultsDomainStore> EndToEndTest::groupSuite()
{
    auto container = containerPathForApplicationGroup(CLICKORA_APP_GROUP);
    return DefaultsDomainStore::storeForPath(
        container.value_or(home()) + "/Library/Preferences/" + CLICKORA_APP_GROUP + ".plist");
}

// Stores the selection in the group suite under a new token and returns the URL with that token
// added. The URL must already have a query, as the token is appended with "&".
std::string EndToEndTest::handOff(const std::string& url, const Value& selection)
{
    // The counter keeps tokens apart when several are made within the same second.
    static int clicks = 0;
    // The plug-in's form: the time it was stored, then a part of its own.
    auto token = fmt::format("{}-test{}", std::time(nullptr) - 978307200, ++clicks);
    groupSuite()->updateObject("FinderSyncSelectedUrls", [&](const std::optional<Value>& current) {
        // Selections still waiting under other tokens are kept and the new one is added to them. A
        // stored value that is no dictionary is replaced by a new dictionary.
        Dictionary pending = current && current->dictionary() ? *current->dictionary() : Dictionary {};
        pending.insert_or_assign(token, selection);
        return Value(std::move(pending));
    });
    return url + "&selection=" + token;
}

// Synchronizes before reading, so that what the application has removed or added in the meantime
// is seen. The result is empty when nothing is stored.
std::optional<Value> EndToEndTest::storedSelection()
{
    auto group = groupSuite();
    group->synchronize();
    return group->objectForKey("FinderSyncSelectedUrls");
}

// Has the application copy a path and reports whether it reached the pasteboard. The pasteboard
// must not hold that path beforehand, or the first wait would succeed without the application.
bool EndToEndTest::copyPathThroughHandOff(const std::string& path)
{
    auto index = toolboxIndex("Copy Path");
    if (!index)
        return false;
    // Sent again until it is seen, for a start that may still be under way.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Each attempt stores the selection under a fresh token and gets 3 seconds, so the ten
        // attempts wait about 30 seconds in all before giving up.
        openURL(handOff("Clickora://finderSync?type=5&index=" + std::to_string(*index), Value(Array { Value(path) })));
        if (waitUntil([&] { return pasteboardString() == path; }, 3))
            return true;
    }
    return false;
}

// The position in the stored list is the number that the hand-off URL carries as its index. The
// first match counts, and the result is empty when the list is not stored or has no such type.
std::optional<std::size_t> EndToEndTest::toolboxIndex(const std::string& finderToolType)
{
    auto config = storedConfig();
    auto found = config.find("toolboxList");
    if (found == config.end() || !found->second.array())
        return std::nullopt;
    auto& list = *found->second.array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* type = list[i].find("finderToolType");
        if (type && type->string() && *type->string() == finderToolType)
            return i;
    }
    return std::nullopt;
}

// Reads the settings anew on each call, as the application writes them from another process. An
// empty dictionary means that nothing is stored yet, which a test can poll for after a launch.
Dictionary EndToEndTest::storedConfig()
{
    auto defaults = NSUserDefaults::initWithSuiteName(CLICKORA_BUNDLE_IDENTIFIER);
    defaults->synchronize();
    return defaults->dictionaryForKey("config").value_or(Dictionary {});
}

std::string EndToEndTest::applicationLogPath() const
{
    return m_home.path("run") + "/" + CLICKORA_BUNDLE_IDENTIFIER + ".log";
}

// Returns an empty string while there is no log, so it can be used in any failure message and
// polled for a text.
std::string EndToEndTest::applicationLog() const
{
    std::ifstream in(applicationLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the path of each file or folder named exactly "pwned" that it finds, so an empty list is
// the expected outcome for a test that must not have created one.
std::vector<std::string> EndToEndTest::pwnedFiles() const
{
    std::vector<std::string> found;
    for (auto& root : { fs::path(home()), fs::temp_directory_path(), fs::current_path() }) {
        std::error_code error;
        // Only the folder itself below the shared folders; the whole tree below the home.
        if (root == fs::path(home())) {
            // The walk reports errors through the code instead of throwing, because the
            // application may remove folders while it is under way. A failed step turns the
            // iterator into the end iterator and finishes the walk.
            for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                if (it->path().filename() == "pwned")
                    found.push_back(it->path().string());
            }
        } else if (fs::exists(root / "pwned", error)) {
            found.push_back((root / "pwned").string());
        }
    }
    return found;
}

// A missing file reads as an empty string, just like an empty one; check for existence where the
// difference matters.
std::string EndToEndTest::contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lists files and folders directly inside the folder. They are sorted because the order of a
// directory iteration is unspecified and the tests compare whole lists.
std::vector<std::string> EndToEndTest::names(const std::string& folder)
{
    std::vector<std::string> result;
    std::error_code error;
    for (auto& entry : fs::directory_iterator(folder, error))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

// The condition is checked before the deadline, so it runs at least once even with a limit of 0.
// It is not interrupted: a slow condition can run past the limit, and success is then still
// reported.
bool EndToEndTest::waitUntil(const std::function<bool()>& condition, double seconds)
{
    // A steady clock is used so that a change of the system time neither shortens nor prolongs the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void EndToEndTest::launchApplication()
{
    // With this process's environment, so that it joins this session.
    auto result = request("launchApplication",
        { { "bundleIdentifier", Value(std::string(CLICKORA_BUNDLE_IDENTIFIER)) },
            { "environment", SessionConnection::launchEnvironment() } });
    ASSERT_TRUE(result.ok()) << result.error;
}

// Waits for a window that belongs to the application, lies on the given layer and has the given
// title; an empty name accepts any title. The session lists windows front to back, so the
// frontmost match is returned.
std::optional<EndToEndTest::ScreenWindow> EndToEndTest::waitForApplicationWindow(
    const std::string& name, double seconds, std::int64_t layer)
{
    std::optional<ScreenWindow> found;
    waitUntil(
        [&] {
            // The process id is looked up on each pass, so the wait can begin before the
            // application runs.
            auto pid = applicationPid();
            auto list = request("windowList");
            if (!pid || !list.value.array())
                return false;
            for (auto& entry : *list.value.array()) {
                auto* owner = entry.find(kCGWindowOwnerPID);
                auto* title = entry.find(kCGWindowName);
                auto windowName = title && title->string() ? *title->string() : std::string();
                auto* windowLayer = entry.find(kCGWindowLayer);
                if (!owner || owner->toInt64() != std::optional<std::int64_t>(*pid)
                    || (!name.empty() && windowName != name) || !windowLayer
                    || windowLayer->toInt64() != std::optional<std::int64_t>(layer))
                    continue;
                found = ScreenWindow { entry.find(kCGWindowNumber)->toInt64().value_or(0),
                    rectOf(entry.find(kCGWindowBounds)), windowName };
                return true;
            }
            return false;
        },
        seconds);
    return found;
}

// Takes a snapshot of the window's elements. Entries that cannot be read as an element are
// dropped, and a failed request gives an empty list, so a caller that polls just tries again.
std::vector<AXUIElement> EndToEndTest::elements(const ScreenWindow& window)
{
    std::vector<AXUIElement> result;
    auto reply = request("windowElements", { { "number", Value(window.number) } });
    if (!reply.value.array())
        return result;
    for (auto& form : *reply.value.array()) {
        if (auto element = AXUIElement::fromSessionForm(form))
            result.push_back(std::move(*element));
    }
    return result;
}

// An empty label or row and an empty test function match anything; only the role must be given.
// The frame in the result is the one seen at that moment, so look the element up again after the
// layout changes.
std::optional<AXUIElement> EndToEndTest::waitForElement(const ScreenWindow& window, const std::string& role,
    const std::string& label, const std::string& row, const std::function<bool(const AXUIElement&)>& test,
    double seconds)
{
    std::optional<AXUIElement> found;
    waitUntil(
        [&] {
            for (auto& element : elements(window)) {
                if (element.role == role && (label.empty() || element.label() == label)
                    && (row.empty() || element.row == row) && (!test || test(element))) {
                    found = element;
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

// Makes sure that a click at the point reaches this window, bringing it to the front if another
// one covers the point. Returns false if there is no suitable spot to click or the point remains
// covered.
bool EndToEndTest::uncover(const ScreenWindow& window, CGPoint point)
{
    // The windows in front of this one that cover the point, as the session lists them (front to back).
    auto covered = [&](CGPoint at) {
        auto list = request("windowList");
        if (!list.value.array())
            return false;
        for (auto& entry : *list.value.array()) {
            // Reaching the window itself before a covering one means that all the windows in front
            // of it leave the point free.
            if (entry.find(kCGWindowNumber)->toInt64() == std::optional<std::int64_t>(window.number))
                return false;
            if (CGRectContainsPoint(rectOf(entry.find(kCGWindowBounds)), at))
                return true;
        }
        return false;
    };
    if (!covered(point))
        return true;
    // A part that shows and holds no element, from the top edge down.
    auto shown = elements(window);
    // A spot on an element would trigger it, so the click that raises the window needs a place
    // with neither another window nor an element.
    auto free = [&](CGPoint at) {
        return !covered(at)
            && std::none_of(shown.begin(), shown.end(), [&](auto& e) { return CGRectContainsPoint(e.frame, at); });
    };
    std::optional<CGPoint> visible;
    auto& bounds = window.bounds;
    // Spots are tried row by row, 24 points apart and starting 6 points inside the edges: a window
    // whose top is at 100 is tried at 106, 130, 154 and so on. Both loops stop at the first hit,
    // and a gap narrower than the grid can be missed.
    for (double y = bounds.origin.y + 6; !visible && y < CGRectGetMaxY(bounds); y += 24) {
        for (double x = bounds.origin.x + 6; !visible && x < CGRectGetMaxX(bounds); x += 24) {
            if (free({ x, y }))
                visible = CGPoint { x, y };
        }
    }
    if (!visible)
        return false;
    clickAt(*visible);
    return waitUntil([&] { return !covered(point); });
}

std::optional<CGPoint> EndToEndTest::reachableCentre(
    const ScreenWindow& window, const std::string& role, const std::string& label, const std::string& row, bool enabled)
{
    // With enabled set, the wait lasts until the element can be used; without it, the condition is
    // true for each element. Clicks ask for an enabled one, scrolling does not.
    auto element = waitForElement(window, role, label, row, [&](auto& e) { return e.enabled || !enabled; });
    if (!element)
        return std::nullopt;
    auto point = centre(element->frame);
    if (!uncover(window, point))
        return std::nullopt;
    return point;
}

// True means that the element was found, could be reached and the click was posted. What the
// application makes of it has to be awaited separately.
bool EndToEndTest::clickElement(
    const ScreenWindow& window, const std::string& role, const std::string& label, const std::string& row, int clicks)
{
    auto point = reachableCentre(window, role, label, row, true);
    if (point)
        clickAt(*point, clicks);
    return point.has_value();
}

bool EndToEndTest::scrollElement(
    const ScreenWindow& window, const std::string& role, const std::string& label, int lines, const std::string& row)
{
    auto point = reachableCentre(window, role, label, row, false);
    if (point)
        scrollAt(*point, lines);
    return point.has_value();
}

// Chooses an item in whichever enabled pop-up button offers it and returns true once the button
// shows that item as its label.
bool EndToEndTest::choosePopUpItem(const ScreenWindow& window, const std::string& item)
{
    std::optional<AXUIElement> popUp;
    waitUntil([&] {
        for (auto& element : elements(window)) {
            // The search does not stop at a match, so if several buttons offer the item, the last
            // one listed is used.
            if (element.role == "AXPopUpButton" && element.enabled
                && std::find(element.items.begin(), element.items.end(), item) != element.items.end())
                popUp = element;
        }
        return popUp.has_value();
    });
    if (!popUp)
        return false;
    // The menu numbers its items from 1 in their order.
    auto index = std::find(popUp->items.begin(), popUp->items.end(), item) - popUp->items.begin();
    // The answer is queued before the click that opens the menu. For the third item the index is 2
    // and the line written is "3".
    answer({ std::to_string(index + 1) });
    if (!clickElement(window, "AXPopUpButton", popUp->label(), popUp->row))
        return false;
    // The label changes from the old choice to the new one, so the button is looked up by the item
    // and the unchanged row.
    return waitForElement(window, "AXPopUpButton", item, popUp->row).has_value();
}

// Moves the pointer to the point and then posts a press and a release for each click. The click
// state counts up, so two clicks are sent as down 1, up 1, down 2, up 2, which marks the second
// pair as a double click.
void EndToEndTest::clickAt(CGPoint point, int clicks)
{
    auto post = [&](CGEventType type, int clickState) {
        CGEvent event;
        event.type = type;
        event.location = point;
        event.button = kCGMouseButtonLeft;
        event.clickState = clickState;
        auto posted = request("postEvent", { { "event", Value(event.sessionForm()) } });
        EXPECT_TRUE(posted.ok()) << posted.error;
    };
    post(kCGEventMouseMoved, 0);
    for (int count = 1; count <= clicks; ++count) {
        post(kCGEventLeftMouseDown, count);
        post(kCGEventLeftMouseUp, count);
    }
}

void EndToEndTest::scrollAt(CGPoint point, int lines)
{
    auto moved = std::make_shared<CGEvent>();
    moved->type = kCGEventMouseMoved;
    moved->location = point;
    // The pointer is moved first so that it is over the element when the wheel event arrives.
    for (auto& event : { moved, CGEvent::scrollWheel(point, kCGScrollEventUnitLine, lines) }) {
        auto posted = request("postEvent", { { "event", Value(event->sessionForm()) } });
        EXPECT_TRUE(posted.ok()) << posted.error;
    }
}

// Types the text as key presses of the US layout, one byte at a time, so it should be plain ASCII.
// A character without a key is reported as a failure and the rest is still typed.
void EndToEndTest::typeText(const std::string& text)
{
    for (char c : text) {
        auto lower = static_cast<char32_t>(std::tolower(static_cast<unsigned char>(c)));
        // The lookup uses the lower-case letter, as both cases share a key, and a line break is
        // sent as key code 36, the Return key.
        auto code = c == '\n' ? std::optional<std::uint16_t>(36) : UCKeyboardLayout::us().keyCodeForCharacter(lower);
        // This tests whether there is a code, not its value: the letter "a" has key code 0.
        if (!code) {
            ADD_FAILURE() << "no key types " << c;
            continue;
        }
        for (auto type : { kCGEventKeyDown, kCGEventKeyUp }) {
            CGEvent event;
            event.type = type;
            event.keyCode = *code;
            // An upper-case letter differs from its lower-case form only by the Shift flag, which
            // is set on the press and on the release: "A" is the key of "a" with Shift.
            event.flags = std::isupper(static_cast<unsigned char>(c)) ? kCGEventFlagMaskShift : 0;
            auto posted = request("postEvent", { { "event", Value(event.sessionForm()) } });
            EXPECT_TRUE(posted.ok()) << posted.error;
        }
    }
}
