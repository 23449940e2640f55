/*
 * Runs an executable file as the script and exchanges plain text with it. An event is flattened
 * into command-line arguments, with the subroutine name first and the direct object's items after
 * it; the program's standard output comes back as a text descriptor. Failures return null and, if
 * the caller passed errorInfo, fill it with a message and number; success leaves errorInfo
 * untouched.
 */
#include "NSAppleScript.h"

#include "NSDateFormatter.h"
#include "NSTask.h"
#include "NSTimeZone.h"

#include <cmath>
#include <fmt/format.h>
#include <unistd.h>

namespace {

// Gives the argument form of one item, or nullopt for types without one, such as nested lists and
// raw bytes.
std::optional<std::string> argumentText(const NSAppleEventDescriptor& item)
{
    auto& value = item.value();
    switch (item.descriptorType()) {
    case typeUnicodeText:
        return item.stringValue();
    case typeBoolean:
        return value.toBool().value_or(false) ? "true" : "false";
    case typeIEEE64BitFloatingPoint:
        return fmt::format("{}", value.toDouble().value_or(0));
    case typeSInt32:
        return std::to_string(value.toInt64().value_or(0));
    case typeLongDateTime: {
        NSDateFormatter formatter;
        // The fixed locale and UTC make the text independent of the user's settings. The Z in the
        // format is a quoted literal, so it is true only because the formatter's zone is UTC.
        formatter.setLocaleIdentifier("en_US_POSIX");
        formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'");
        formatter.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
        auto* date = value.date();
        return date ? std::optional(formatter.stringFromDate(*date)) : std::nullopt;
    }
    case typeFileURL: {
        // The script receives a plain file system path, not the URL string held by the descriptor.
        auto url = NSURL::URLWithString(item.stringValue().value_or(""));
        return url ? std::optional(url->path()) : std::nullopt;
    }
    }
    return std::nullopt;
}

void setError(std::optional<Dictionary>* errorInfo, std::string message, std::int64_t number)
{
    if (errorInfo)
        *errorInfo = Dictionary { { NSAppleScriptErrorMessage, Value(std::move(message)) },
            { NSAppleScriptErrorNumber, Value(number) } };
}

}

std::shared_ptr<NSAppleScript> NSAppleScript::initWithContentsOfURL(
    const NSURL& url, std::optional<Dictionary>* errorInfo)
{
    auto path = url.path();
    // The file is launched directly as a program, so it must be executable and not merely
    // readable.
    if (!url.isFileURL() || access(path.c_str(), X_OK) != 0) {
        setError(errorInfo, "The script at " + path + " cannot be loaded.", -43);
        return nullptr;
    }
    return std::make_shared<NSAppleScript>(path);
}

// Without a subroutine name there are no arguments at all, even if the event carries a list.
std::vector<std::string> NSAppleScript::argumentsForEvent(const std::shared_ptr<NSAppleEventDescriptor>& event)
{
    std::vector<std::string> arguments;
    if (!event)
        return arguments;
    auto name = event->paramDescriptorForKeyword(keyASSubroutineName);
    if (!name || !name->stringValue())
        return arguments;
    arguments.push_back(*name->stringValue());
    if (auto list = event->paramDescriptorForKeyword(keyDirectObject)) {
        for (long index = 1; index <= list->numberOfItems(); ++index) {
            // An item without a text form is skipped and later ones move up: "a", raw bytes, 3
            // gives the arguments "a" and "3" after the name. The dereference relies on the index
            // being in range and on lists holding no null items.
            if (auto text = argumentText(*list->descriptorAtIndex(index)))
                arguments.push_back(*text);
        }
    }
    return arguments;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleScript::executeAppleEvent(
    const std::shared_ptr<NSAppleEventDescriptor>& event, std::optional<Dictionary>* errorInfo)
{
    // A null event still runs the script, just without arguments.
    auto result = NSTask::runAndCollect({ .launchPath = m_path, .arguments = argumentsForEvent(event) });
    if (!result.launched) {
        setError(errorInfo, result.error.localizedDescription, -43);
        return nullptr;
    }
    // Drops one final newline, as command-line tools usually end their output with one; "ok\n\n"
    // keeps its first newline.
    auto text = [](const Data& bytes) {
        std::string out(bytes.begin(), bytes.end());
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    // A nonzero exit status becomes the error number, with standard error as the message; standard
    // output is then discarded.
    if (result.terminationStatus != 0) {
        setError(errorInfo, text(result.standardError), result.terminationStatus);
        return nullptr;
    }
    return NSAppleEventDescriptor::descriptorWithString(text(result.standardOutput));
}
