/*
 * Builds an open-in tool from an application bundle on disk, and carries out such tools on the
 * first selected path. Execution starts once file access is granted and walks a chain that stops
 * at the first step that succeeds: a terminal service, the product's own window, opening by bundle
 * identifier, opening by name, then a script for two terminals. Only after these does it search
 * the application folders, and what it finds there is launched without the path. The order
 * matters, since the later steps are slower or lose the target.
 */
#include "OpenInAppToolModel.h"

#include "AppMacro.h"
#include "AppManager.h"
#include "Async.h"
#include "Const.h"
#include "KeyMacro.h"
#include "MenuModelServices.h"
#include "NSAlert+Extensions.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSPasteboard.h"
#include "NSServices.h"
#include "NSString.h"
#include "NSURL.h"
#include "NSWorkspace.h"
#include "PlatformPaths.h"
#include "PropertyList.h"
#include "QZAppleScript.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZPermissionManager.h"
#include "StatusManager.h"
#include "String+Path.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <algorithm>
#include <filesystem>

// The name comes from the bundle's file name, so "/Applications/Foo.app" gives "Foo". An
// unreadable Info.plist or an identifier that is not a string leaves the bundle identifier empty,
// and execute then goes by name alone.
std::shared_ptr<OpenInAppToolModel> OpenInAppToolModel::fromApplication(const std::string& applicationPath)
{
    auto tool = std::shared_ptr<OpenInAppToolModel>(new OpenInAppToolModel());
    tool->setType(ToolType::openInApp);
    tool->setEnable(false);
    tool->m_appName = NSString::deletingPathExtension(NSString::lastPathComponent(applicationPath));

    auto manager = NSFileManager::defaultManager();
    if (auto bytes = manager->contentsAtPath(applicationPath + "/Contents/Info.plist")) {
        auto info = PropertyList::decode(*bytes);
        if (auto* identifier = info ? info->find("CFBundleIdentifier") : nullptr; identifier && identifier->isString())
            tool->m_bundleId = *identifier->string();
    }

    auto image = MenuModelServices::shared().iconForFile(applicationPath);
    // This file name must keep the pattern iconImage uses to find the saved picture, "Open in
    // Foo.png" for "Foo"; changing one side alone would lose the icon.
    tool->setIcon("Open in " + tool->m_appName + ".png");
    std::string iconPath = kOtherAppIconsPath() + *tool->icon();
    // Each conversion step passes an empty result on, so a missing icon just writes no file and
    // the tool is still returned.
    auto tiff = image ? image->TIFFRepresentation() : std::nullopt;
    auto bitmap = tiff ? NSBitmapImageRep::imageRepWithData(*tiff) : nullptr;
    auto png = bitmap ? bitmap->representationUsingType(NSBitmapImageFileType::PNG) : std::nullopt;
    if (png && !manager->createFileAtPath(iconPath, *png))
        QZLOG("工具箱 写入logo到group失败: " + iconPath);
    return tool;
}

namespace {

const char* const kTerminalBundleIdentifier = "com.apple.Terminal";
const char* const kITermBundleIdentifier = "com.googlecode.iterm2";
const char* const kOpenInAppScript = "OpenInApp.scpt";

// The folders searched by name, in order: each applications folder of the platform (its subfolders, such as
// Utilities, included), then the user's own.
std::vector<std::string> applicationFolders()
{
    auto folders = PlatformPaths::applicationsDirectories();
    auto own = PlatformPaths::homeDirectory() + "/Applications";
    // The user's folder may already be in the platform's list; adding it twice would walk it
    // twice.
    if (std::find(folders.begin(), folders.end(), own) == folders.end())
        folders.push_back(own);
    return folders;
}

// The first bundle "<name>.app" below the folders, hidden items and the insides of packages skipped.
std::optional<std::string> findApplication(const std::string& name)
{
    namespace fs = std::filesystem;
    for (auto& folder : applicationFolders()) {
        // The error belongs to one folder: a folder that is missing or fails midway ends its own
        // walk, and the search goes on with the next.
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
        for (; !error && it != end; it.increment(error)) {
            auto fileName = it->path().filename().string();
            if (!fileName.empty() && fileName.front() == '.') {
                it.disable_recursion_pending();
                continue;
            }
            if (it->path().extension() != ".app")
                continue;
            it.disable_recursion_pending();
            if (it->path().stem().string() == name)
                return it->path().string();
        }
    }
    return std::nullopt;
}

std::string scriptsFolderText()
{
    auto url = QZAppleScript::getScriptLocalURL();
    return url ? url->absoluteString() : "file://";
}

// Passes the application name and the target to the script's openInApp handler. If the script
// reports an error, the application is launched by name alone, without the target.
void runOpenInAppScript(const std::string& name, const std::string& target)
{
    QZAppleScript::executeScript("OpenInApp", std::string("openInApp"), Array { Value(name), Value(target) },
        [name](std::shared_ptr<NSAppleEventDescriptor>, std::optional<NSError> error) {
            if (error)
                NSWorkspace::sharedWorkspace()->launchApplication(name);
        });
}

// Runs the script at once when it is installed, otherwise asks first and installs it on consent.
// The alert shows the tool's appName, while the script gets the name already mapped for launching.
void openThroughScript(const std::string& appName, const std::string& name, const std::string& target)
{
    if (QZAppleScript::scriptFileHasInstalled(kOpenInAppScript)) {
        QZLOG("执行脚本 openInapp.scpt " + scriptsFolderText());
        runOpenInAppScript(name, target);
        return;
    }
    NSAlertShow(nullptr,
        { .title = String::local("Kind tips"),
            .message = formatWith(String::local("Open App failed, install AppleScript first"), appName),
            .buttons = { String::local("Sure"), String::local("Cancel") } },
        [name, target](long index) {
            // Index 0 is the first button listed, "Sure"; any other answer ends here and nothing
            // is opened.
            if (index != 0)
                return;
            QZLOG("安装并执行脚本 openInapp.scpt: " + scriptsFolderText());
            QZAppleScript::beginInstallScript(
                kOpenInAppScript, [name, target](bool) { runOpenInAppScript(name, target); });
        });
}

// Last resort of execute: brings up the application only, and the target appears just in the log.
void openFoundApplication(
    const std::string& name, const std::string& bundleId, const std::string& application, const std::string& target)
{
    QZLOG("仅打开app：" + NSURL::fileURLWithPath(application, true)->absoluteString() + ", 忽略路径：" + target);
    auto workspace = NSWorkspace::sharedWorkspace();
    workspace->openFile(application);
    // A running WezTerm also gets a Command key press. It is delayed by 0.2 seconds, so that it
    // follows the open request, and sent only if the accessibility permission check passes.
    if (name == "WezTerm" && !bundleId.empty() && AppIsRunning(bundleId)) {
        Async::after(0.2, [] {
            if (QZPermissionManager::shared()->checkPermission(QZPermissionAuthType::accessibility))
                Press(45, kCGEventFlagMaskCommand);
        });
    }
}

} // namespace

void OpenInAppToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG("Open in app execute \"" + m_appName + "\" -> " + Value(Array(urls.begin(), urls.end())).description());
    // front() below needs at least one path; further selected paths are not used.
    if (urls.empty())
        return;
    auto target = urls.front();
    auto appName = m_appName;
    auto bundleId = m_bundleId;
    // Option 0 means a tab; any other value, or none, means a window. With the constructor's
    // defaults, Terminal (1) opens a window and iTerm2 (0) a tab.
    bool newTab = selectOptionIndex() == std::optional<std::int64_t>(0);
    // The callback holds copies of the fields rather than the tool itself, so it does not depend
    // on the tool still existing when access is answered.
    QZFileAccess::shared()->requestAccess(target, false, [target, appName, bundleId, newTab](bool granted) {
        if (!granted)
            return;
        auto workspace = NSWorkspace::sharedWorkspace();
        // The two terminals that offer Services open a window or a tab at the folder when they run.
        const char* terminal = appName == "Terminal" ? kTerminalBundleIdentifier
            : appName == "iTerm2"                    ? kITermBundleIdentifier
                                                     : nullptr;
        // A terminal that is not running skips the services and is opened with the folder by the
        // ordinary steps below.
        if (terminal && AppIsRunning(terminal)) {
            auto service = appName == "Terminal" ? (newTab ? "New Terminal Tab at Folder" : "New Terminal at Folder")
                                                 : (newTab ? "New iTerm2 Tab Here" : "New iTerm2 Window Here");
            // The folder travels on a pasteboard of its own, which leaves the user's general
            // clipboard untouched.
            auto pasteboard = NSPasteboard::pasteboardWithUniqueName();
            pasteboard->clearContents();
            pasteboard->setString(target, NSPasteboardTypeString);
            NSPerformService(service, pasteboard);
            return;
        }
        // The tool for this product itself brings its own window forward.
        auto own = NSBundle::mainBundle()->bundleIdentifier().value_or("");
        // Removing "Pro" lets a Pro build also recognise the tool of its plain edition: with own
        // "x.AppPro", both "x.AppPro" and "x.App" match. The test for an empty own identifier
        // keeps tools without a bundle identifier from matching it.
        if (!terminal && !own.empty() && (bundleId == own || bundleId == replacingOccurrences(own, "Pro", ""))) {
            AppManager::shared()->status()->showSetting(-1);
            return;
        }
        // The identifier is tried before the name because it still finds an application that has
        // been renamed; a failure here falls through to the name.
        if (!bundleId.empty()) {
            if (auto application = AppUrl(bundleId);
                application && workspace->openFile(target, String::lastPathComponent(application->path())))
                return;
        }
        // Some tools carry a short label that differs from the application's file name, and both
        // openFile and findApplication need the latter.
        std::string name = appName == "VSCode" ? "Visual Studio Code" : appName == "iTerm2" ? "iTerm" : appName;
        // The Ultimate edition is tried first; if that fails, the plain name is used for every
        // later step.
        if (appName == "IDEA") {
            if (workspace->openFile(target, "IntelliJ IDEA Ultimate"))
                return;
            name = "IntelliJ IDEA";
        }
        if (workspace->openFile(target, name))
            return;
        // These two get here only after openFile has refused the target, so the script is their
        // fallback, not their first route.
        if (name == "Alacritty" || name == "Tabby") {
            openThroughScript(appName, name, target);
            return;
        }
        // The folder walk comes late because it is costly. It tells an application that is absent,
        // which gets an alert, from one that is present but did not take the target.
        auto application = findApplication(name);
        if (!application) {
            QZLOG("Open app " + name + ", app does not exist");
            NSAlertShow(nullptr,
                { .title = String::local("Kind tips"),
                    .message = formatWith(String::local("%@ does not exist"), name),
                    .buttons = { String::local("Sure") } },
                nullptr);
            return;
        }
        // A bundle "Foo.app" without "Contents/MacOS/Foo" is handled as an iOS application and
        // launched by name. If that launch fails, the bundle found is still opened below.
        if (!NSFileManager::defaultManager()->fileExistsAtPath(*application + "/Contents/MacOS/" + name)) {
            QZLOG("Open ios app " + name);
            if (workspace->launchApplication(name))
                return;
        }
        openFoundApplication(name, bundleId, *application, target);
    });
}
