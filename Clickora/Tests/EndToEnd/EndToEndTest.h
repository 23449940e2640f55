#pragma once

#include "Accessibility.h"
#include "CGGeometry.h"
#include "DefaultsDomainStore.h"
#include "FinderDriver.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Base of the end-to-end tests: a fresh home, runtime folder and session daemon for each test, the staged
// application installed in the home's Applications folder with its first-run guide marked as finished, and
// the real executables (application, plug-in, Finder stand-in, tools) on top. The application and the daemon
// are stopped when the test ends.
class EndToEndTest : public testing::Test {
protected:
    EndToEndTest();
    ~EndToEndTest() override;

    std::string home() const { return m_home.home(); }
    std::string documents() const { return m_home.path("Documents"); }
    std::string desktop() const { return m_home.path("Desktop"); }
    std::string applicationPath() const { return m_home.path("Applications/Clickora.app"); }
    // Writes a file in Documents and returns its path.
    std::string makeFile(const std::string& name, const std::string& contents = "contents");

    // Lines answering the application's dialogs, in the order they are asked; read as they come.
    void answer(const std::vector<std::string>& lines);
    // The accessibility permission of the session, which the synthetic keystrokes need.
    void setAccessibility(bool granted);

    SessionResult request(const std::string& op, const Dictionary& arguments = {});
    bool openURL(const std::string& url);
    // The application's process, when it runs.
    std::optional<pid_t> applicationPid();
    // Waits for the application to run and to have finished launching (its log says so).
    bool waitForApplication();
    void quitApplication();
    // Processes running an executable of the installed bundles.
    std::vector<pid_t> installedProcesses() const;
    // The processes of this machine for which the test holds, given each one's /proc folder and executable.
    static std::vector<pid_t> processesWhere(
        const std::function<bool(const std::string& procFolder, const std::string& executable)>&);

    // The Finder stand-in hosting the installed plug-in, with a window on Documents; started on first use.
    FinderDriver& finder();
    // The top-level titles of the plug-in's menu of that kind for the selection ("---" for a separator).
    std::vector<std::string> menuTitles(const std::string& kind, const std::vector<std::string>& selection);
    // Clicks an item of a menu of that kind for the selection.
    SessionResult click(
        const std::string& kind, const std::vector<std::string>& selection, const std::vector<std::string>& titles);

    std::optional<std::string> pasteboardString();
    // Distributed notifications of that name from now on, as the session delivers them.
    void subscribe(const std::string& name);
    std::vector<Dictionary> notifications();
    // Stores the selection for one click, as the plug-in does, and returns the URL with the selection's token.
    std::string handOff(const std::string& url, const Value& selection);
    // The group suite's "FinderSyncSelectedUrls": the selections waiting for the application, by token.
    std::optional<Value> storedSelection();
    std::shared_ptr<DefaultsDomainStore> groupSuite();
    // Hands the path to the running application's Copy Path tool and waits until the pasteboard shows it;
    // what was sent before has been handled by then.
    bool copyPathThroughHandOff(const std::string& path);
    // The position of the Finder tool with that title in the stored toolbox list.
    std::optional<std::size_t> toolboxIndex(const std::string& finderToolType);
    // The dictionary stored under "config" in the application's standard defaults.
    Dictionary storedConfig();
    std::string applicationLog() const;
    std::string applicationLogPath() const;
    std::string daemonLog() const { return m_daemon ? m_daemon->log() : std::string(); }
    // The fixture's daemon process (another may serve the session after it died).
    pid_t daemonPid() const { return m_daemon ? m_daemon->pid() : -1; }
    // Every name below the home folder and below the temporary folder that is called "pwned".
    std::vector<std::string> pwnedFiles() const;
    // Sorted names in a folder.
    static std::vector<std::string> names(const std::string& folder);
    // The bytes of a file; empty when it cannot be read.
    static std::string contentsOf(const std::string& path);

    // The application's windows as a person meets them: in the session's window list, their elements read
    // through accessibility, and driven with the mouse and keyboard input posted through the session.
    struct ScreenWindow {
        std::int64_t number { 0 };
        CGRect bounds {};
        std::string name;
    };
    // Starts the application as from the Dock, with no URL to open: it shows its settings window.
    void launchApplication();
    // The application's frontmost window of the layer with that name (any when empty), waiting for it. Its
    // status item is a window of the status layer (25).
    std::optional<ScreenWindow> waitForApplicationWindow(
        const std::string& name = "", double seconds = 30, std::int64_t layer = 0);
    std::vector<AXUIElement> elements(const ScreenWindow&);
    // Waits for an element of the role whose label (title, else value) is that one (any when empty), in that
    // row when given, for which the test holds when given.
    std::optional<AXUIElement> waitForElement(const ScreenWindow&, const std::string& role, const std::string& label,
        const std::string& row = {}, const std::function<bool(const AXUIElement&)>& test = nullptr,
        double seconds = 30);
    // Waits for the element and clicks its centre (twice for a double click); a window covered there is first
    // brought to the front by a click on a part of it that shows.
    bool clickElement(const ScreenWindow&, const std::string& role, const std::string& label,
        const std::string& row = {}, int clicks = 1);
    // Waits for the element and turns the mouse wheel over its centre by the lines (positive: towards the top of
    // what it shows), which scrolls the scroll view there; a window covered there is first brought to the front.
    bool scrollElement(
        const ScreenWindow&, const std::string& role, const std::string& label, int lines, const std::string& row = {});
    // Opens the pop-up button that offers the item and chooses it from the menu (answered as typed).
    bool choosePopUpItem(const ScreenWindow&, const std::string& item);
    // Presses and releases the left button at the point (global coordinates, origin top left), as often as
    // asked, each press counting the clicks so far.
    void clickAt(CGPoint, int clicks = 1);
    // Moves the pointer to the point (global coordinates, origin top left) and turns the wheel there by the lines.
    void scrollAt(CGPoint, int lines);
    // One key press per character, as typed on a U.S. keyboard ('\n' is Return), to the active application.
    void typeText(const std::string&);

    // Polls the condition until it holds or the deadline (real seconds) passes.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 15);

private:
    // Brings the window to the front by a click on a part of it that shows, when another covers the point.
    bool uncover(const ScreenWindow&, CGPoint);
    // Waits for the element (an enabled one when asked) and gives its centre, its window uncovered there.
    std::optional<CGPoint> reachableCentre(
        const ScreenWindow&, const std::string& role, const std::string& label, const std::string& row, bool enabled);

    ScopedPlatformHome m_home;
    ScopedEnvironment m_answers;
    ScopedEnvironment m_language;
    ScopedEnvironment m_lang;
    ScopedEnvironment m_proxy;
    ScopedEnvironment m_secureProxy;
    ScopedEnvironment m_allProxy;
    std::unique_ptr<SessionDaemon> m_daemon;
    // The test's own line to the session: it follows the session to a new daemon, and starts none.
    std::shared_ptr<SocketSessionConnection> m_session;
    std::unique_ptr<FinderDriver> m_finder;
    std::mutex m_notificationsMutex;
    std::vector<Dictionary> m_notifications;
};
