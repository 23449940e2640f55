/*
 * Checks that a script file can be executed, then runs it away from the caller and reports through
 * a completion handler. initWithURL checks once and keeps just the path; each
 * executeWithAppleEvent makes its own NSAppleScript from that path and runs it on a global queue.
 */
#include "NSUserAppleScriptTask.h"

#include "DispatchQueue.h"
#include "NSAppleScript.h"

#include <unistd.h>

std::shared_ptr<NSUserAppleScriptTask> NSUserAppleScriptTask::initWithURL(const NSURL& url, NSError* error)
{
    auto path = url.path();
    if (!url.isFileURL() || access(path.c_str(), X_OK) != 0) {
        if (error)
            *error = { "NSCocoaErrorDomain", 4, "The script \"" + url.lastPathComponent() + "\" cannot be run." };
        return nullptr;
    }
    return std::make_shared<NSUserAppleScriptTask>(path);
}

void NSUserAppleScriptTask::executeWithAppleEvent(
    std::shared_ptr<NSAppleEventDescriptor> event, CompletionHandler handler)
{
    auto script = std::make_shared<NSAppleScript>(m_path);
    // The block owns the script, event and handler but not the task, so the task may be released
    // while the script runs.
    DispatchQueue::global()->async([script, event = std::move(event), handler = std::move(handler)] {
        std::optional<Dictionary> errorInfo;
        auto result = script->executeAppleEvent(event, &errorInfo);
        std::optional<NSError> error;
        if (errorInfo) {
            auto number = errorInfo->at(NSAppleScriptErrorNumber).toInt64().value_or(0);
            error = NSError { "NSOSStatusErrorDomain", long(number),
                errorInfo->at(NSAppleScriptErrorMessage).toString().value_or("") };
        }
        if (handler)
            handler(result, error);
    });
}
