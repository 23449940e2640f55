#pragma once

#include "NSAppleEventDescriptor.h"
#include "NSError.h"
#include "NSObject.h"
#include "NSURL.h"

#include <functional>
#include <memory>
#include <optional>

// A user script run outside the process, from the application's Application Scripts folder: the script
// program runs as NSAppleScript describes, on a global queue, and the handler gets its result or error
// there. Made on any thread.
class NSUserAppleScriptTask : public NSObject {
public:
    using CompletionHandler
        = std::function<void(std::shared_ptr<NSAppleEventDescriptor> result, std::optional<NSError> error)>;

    // Nothing, with the error set, when no executable file is at the URL.
    static std::shared_ptr<NSUserAppleScriptTask> initWithURL(const NSURL& url, NSError* error);

    // Without an event the script's run handler runs.
    void executeWithAppleEvent(std::shared_ptr<NSAppleEventDescriptor> event, CompletionHandler handler);

    explicit NSUserAppleScriptTask(std::string path)
        : m_path(std::move(path))
    {
    }

private:
    std::string m_path;
};
