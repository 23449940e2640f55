/*
 * Obtains access to files the user grants and remembers it across launches through security-scoped
 * bookmarks. A request first tries a bookmark stored for the path or a folder above it; failing
 * that, it shows an open panel limited to one suggested location and makes a bookmark of the
 * choice. Bookmarks share one user-defaults dictionary keyed by absolute URL text, which each
 * change reads and writes back whole. The asynchronous request also keeps its panel in
 * m_openPanelModel, so that the root button can close it and ask again for "/".
 */
#include "QZFileAccess.h"

#include "AppInfo.h"
#include "DispatchQueue.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "NSOpenSavePanelDelegate.h"
#include "NSProcessInfo.h"
#include "NSString.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSView.h"
#include "PlatformPaths.h"
#include "Presenter.h"
#include "SecurityScopedBookmark.h"
#include "Selector.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iostream>

// The open panel's delegate: enables the suggested location and nothing else.
class QZFileAccessOpenPanelDelegate : public NSObject, public NSOpenSavePanelDelegate {
public:
    // The paths are the components of the same location as the URL, split once here because the
    // panel asks about many entries.
    QZFileAccessOpenPanelDelegate(std::shared_ptr<NSURL> url, std::vector<std::string> paths)
        : m_url(std::move(url))
        , m_paths(std::move(paths))
    {
    }
    const std::shared_ptr<NSURL>& url() const { return m_url; }
    const std::vector<std::string>& paths() const { return m_paths; }

    // Compares whole component lists: with /Users/me suggested, both /Users and /Users/me/Docs are
    // disabled.
    bool panelShouldEnableURL(const NSSavePanel&, const NSURL& url) override
    {
        return NSString::pathComponents(url.path()) == m_paths;
    }

private:
    std::shared_ptr<NSURL> m_url;
    std::vector<std::string> m_paths;
};

namespace {

constexpr const char* kBookmarksKey = "QZBookmarkDatas";
// Without UI, resolving a bookmark fails instead of putting up a system dialog of its own.
constexpr std::uint64_t kResolutionOptions
    = NSURLBookmarkResolutionWithSecurityScope | NSURLBookmarkResolutionWithoutUI;

std::string text(const std::string& key)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "QZFileAccess");
}

// Replaces only the first %@ and returns a string without one unchanged. With the app name Demo,
// "Let %@ read" has its marker at index 4 and becomes "Let Demo read".
std::string withAppName(std::string format)
{
    auto at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, kApp_Name());
    return format;
}

// Yields true below 14.8, false for the rest of 14.x, true from 15.0 up to but not including 15.7,
// and false from there on. So 14.7 and 15.6 give true, while 14.8 and 15.7 give false.
bool rootGrantPossible()
{
    auto version = NSProcessInfo::processInfo()->operatingSystemVersion();
    // Compares major and minor only: 14.7.9 still counts as before 14.8.
    auto before = [&](long major, long minor) {
        return version.majorVersion < major || (version.majorVersion == major && version.minorVersion < minor);
    };
    if (before(14, 8))
        return true;
    // Must come before the last test: 14.8 is also before 15.7 and would otherwise pass it.
    if (before(15, 0))
        return false;
    return before(15, 7);
}

// An absolute path starts with a "/" component, which is dropped here: /Users/me becomes {Users,
// me}, and "/" alone becomes an empty list.
std::vector<std::string> componentsWithoutRoot(const std::string& path)
{
    auto components = NSString::pathComponents(path);
    std::erase(components, "/");
    return components;
}

// The top-level folder above a path; the folder holding the users' homes (the platform's "/Users") keeps
// the user's own folder below it.
std::string topLevelFolder(const std::string& path)
{
    // With a home of /Users/me, /Users/me/Docs gives /Users/me, /Applications/X.app gives
    // /Applications, and /Users gives /Users.
    auto usersFolder = NSString::deletingLastPathComponent(PlatformPaths::homeDirectory());
    auto users = componentsWithoutRoot(usersFolder);
    auto components = componentsWithoutRoot(path);
    // The root has no top-level folder, so the users' folder stands in for it. This also keeps
    // components[0] below in range.
    if (components.empty())
        return usersFolder;
    // Strictly longer, so that one component past the prefix exists for the range below, which
    // takes users.size() + 1 of them.
    if (components.size() > users.size() && std::equal(users.begin(), users.end(), components.begin())) {
        std::vector<std::string> home(components.begin(), components.begin() + users.size() + 1);
        return "/" + fmt::format("{}", fmt::join(home, "/"));
    }
    return "/" + components[0];
}

void printError(const char* what, const NSError& error)
{
    std::cout << what << error.localizedDescription << std::endl;
}

}

// Created on the first call. The object must be owned by a shared_ptr, because the panel code uses
// weak_from_this and shared_from_this.
std::shared_ptr<QZFileAccess> QZFileAccess::shared()
{
    static auto instance = std::make_shared<QZFileAccess>();
    return instance;
}

// The system version is tested once, at construction.
QZFileAccess::QZFileAccess()
    : m_rootPathAuthIsAvailable(rootGrantPossible())
{
}

// The name must match the one addRootOption gives its button, or the click will not reach
// authRootPath.
const SelectorTable* QZFileAccess::selectorTable() const
{
    static const SelectorTable table(
        NSObject::selectorTable(), { SelectorTable::action("authRootPath:", &QZFileAccess::authRootPath) });
    return &table;
}

// Returns the dictionary by value, so callers edit their own copy and must write it back. A
// missing key reads as an empty dictionary.
Dictionary QZFileAccess::storedBookmarks() const
{
    return NSUserDefaults::standardUserDefaults()->dictionaryForKey(kBookmarksKey).value_or(Dictionary {});
}

std::optional<Data> QZFileAccess::bookmarkData(const std::shared_ptr<NSURL>& start) const
{
    auto bookmarks = storedBookmarks();
    auto lookUp = [&](const NSURL& url) -> std::optional<Data> {
        auto found = bookmarks.find(url.absoluteString());
        // An entry that holds something other than data counts as missing, and the search goes on
        // upwards.
        if (found == bookmarks.end() || !found->second.data())
            return std::nullopt;
        return *found->second.data();
    };
    auto url = start;
    // Stops at "/", whose path is one character long, so the walk cannot go on for ever; the root
    // itself is looked up after the loop.
    while (url && url->path().size() > 1) {
        if (auto data = lookUp(*url))
            return data;
        url = url->URLByDeletingLastPathComponent();
    }
    return url ? lookUp(*url) : std::nullopt;
}

void QZFileAccess::removeBookmark(const NSURL& url)
{
    auto bookmarks = storedBookmarks();
    bookmarks.erase(url.absoluteString());
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(bookmarks), kBookmarksKey);
    defaults->synchronize();
}

void QZFileAccess::saveBookmark(const Data& data, const NSURL& url)
{
    auto bookmarks = storedBookmarks();
    bookmarks[url.absoluteString()] = Value(data);
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(bookmarks), kBookmarksKey);
    defaults->synchronize();
}

// The bookmark is made even for a temporary grant, and failure to make it fails the call. With
// temp set it is not stored, so the grant does not outlast the process.
bool QZFileAccess::startAccess(const NSURL& url, bool temp)
{
    NSError error;
    auto data = SecurityScopedBookmark::bookmarkData(url, NSURLBookmarkCreationWithSecurityScope, &error);
    if (!data) {
        printError("Error saving bookmark data: ", error);
        return false;
    }
    if (!temp)
        saveBookmark(*data, url);
    return SecurityScopedBookmark::startAccessing(url);
}

bool QZFileAccess::loadAccess(const std::string& path) { return loadAccess(*NSURL::fileURLWithPath(path)); }

bool QZFileAccess::loadAccess(const NSURL& url)
{
    // Rebuilt from its text because the lookup takes a shared pointer and only a reference is at
    // hand.
    auto data = bookmarkData(NSURL::URLWithString(url.absoluteString()));
    if (!data)
        return false;
    bool stale = false;
    NSError error;
    auto resolved = SecurityScopedBookmark::resolve(*data, kResolutionOptions, &stale, &error);
    if (!resolved) {
        printError("Error resolving bookmark data: ", error);
        removeBookmark(url);
        return false;
    }
    // A stale bookmark still resolves, so the resolved URL is used to make a new one. That is
    // stored under the resolved URL, which may differ from the one asked for if the item has
    // moved.
    if (stale) {
        removeBookmark(url);
        return startAccess(*resolved, false);
    }
    return SecurityScopedBookmark::startAccessing(*resolved);
}

void QZFileAccess::loadAllAccessPath()
{
    // Iterates over a copy, so removing and saving entries inside the loop does not disturb it. An
    // entry that fails is skipped and the rest still load.
    for (auto& [key, value] : storedBookmarks()) {
        auto url = NSURL::URLWithString(key);
        if (!url)
            continue;
        auto data = bookmarkData(url);
        if (!data)
            continue;
        bool stale = false;
        NSError error;
        auto resolved = SecurityScopedBookmark::resolve(*data, kResolutionOptions, &stale, &error);
        if (!resolved) {
            printError("Error resolving bookmark data: ", error);
            removeBookmark(*url);
            continue;
        }
        // The old entry is removed before the new one is saved. When both have the same URL, the
        // reverse order would delete the fresh bookmark.
        if (stale) {
            removeBookmark(*url);
            auto fresh
                = SecurityScopedBookmark::bookmarkData(*resolved, NSURLBookmarkCreationWithSecurityScope, &error);
            if (!fresh) {
                printError("Error saving bookmark data: ", error);
                continue;
            }
            saveBookmark(*fresh, *resolved);
        }
        SecurityScopedBookmark::startAccessing(*resolved);
    }
}

// Returns nothing when a stored bookmark has already opened access, so callers take an empty
// result as success and show no panel.
std::optional<QZFileAccess::OpenPanelModel> QZFileAccess::makeOpenPanelModel(const NSURL& url)
{
    // Normalised first, so that different spellings of one location lead to the same bookmark
    // lookup and the same suggestion.
    auto targetPath = NSString::resolvingSymlinksInPath(NSString::standardizingPath(url.path()));
    auto target = NSURL::fileURLWithPath(targetPath);
    if (auto data = bookmarkData(target)) {
        bool stale = false;
        NSError error;
        auto resolved = SecurityScopedBookmark::resolve(*data, kResolutionOptions, &stale, &error);
        if (!resolved) {
            printError("Error resolving bookmark data: ", error);
            removeBookmark(*target);
        } else if (!stale) {
            // If access does not start, control falls through and the user is asked.
            if (SecurityScopedBookmark::startAccessing(*resolved))
                return std::nullopt;
        } else {
            removeBookmark(*target);
            if (startAccess(*resolved, false))
                return std::nullopt;
        }
    }

    auto fileManager = NSFileManager::defaultManager();
    auto suggested = targetPath;
    // The panel can only show what exists, so this climbs to the nearest existing folder: for
    // /Users/me/new/a.txt with no "new" folder, it suggests /Users/me. The length test stops it at
    // "/".
    while (suggested.size() > 1 && !fileManager->fileExistsAtPath(suggested))
        suggested = NSString::deletingLastPathComponent(suggested);
    // Widens the suggestion, for example from /Users/me/Docs/a.txt to /Users/me, so one grant
    // covers more.
    if (!m_rootPathAuthIsAvailable)
        suggested = topLevelFolder(suggested);

    auto suggestedURL = NSURL::fileURLWithPath(suggested);
    auto delegate = std::make_shared<QZFileAccessOpenPanelDelegate>(suggestedURL, NSString::pathComponents(suggested));
    auto panel = NSOpenPanel::openPanel();
    panel->setCanCreateDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    // Callers read a single URL from the panel.
    panel->setAllowsMultipleSelection(false);
    panel->setPrompt(text("File access prompt"));
    panel->setTitle(text("File access title"));
    panel->setMessage(withAppName(text("File access message")));
    panel->setShowsHiddenFiles(false);
    panel->setExtensionHidden(false);
    panel->setDirectoryURL(suggestedURL);
    panel->setDelegate(delegate);
    // The model carries the delegate along with the panel because AppKit panels do not retain
    // their delegates.
    return OpenPanelModel { panel, delegate, nullptr, false };
}

bool QZFileAccess::requestAccess(const std::string& path, bool temp)
{
    return requestAccess(*NSURL::fileURLWithPath(path), temp);
}

// Blocks in a modal panel until the user answers; cancelling gives false. This form never adds the
// root button.
bool QZFileAccess::requestAccess(const NSURL& url, bool temp)
{
    auto model = makeOpenPanelModel(url);
    if (!model)
        return true;
    NSApplication::sharedApplication()->activate(true);
    if (model->openPanel->runModal() != NSModalResponseOK)
        return false;
    auto chosen = model->openPanel->URL();
    return chosen && startAccess(*chosen, temp);
}

void QZFileAccess::requestAccess(const std::string& path, bool temp, Completion completion)
{
    requestAccess(*NSURL::fileURLWithPath(path), temp, std::move(completion));
}

void QZFileAccess::requestAccess(const NSURL& url, bool temp, Completion completion)
{
    auto model = makeOpenPanelModel(url);
    // Completion runs before this call returns when access is already there, so callers must be
    // ready for both timings.
    if (!model) {
        if (completion)
            completion(true);
        return;
    }
    model->completionHandler = std::move(completion);
    model->tempAuth = temp;
    m_openPanelModel = model;
    auto panel = model->openPanel;
    // Offered only when the system version allows it, the suggestion is not already "/", and the
    // option is switched on.
    if (m_rootPathAuthIsAvailable && model->delegate->url()->path() != "/" && m_allowRootOption)
        addRootOption(*panel);

    NSApplication::sharedApplication()->activate(true);
    // Weak, so an open panel does not keep this object alive; if the object is gone, the
    // completion is not called.
    std::weak_ptr<NSObject> weak = weak_from_this();
    // Each panel completes its own request: one shown while another was open replaces the pending model, but the
    // earlier panel still answers for the click that opened it.
    panel->beginWithCompletionHandler([weak, own = *model](NSModalResponse response) {
        auto self = std::static_pointer_cast<QZFileAccess>(weak.lock());
        if (!self)
            return;
        bool granted = false;
        if (response == NSModalResponseOK) {
            auto chosen = own.openPanel->URL();
            granted = chosen && self->startAccess(*chosen, own.tempAuth);
        }
        // Clears the pending model only if it still belongs to this panel. It happens before the
        // completion runs, so a new request started from there keeps its own model.
        if (self->m_openPanelModel && self->m_openPanelModel->openPanel == own.openPanel)
            self->m_openPanelModel.reset();
        if (own.completionHandler)
            own.completionHandler(granted);
    });
}

void QZFileAccess::addRootOption(NSOpenPanel& panel)
{
    auto self = shared_from_this();
    auto button = NSButton::buttonWithTitle(text("Authorization root directory"), self, std::string("authRootPath:"));
    button->setBezelColor(NSColor::controlAccentColor());
    button->sizeToFit();
    auto label = NSTextField::wrappingLabelWithString(withAppName(text("Authorization root directory message")));
    label->sizeToFit();
    // Laid out as the constraints say: the container 30 points taller than the label, the button 20 from
    // the leading edge and centred, the label 10 after the button and centred on it.
    auto buttonSize = button->frame().size;
    auto labelSize = label->frame().size;
    // With a 120 by 24 button and a 200 by 40 label, the container is 20 + 120 + 10 + 200 + 20 =
    // 370 wide and 70 tall, the button sits at (20, 23) and the label at (150, 15).
    double height = labelSize.height + 30;
    auto container
        = std::make_shared<NSView>(NSRect { { 0, 0 }, { 20 + buttonSize.width + 10 + labelSize.width + 20, height } });
    button->setFrameOrigin({ 20, (height - buttonSize.height) / 2 });
    label->setFrameOrigin({ 20 + buttonSize.width + 10, (height - labelSize.height) / 2 });
    container->addSubview(button);
    container->addSubview(label);
    panel.setAccessoryView(container);
}

void QZFileAccess::authRootPath(const NSObjectRef& sender)
{
    // Disabled at once, so a second click cannot queue another root request.
    if (auto control = std::dynamic_pointer_cast<NSControl>(sender))
        control->setEnabled(false);
    if (m_openPanelModel)
        m_openPanelModel->openPanel->close();
    std::weak_ptr<NSObject> weak = weak_from_this();
    // The pending model is looked up again after 0.2 seconds, and the root is requested only if
    // one is still there with a completion handler.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.2, [weak] {
        auto self = std::static_pointer_cast<QZFileAccess>(weak.lock());
        if (!self || !self->m_openPanelModel || !self->m_openPanelModel->completionHandler)
            return;
        // Copied because the new request may replace the stored model. As its suggestion is "/",
        // the new panel gets no root button.
        auto model = *self->m_openPanelModel;
        self->requestAccess(*NSURL::fileURLWithPath("/"), model.tempAuth, model.completionHandler);
    });
}

void QZFileAccess::cancelAccess(const std::string& path) { cancelAccess(*NSURL::fileURLWithPath(path)); }

// Removes only the entry under exactly this URL; a bookmark stored for a folder above it stays.
void QZFileAccess::cancelAccess(const NSURL& url) { removeBookmark(url); }

// Drops the whole dictionary, after which storedBookmarks returns an empty one.
void QZFileAccess::cancelAllAccess()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kBookmarksKey);
    defaults->synchronize();
}
