/*
 * Runs a handler of a bundled AppleScript, either through the copy installed in the user's scripts
 * folder or straight from the bundle. The choice hangs on the sandbox environment variable, and
 * both ways build the same subroutine event and report through one helper that moves to the main
 * queue. When the sandboxed way finds no installed copy, it asks the user, copies the file through
 * an open panel and then starts the execution again. The install functions share one delegate
 * object and pass a single handler along, so a wrong folder can lead back to the panel with the
 * same request.
 */
#include "QZAppleScript.h"

#include "DispatchQueue.h"
#include "NSAlert.h"
#include "NSAppleScript.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "NSUserAppleScriptTask.h"
#include "QZHud.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace {

std::string text(const std::string& key)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "QZAppleScript");
}

// Takes a key of the strings table, not finished text, as showSuccess does; the HUD is attached to
// whichever window is key at that moment.
void showError(const std::string& key)
{
    QZHud::showError(text(key), NSApplication::sharedApplication()->keyWindow(), 1.0);
}

void showSuccess(const std::string& key)
{
    QZHud::showSuccess(text(key), NSApplication::sharedApplication()->keyWindow(), 1.0);
}

// The name must carry its own extension, since no separate type is passed; executeScript adds
// ".scpt" before it comes here.
std::optional<std::string> resourcePath(const std::string& fileName)
{
    return NSBundle::mainBundle()->pathForResource(fileName, "");
}

// Turns one argument into the descriptor AppleScript receives. A nullptr marks a kind that has no
// counterpart here, and appleEvent then leaves that argument out.
std::shared_ptr<NSAppleEventDescriptor> descriptorFor(const Value& argument)
{
    switch (argument.type()) {
    case Value::Type::String:
        return NSAppleEventDescriptor::descriptorWithString(*argument.string());
    case Value::Type::Bool:
        return NSAppleEventDescriptor::descriptorWithBoolean(*argument.toBool());
    case Value::Type::Real:
        return NSAppleEventDescriptor::descriptorWithDouble(*argument.toDouble());
    // The signed reading is tried first and the unsigned one only when that yields nothing. For
    // example, 4294967297 is 2^32 + 1, so its low 32 bits give 1, and 3000000000 arrives as
    // -1294967296.
    case Value::Type::Integer:
    case Value::Type::Unsigned:
        // A number beyond 32 bits keeps its low 32 bits rather than failing.
        return NSAppleEventDescriptor::descriptorWithInt32(static_cast<std::int32_t>(static_cast<std::uint32_t>(
            argument.toInt64().value_or(static_cast<std::int64_t>(argument.toUInt64().value_or(0))))));
    case Value::Type::Date:
        return NSAppleEventDescriptor::descriptorWithDate(*argument.date());
    case Value::Type::Object:
        // Only file URLs are passed on; a web URL or another object type falls through to nullptr.
        if (auto url = std::dynamic_pointer_cast<NSURL>(argument.object()); url && url->isFileURL())
            return NSAppleEventDescriptor::descriptorWithFileURL(*url);
        return nullptr;
    default:
        return nullptr;
    }
}

// Translates the error dictionary of NSAppleScript. No dictionary means no error; a dictionary
// lacking the number or the message still gives an error, with 0 or an empty text in its place.
std::optional<NSError> errorFrom(const std::optional<Dictionary>& errorInfo)
{
    if (!errorInfo)
        return std::nullopt;
    auto message = errorInfo->find(NSAppleScriptErrorMessage);
    auto number = errorInfo->find(NSAppleScriptErrorNumber);
    return NSError { "QZAppleScriptErrorDomain",
        number == errorInfo->end() ? 0 : long(number->second.toInt64().value_or(0)),
        message == errorInfo->end() ? "" : message->second.toString().value_or("") };
}

// Every completion in this code goes through here, whatever queue the script finished on. An empty
// completion returns early, so nothing is queued for it.
void complete(const QZAppleScript::Completion& completion, std::shared_ptr<NSAppleEventDescriptor> result,
    std::optional<NSError> error)
{
    if (!completion)
        return;
    DispatchQueue::main()->async(
        [completion, result = std::move(result), error = std::move(error)] { completion(result, error); });
}

}

std::shared_ptr<QZAppleScript> QZAppleScript::sharedDelegate()
{
    static auto instance = std::make_shared<QZAppleScript>();
    return instance;
}

std::shared_ptr<NSURL> QZAppleScript::getScriptLocalURL()
{
    NSError error;
    // The true asks for the folder to be created when it does not exist yet, so a null result
    // means a real failure rather than a first run.
    auto url = NSFileManager::defaultManager()->URLForDirectory(
        NSSearchPathDirectory::ApplicationScripts, NSSearchPathDomainMask::User, true, &error);
    if (!url)
        std::cout << "获取脚本安装路径失败：" << error.localizedDescription << std::endl;
    return url;
}

bool QZAppleScript::scriptFileHasInstalled(const std::string& fileName)
{
    // Without this test an empty name would check the folder itself, not a script inside it.
    if (fileName.empty())
        return false;
    auto folder = getScriptLocalURL();
    if (!folder)
        return false;
    return NSFileManager::defaultManager()->fileExistsAtPath(folder->URLByAppendingPathComponent(fileName)->path());
}

// Builds the event that calls one script handler by name. Without a name there is no event: the
// direct way in executeScript then completes without a result, while the sandboxed way hands the
// nullptr on to the task.
std::shared_ptr<NSAppleEventDescriptor> QZAppleScript::appleEvent(
    const std::optional<std::string>& funcName, const std::optional<Array>& arguments)
{
    if (!funcName || funcName->empty())
        return nullptr;
    // The two halves of a process serial number, high then low; this pair addresses the event to
    // the current process.
    std::uint32_t psn[2] = { 0, kCurrentProcess };
    Data bytes(sizeof psn);
    std::memcpy(bytes.data(), psn, sizeof psn);
    auto target = NSAppleEventDescriptor::descriptorWithDescriptorType(typeProcessSerialNumber, bytes);
    auto handler = NSAppleEventDescriptor::descriptorWithString(*funcName);
    auto list = NSAppleEventDescriptor::listDescriptor();
    if (arguments) {
        for (size_t index = 0; index < arguments->size(); ++index) {
            // Descriptor lists count from 1, so argument 0 goes to position 1.
            if (auto descriptor = descriptorFor((*arguments)[index]))
                list->insertDescriptor(descriptor, long(index + 1));
        }
    }
    auto event = NSAppleEventDescriptor::appleEventWithEventClass(
        kASAppleScriptSuite, kASSubroutineEvent, target, kAutoGenerateReturnID, kAnyTransactionID);
    // AppleScript looks up the handler by the subroutine name and takes its parameters from the
    // direct object, which is set even when the list is empty.
    event->setParamDescriptor(handler, keyASSubroutineName);
    event->setParamDescriptor(list, keyDirectObject);
    return event;
}

// Sandboxed, it needs an installed copy and runs it as a user script task; otherwise it loads the
// bundle's resource on a background queue. Either way the call returns before the script has
// finished.
void QZAppleScript::executeScript(const std::string& name, const std::optional<std::string>& funcName,
    const std::optional<Array>& arguments, Completion completionHandler)
{
    auto fileName = name;
    // The length test comes first because the subtraction is unsigned: for "ab", 2 - 5 would wrap
    // round and compare would throw. "ab" becomes "ab.scpt", while "ab.scpt" stays as it is. The
    // comparison is case-sensitive.
    if (fileName.size() < 5 || fileName.compare(fileName.size() - 5, 5, ".scpt") != 0)
        fileName += ".scpt";

    // The system sets this variable for processes that run in the App Sandbox.
    if (std::getenv("APP_SANDBOX_CONTAINER_ID")) {
        auto folder = getScriptLocalURL();
        if (!folder
            || !NSFileManager::defaultManager()->fileExistsAtPath(
                folder->URLByAppendingPathComponent(fileName)->path())) {
            // Once the copy is in place the whole call starts over with the same arguments. The
            // name already ends in ".scpt", so it is not extended twice, and the file test then
            // leads on to the task.
            installScript(fileName, [fileName, funcName, arguments, completionHandler](bool installed) {
                if (installed)
                    executeScript(fileName, funcName, arguments, completionHandler);
                else
                    showError("Install failed");
            });
            return;
        }
        NSError error;
        auto task = NSUserAppleScriptTask::initWithURL(*folder->URLByAppendingPathComponent(fileName), &error);
        if (!task) {
            showError("Script task creation failed");
            std::cout << "Create apple script task error: " << error.localizedDescription << std::endl;
            return;
        }
        // The task answers later and not necessarily on the main queue, which is why the result
        // goes through complete.
        task->executeWithAppleEvent(appleEvent(funcName, arguments),
            [completionHandler](std::shared_ptr<NSAppleEventDescriptor> result, std::optional<NSError> error) {
                complete(completionHandler, std::move(result), std::move(error));
            });
        return;
    }

    auto resource = resourcePath(fileName);
    if (!resource) {
        // A script missing from the bundle is reported with neither a result nor an error, so
        // callers must be ready for both being empty.
        complete(completionHandler, nullptr, std::nullopt);
        return;
    }
    DispatchQueue::global(DispatchQoS::Default)->async([path = *resource, funcName, arguments, completionHandler] {
        std::optional<Dictionary> errorInfo;
        auto script = NSAppleScript::initWithContentsOfURL(*NSURL::fileURLWithPath(path), &errorInfo);
        auto event = appleEvent(funcName, arguments);
        // A script that failed to load brings its error dictionary along. A loaded script without
        // an event, for want of a handler name, ends with no error at all.
        if (!script || !event) {
            complete(completionHandler, nullptr, errorFrom(errorInfo));
            return;
        }
        auto result = script->executeAppleEvent(event, &errorInfo);
        complete(completionHandler, result, errorFrom(errorInfo));
    });
}

void QZAppleScript::installScript(const std::string& fileName, InstallHandler handler)
{
    installScripts({ fileName }, std::move(handler));
}

// Asks for consent once for the whole list, in a modal alert that blocks the caller, before the
// folder panel is opened.
void QZAppleScript::installScripts(const std::vector<std::string>& fileNames, InstallHandler handler)
{
    // Nothing to install counts as not installed, and no alert appears.
    if (fileNames.empty()) {
        if (handler)
            handler(false);
        return;
    }
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText(text("Kind tips"));
    alert->setInformativeText(text("Install first"));
    alert->addButtonWithTitle(text("Install"));
    alert->addButtonWithTitle(text("Cancel"));
    if (alert->runModal() != NSAlertFirstButtonReturn)
        return;
    // The user sees the outcome before the caller's handler runs, so a script that is started from
    // the handler follows the message.
    beginInstallScripts(fileNames, [handler](bool installed) {
        if (installed)
            showSuccess("Install succeed");
        else
            showError("Install failed");
        if (handler)
            handler(installed);
    });
}

void QZAppleScript::beginInstallScript(const std::string& fileName, InstallHandler handler)
{
    beginInstallScripts({ fileName }, std::move(handler));
}

// Lets the user confirm the scripts folder in an open panel and then copies the files there from
// the bundle. The panel matters in a sandbox, where a folder the user picks becomes writable for
// the process.
void QZAppleScript::beginInstallScripts(const std::vector<std::string>& fileNames, InstallHandler handler)
{
    auto folder = getScriptLocalURL();
    if (!folder) {
        if (handler)
            handler(false);
        return;
    }
    auto panel = NSOpenPanel::openPanel();
    panel->setDirectoryURL(folder);
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setPrompt(text("Install script"));
    panel->setMessage(text("Install script in current folder"));
    panel->setDelegate(sharedDelegate());
    // Capturing the panel keeps it alive until the user answers, when its URL is read.
    panel->beginWithCompletionHandler([panel, folder, fileNames, handler](NSModalResponse response) {
        if (response != NSModalResponseOK) {
            std::cout << "User cancel install scripts" << std::endl;
            if (handler)
                handler(false);
            return;
        }
        auto chosen = panel->URL();
        // The panel starts in the right folder, but its choice is still compared by path; any
        // other folder leads to the alert and nothing is copied.
        if (!chosen || chosen->path() != folder->path()) {
            showInstallErrorPathAlert(fileNames, handler);
            return;
        }
        // One failed file does not stop the rest: with three names and one missing resource, two
        // are still copied and the handler receives false.
        bool installed = true;
        auto fileManager = NSFileManager::defaultManager();
        for (auto& name : fileNames) {
            auto source = resourcePath(name);
            if (!source) {
                installed = false;
                continue;
            }
            auto destination = chosen->URLByAppendingPathComponent(name)->path();
            NSError error;
            // An existing copy is removed first, because copying onto an existing file fails. If
            // the removal fails, the copy is not tried and the error printed below is the
            // removal's.
            bool copied
                = (!fileManager->fileExistsAtPath(destination) || fileManager->removeItemAtPath(destination, &error))
                && fileManager->copyItemAtPath(*source, destination, &error);
            if (!copied) {
                installed = false;
                std::cout << "Failed to copy " << name << ": " << error.localizedDescription << std::endl;
            }
        }
        if (handler)
            handler(installed);
    });
}

// Choosing to reselect opens the panel again with the same files and handler, so the user may go
// round as often as needed.
void QZAppleScript::showInstallErrorPathAlert(const std::vector<std::string>& fileNames, InstallHandler handler)
{
    auto alert = std::make_shared<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(text("Kind tips"));
    alert->setInformativeText(text("Install error path"));
    alert->addButtonWithTitle(text("Reselect"));
    alert->addButtonWithTitle(text("Cancel"));
    if (alert->runModal() == NSAlertFirstButtonReturn)
        beginInstallScripts(fileNames, std::move(handler));
}

// The folder is looked up afresh for each URL the panel asks about; when it cannot be found,
// nothing is enabled.
bool QZAppleScript::panelShouldEnableURL(const NSSavePanel&, const NSURL& url)
{
    auto folder = getScriptLocalURL();
    return folder && url.path() == folder->path();
}
