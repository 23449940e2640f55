/*
 * Serves workspace requests mostly by asking the session connection to open, launch and list
 * things, and the rest from the file system, Finder metadata, a defaults domain and distributed
 * notifications. Traffic the other way comes through session listeners registered in the
 * constructor: URLs and reopen requests go to handlers, volume changes become notifications on the
 * workspace's own center. m_mutex guards the handlers and the URLs that came before a handler was
 * set; handlers run with it released.
 */
#include "NSWorkspace.h"

#include "DispatchQueue.h"
#include "FinderMetadata.h"
#include "NSBundle.h"
#include "NSDistributedNotificationCenter.h"
#include "NSImage.h"
#include "NSRunningApplication.h"
#include "NSScreen.h"
#include "NSString.h"
#include "NSUserDefaults.h"
#include "PlatformPaths.h"
#include "Session.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {

// setDesktopImageURL() writes this domain and desktopImageURLForScreen() reads it, so both must
// keep using the same domain and key.
constexpr const char* kDesktopDomain = "com.apple.desktop";
// Display identifier (decimal) to picture path.
constexpr const char* kDesktopImagesKey = "ImageFilePaths";

// A null screen means the main screen. With no screen at all, or one without a number, the key is
// "0", so a picture stored in that state is still found by a later lookup in the same state.
std::string screenKey(const std::shared_ptr<NSScreen>& screen)
{
    auto shown = screen ? screen : NSScreen::mainScreen();
    if (!shown)
        return "0";
    auto description = shown->deviceDescription();
    auto* number = description.count("NSScreenNumber") ? &description.at("NSScreenNumber") : nullptr;
    return number ? number->description() : "0";
}

// The size of the icons the workspace gives, in points.
constexpr NSSize kIconSize { 32, 32 };

// A new image of the icon size holding the image's representations (shared, not copied).
std::shared_ptr<NSImage> iconOfImage(const NSImage& image)
{
    // A separate image keeps a caller who resizes the result or adds to it from changing the one
    // genericIcon() holds for the whole process.
    auto icon = std::make_shared<NSImage>(kIconSize);
    for (auto& rep : image.representations())
        icon->addRepresentation(rep);
    return icon;
}

// One of the platform's generic icons (GenericFolderIcon, ...), read once per process; nullptr when missing.
std::shared_ptr<NSImage> genericIcon(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<NSImage>> icons;
    // Held across the file read too, so two threads asking for the same icon read it once.
    std::lock_guard lock(mutex);
    auto found = icons.find(name);
    if (found == icons.end()) {
        auto image = NSImage::imageWithContentsOfFile(PlatformPaths::resourcesDirectory() + "/" + name + ".icns");
        // A failed read is stored as nullptr, so a missing icon file is not tried again in this
        // process.
        found = icons.emplace(name, std::move(image)).first;
    }
    return found->second;
}

// The application's own icon: the file its Info.plist names under CFBundleIconFile in its resources (".icns"
// when the name has no extension). A name that leads out of the resources folder names nothing.
std::shared_ptr<NSImage> applicationIcon(const std::string& path)
{
    auto bundle = NSBundle::bundleWithPath(path);
    auto value = bundle ? bundle->objectForInfoDictionaryKey("CFBundleIconFile") : std::nullopt;
    // With no bundle there is no value and so no name, which is why the bundle can be used
    // unchecked after the return below.
    auto* name = value ? value->string() : nullptr;
    if (!name)
        return nullptr;
    auto extension = NSString::pathExtension(*name);
    // Both "App" and "App.icns" end up as resource "App" of type "icns"; another extension is kept
    // as the type.
    auto file = bundle->pathForResource(
        extension.empty() ? *name : NSString::deletingPathExtension(*name), extension.empty() ? "icns" : extension);
    return file ? NSImage::imageWithContentsOfFile(*file) : nullptr;
}

std::optional<NSError> sessionError(const SessionResult& result)
{
    if (result.ok())
        return std::nullopt;
    return NSError { NSCocoaErrorDomain, 1, "The application could not be opened: " + result.error };
}

// Builds the object from the pid in the launch answer and the bundle's Info.plist, without asking
// the session again. A failed launch gives nullptr, and so does an answer without a pid. A bundle
// without an identifier yields an empty one, while a missing CFBundleName leaves "name" out.
std::shared_ptr<NSRunningApplication> runningFromLaunch(const SessionResult& result, const std::string& bundlePath)
{
    auto* pid = result.ok() ? result.value.find("pid") : nullptr;
    if (!pid)
        return nullptr;
    Dictionary description { { "pid", *pid }, { "bundlePath", Value(bundlePath) } };
    if (auto bundle = NSBundle::bundleWithPath(bundlePath)) {
        description["bundleIdentifier"] = Value(bundle->bundleIdentifier().value_or(""));
        if (auto name = bundle->objectForInfoDictionaryKey("CFBundleName"))
            description["name"] = *name;
    }
    return std::make_shared<NSRunningApplication>(description);
}

// Turns a launch request into the plain values the session takes: URLs travel as text and null
// ones are dropped.
Dictionary launchArguments(const NSURL& applicationURL, const NSWorkspaceOpenConfiguration& configuration,
    const std::vector<std::shared_ptr<NSURL>>& urls)
{
    Array arguments(configuration.arguments.begin(), configuration.arguments.end());
    Array urlTexts;
    for (auto& url : urls) {
        if (url)
            urlTexts.push_back(Value(url->absoluteString()));
    }
    return { { "bundlePath", Value(applicationURL.path()) }, { "arguments", Value(arguments) },
        { "urls", Value(urlTexts) }, { "newInstance", Value(configuration.createsNewApplicationInstance) },
        { "activates", Value(configuration.activates) } };
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that can't be
// examined counts as none.
bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A link whose target is gone does not exist by this test.
bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

std::shared_ptr<NSWorkspace> NSWorkspace::sharedWorkspace()
{
    // Made as a shared_ptr because posting notifications calls shared_from_this(), which needs a
    // shared owner.
    static const auto workspace = std::make_shared<NSWorkspace>();
    return workspace;
}

NSWorkspace::NSWorkspace()
    : m_notificationCenter(std::make_shared<NSNotificationCenter>())
{
    // The shared workspace lives for the process; its listeners capture no owner.
    auto* self = this;
    m_listeners.push_back(Session::addListener("openURL", [self](const Dictionary& p) { self->receiveURL(p); }));
    m_listeners.push_back(Session::addListener("reopen", [self](const Dictionary&) {
        std::function<void()> handler;
        {
            std::lock_guard lock(self->m_mutex);
            // Copied under the lock and called after it is released, so the handler may itself
            // call setReopenHandler().
            handler = self->m_reopenHandler;
        }
        if (handler)
            handler();
    }));
    m_listeners.push_back(Session::addListener(
        "volumeMounted", [self](const Dictionary& p) { self->receiveVolume(NSWorkspaceDidMountNotification, p); }));
    m_listeners.push_back(Session::addListener(
        "volumeUnmounted", [self](const Dictionary& p) { self->receiveVolume(NSWorkspaceDidUnmountNotification, p); }));
}

// Passes one URL to the handler, or queues it while there is none. A payload without a usable URL
// is dropped.
void NSWorkspace::receiveURL(const Dictionary& payload)
{
    auto text = payload.count("url") ? payload.at("url").toString() : std::nullopt;
    auto url = text ? NSURL::URLWithString(*text) : nullptr;
    if (!url)
        return;
    OpenURLsHandler handler;
    {
        std::lock_guard lock(m_mutex);
        if (!m_openURLsHandler) {
            // Kept in order of arrival until setOpenURLsHandler() hands the queue over.
            m_pendingURLs.push_back(url);
            return;
        }
        handler = m_openURLsHandler;
    }
    handler({ url });
}

// Installs the handler and gives it the waiting URLs in a single call before returning their
// number: with three queued, it gets one list of three and the result is 3. An empty handler
// leaves the queue alone, and later URLs join it.
std::size_t NSWorkspace::setOpenURLsHandler(OpenURLsHandler handler)
{
    std::vector<std::shared_ptr<NSURL>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_openURLsHandler = handler;
        // Emptied under the same lock that stores the handler, so a URL arriving meanwhile is
        // either in this batch or goes to the new handler, never both and never lost.
        if (handler)
            pending.swap(m_pendingURLs);
    }
    if (!pending.empty())
        handler(pending);
    return pending.size();
}

void NSWorkspace::setReopenHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_reopenHandler = std::move(handler);
}

void NSWorkspace::receiveVolume(const NSNotificationName& name, const Dictionary& payload)
{
    auto path = payload.count("path") ? payload.at("path").toString().value_or("") : "";
    auto volumeName = payload.count("name") ? payload.at("name").toString().value_or("") : "";
    Dictionary userInfo { { NSDevicePathKey, Value(path) }, { NSWorkspaceVolumeLocalizedNameKey, Value(volumeName) },
        { NSWorkspaceVolumeURLKey, Value(NSURL::fileURLWithPath(path, true)->absoluteString()) } };
    // The workspace is the sender, so observers can filter on it; mounts and unmounts differ only
    // in the name.
    m_notificationCenter->postNotificationName(name, shared_from_this(), userInfo);
}

// File URLs take the openFile() path, so application bundles are launched and missing files fail
// without asking the session.
bool NSWorkspace::openURL(const NSURL& url)
{
    if (url.isFileURL())
        return openFile(url.path());
    auto connection = Session::current();
    return connection && connection->openURL(url.absoluteString()).ok();
}

std::vector<std::shared_ptr<NSURL>> NSWorkspace::mountedVolumeURLs()
{
    // The root volume comes first and is returned even when the session gives no answer.
    std::vector<std::shared_ptr<NSURL>> urls { NSURL::fileURLWithPath("/", true) };
    auto result = Session::request("volumes");
    if (!result.ok() || !result.value.array())
        return urls;
    for (auto& volume : *result.value.array()) {
        auto* path = volume.find("path");
        auto text = path ? path->toString() : std::nullopt;
        if (text && !text->empty())
            urls.push_back(NSURL::fileURLWithPath(*text, true));
    }
    return urls;
}

// Launches application bundles and hands everything else to the session as a URL. An empty or
// missing path fails first.
bool NSWorkspace::openFile(const std::string& path)
{
    if (path.empty() || !exists(path))
        return false;
    auto url = NSURL::fileURLWithPath(path, isDirectory(path));
    // Both tests are needed: a plain file that happens to be named "x.app" is opened as a
    // document, not launched.
    if (url->pathExtension() == "app" && isDirectory(path))
        return launchApplicationAtURL(*url, {}) != nullptr;
    auto connection = Session::current();
    return connection && connection->openURL(url->absoluteString()).ok();
}

bool NSWorkspace::openFile(const std::string& path, const std::string& applicationName)
{
    std::string name = applicationName;
    // "Preview.app" becomes "Preview". The length test leaves a bare ".app" as it is instead of
    // cutting it to nothing.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
        name.resize(name.size() - 4);
    if (path.empty() || name.empty() || !exists(path))
        return false;
    auto url = NSURL::fileURLWithPath(path, isDirectory(path));
    auto connection = Session::current();
    return connection
        && connection
               ->launchApplication(
                   { { "name", Value(name) }, { "urls", Value(Array { Value(url->absoluteString()) }) } })
               .ok();
}

std::shared_ptr<NSRunningApplication> NSWorkspace::launchApplicationAtURL(
    const NSURL& applicationURL, const NSWorkspaceOpenConfiguration& configuration, NSError* error)
{
    auto connection = Session::current();
    // A missing connection is turned into a failed result, so both kinds of failure take the same
    // path below.
    auto result = connection ? connection->launchApplication(launchArguments(applicationURL, configuration, {}))
                             : SessionResult::failure("sessionUnavailable");
    // The caller's error is written only on failure; after success it still holds whatever it held
    // before.
    if (auto failure = sessionError(result); failure && error)
        *error = *failure;
    return runningFromLaunch(result, applicationURL.path());
}

// The launch request is made on the calling thread before this returns; only the completion is put
// off, to the main queue. It therefore never runs inside this call, even when the launch fails at
// once.
void NSWorkspace::openURLs(const std::vector<std::shared_ptr<NSURL>>& urls, const NSURL& applicationURL,
    const NSWorkspaceOpenConfiguration& configuration, OpenCompletion completion)
{
    auto connection = Session::current();
    auto result = connection ? connection->launchApplication(launchArguments(applicationURL, configuration, urls))
                             : SessionResult::failure("sessionUnavailable");
    auto running = runningFromLaunch(result, applicationURL.path());
    auto error = sessionError(result);
    // Without a completion the launch has still been requested; its outcome is dropped.
    if (!completion)
        return;
    DispatchQueue::main()->async([completion, running, error] { completion(running, error); });
}

void NSWorkspace::openApplicationAtURL(
    const NSURL& applicationURL, const NSWorkspaceOpenConfiguration& configuration, OpenCompletion completion)
{
    openURLs({}, applicationURL, configuration, std::move(completion));
}

bool NSWorkspace::launchApplication(const std::string& name)
{
    auto connection = Session::current();
    return connection && connection->launchApplication({ { "name", Value(name) } }).ok();
}

// The options are bit flags. The second one is negative, so with options 0 the session is told
// newInstance false and activates true.
bool NSWorkspace::launchAppWithBundleIdentifier(const std::string& bundleIdentifier, unsigned options)
{
    auto connection = Session::current();
    return connection
        && connection
               ->launchApplication({ { "bundleIdentifier", Value(bundleIdentifier) },
                   { "newInstance", Value(bool(options & NSWorkspaceLaunchNewInstance)) },
                   { "activates", Value(!(options & NSWorkspaceLaunchWithoutActivation)) } })
               .ok();
}

std::vector<std::shared_ptr<NSURL>> NSWorkspace::URLsForApplicationsWithBundleIdentifier(
    const std::string& bundleIdentifier)
{
    // The lookup is certain to find an entry, since the batch call makes one for each identifier
    // asked for.
    return std::move(URLsForApplicationsWithBundleIdentifiers({ bundleIdentifier })[bundleIdentifier]);
}

std::map<std::string, std::vector<std::shared_ptr<NSURL>>> NSWorkspace::URLsForApplicationsWithBundleIdentifiers(
    const std::vector<std::string>& bundleIdentifiers)
{
    std::map<std::string, std::vector<std::shared_ptr<NSURL>>> urls;
    // Creates an empty list per identifier, so callers find each key even if nothing is installed
    // or the session can't be reached.
    for (auto& identifier : bundleIdentifiers)
        urls[identifier];
    auto connection = Session::current();
    auto answers = connection ? connection->applicationsWithIdentifiers(bundleIdentifiers) : std::nullopt;
    if (!answers)
        return urls;
    for (auto& [identifier, applications] : *answers) {
        for (auto& application : applications) {
            auto* path = application.find("bundlePath");
            if (path && path->string())
                urls[identifier].push_back(NSURL::fileURLWithPath(*path->string(), true));
        }
    }
    return urls;
}

std::shared_ptr<NSURL> NSWorkspace::URLForApplicationWithBundleIdentifier(const std::string& bundleIdentifier)
{
    auto urls = URLsForApplicationsWithBundleIdentifier(bundleIdentifier);
    // Takes the first in the order the session gave.
    return urls.empty() ? nullptr : urls.front();
}

std::vector<std::shared_ptr<NSRunningApplication>> NSWorkspace::runningApplications()
{
    std::vector<std::shared_ptr<NSRunningApplication>> applications;
    auto result = Session::request("runningApplications");
    if (!result.ok() || !result.value.array())
        return applications;
    for (auto& application : *result.value.array()) {
        // Entries that aren't dictionaries are skipped; a failed request gives an empty list.
        if (auto* description = application.dictionary())
            applications.push_back(std::make_shared<NSRunningApplication>(*description));
    }
    return applications;
}

// Tries the custom icon, then an application's own icon, then a generic one. The result is never
// null and is a new image of the icon size, so callers may change it.
std::shared_ptr<NSImage> NSWorkspace::iconForFile(const std::string& path)
{
    auto custom = FinderMetadata::customIcon(path);
    // The value is nested twice, and both levels must be filled before there is data. Data that
    // can't be read as an image falls through to the ordinary icons.
    if (custom && *custom) {
        if (auto image = NSImage::imageWithData(**custom))
            return iconOfImage(*image);
    }
    struct stat info;
    // A path that can't be examined is no folder and so ends with the document icon, as does a
    // plain file named "x.app".
    bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    bool application = folder && NSString::pathExtension(path) == "app";
    auto image = application ? applicationIcon(path) : nullptr;
    if (!image)
        image = genericIcon(application ? "GenericApplicationIcon"
                : folder                ? "GenericFolderIcon"
                                        : "GenericDocumentIcon");
    // With even the generic file missing, an empty image of the right size stands in for null.
    return image ? iconOfImage(*image) : std::make_shared<NSImage>(kIconSize);
}

bool NSWorkspace::setIcon(const std::shared_ptr<NSImage>& image, const std::string& path, unsigned)
{
    if (!exists(path))
        return false;
    // A null image passes on no icon data, which is distinct from an image that yields no TIFF
    // data: that one fails below and leaves the file's icon untouched.
    if (!image)
        return FinderMetadata::setCustomIcon(path, std::nullopt);
    auto data = image->TIFFRepresentation();
    return data && FinderMetadata::setCustomIcon(path, *data);
}

bool NSWorkspace::setDesktopImageURL(const NSURL& url, const std::shared_ptr<NSScreen>& screen, NSError* error)
{
    struct stat info;
    // Refuses other URL schemes, missing files and folders before the defaults are touched. A link
    // passes when its target is a regular file.
    if (!url.isFileURL() || stat(url.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = NSError { NSCocoaErrorDomain, 4, "The file " + url.path() + " is not a picture file." };
        return false;
    }
    auto defaults = NSUserDefaults::initWithSuiteName(kDesktopDomain);
    // The whole dictionary is read, changed in one entry and written back, since storing only the
    // new entry would lose the pictures of other displays.
    auto pictures = defaults->dictionaryForKey(kDesktopImagesKey).value_or(Dictionary {});
    pictures[screenKey(screen)] = Value(url.path());
    defaults->setObject(Value(pictures), kDesktopImagesKey);
    return defaults->synchronize();
}

std::shared_ptr<NSURL> NSWorkspace::desktopImageURLForScreen(const std::shared_ptr<NSScreen>& screen)
{
    auto pictures = NSUserDefaults::initWithSuiteName(kDesktopDomain)->dictionaryForKey(kDesktopImagesKey);
    // The empty iterator only fills the other branch. The test below checks pictures first, so it
    // is never compared or followed.
    auto found = pictures ? pictures->find(screenKey(screen)) : Dictionary::const_iterator {};
    if (!pictures || found == pictures->end() || !found->second.string())
        return nullptr;
    return NSURL::fileURLWithPath(*found->second.string(), false);
}

// Asks by distributed notification, so true tells only that the post succeeded, not that a viewer
// has shown the files. Null URLs are left out.
bool NSWorkspace::activateFileViewerSelectingURLs(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    Array texts;
    for (auto& url : urls) {
        if (url)
            texts.push_back(Value(url->absoluteString()));
    }
    return NSDistributedNotificationCenter::defaultCenter()->postNotificationName(
        NSWorkspaceFileViewerSelectNotification, Dictionary { { "URLs", Value(texts) } }, true);
}

// Sends the same notification for one existing file, with the root path added as given, even when
// empty.
bool NSWorkspace::selectFile(const std::string& path, const std::string& rootFullPath)
{
    if (path.empty() || !exists(path))
        return false;
    Array texts { Value(NSURL::fileURLWithPath(path, isDirectory(path))->absoluteString()) };
    return NSDistributedNotificationCenter::defaultCenter()->postNotificationName(
        NSWorkspaceFileViewerSelectNotification,
        Dictionary { { "URLs", Value(texts) }, { "RootPath", Value(rootFullPath) } }, true);
}

void NSWorkspace::postDidWakeForTesting()
{
    m_notificationCenter->postNotificationName(NSWorkspaceDidWakeNotification, shared_from_this());
}
