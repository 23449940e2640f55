#pragma once

#include "NSAppleEventDescriptor.h"
#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <memory>
#include <optional>

inline constexpr const char* NSAppleScriptErrorMessage = "NSAppleScriptErrorMessage";
inline constexpr const char* NSAppleScriptErrorNumber = "NSAppleScriptErrorNumber";

// A compiled script. On this platform a script file is an executable program of ours: calling a handler
// runs it with the handler name and each argument of the event's direct-object list as separate
// arguments (never a script text made from them); its standard output, less one final line end, is the
// result text. An event without a handler name runs the program without arguments (its run handler).
// Each call blocks until the program ends; any thread.
class NSAppleScript : public NSObject {
public:
    // Nothing, with the error information filled, when no executable file is at the URL.
    static std::shared_ptr<NSAppleScript> initWithContentsOfURL(const NSURL& url, std::optional<Dictionary>* errorInfo);

    // The result, or nullptr with the error information filled when the program fails.
    std::shared_ptr<NSAppleEventDescriptor> executeAppleEvent(
        const std::shared_ptr<NSAppleEventDescriptor>& event, std::optional<Dictionary>* errorInfo);

    // The program's arguments for an event: the handler name, then each list item as text.
    static std::vector<std::string> argumentsForEvent(const std::shared_ptr<NSAppleEventDescriptor>& event);

    explicit NSAppleScript(std::string path)
        : m_path(std::move(path))
    {
    }

private:
    std::string m_path;
};
