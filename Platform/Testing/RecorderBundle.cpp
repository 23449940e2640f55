/*
 * Writes an application bundle whose executable is a link to the recorder program, and reads back
 * the lines that program appends. The two sides meet in the Info.plist: it names the record file
 * and lists what to observe, answer and report. entries() parses the file afresh on each call, and
 * waitFor() polls it.
 */
#include "RecorderBundle.h"

#include "NSJSONSerialization.h"
#include "PropertyList.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

RecorderBundle::RecorderBundle(const std::string& folder, const Options& options)
    : m_bundlePath(folder + "/" + options.name + ".app")
    , m_recordPath(folder + "/" + options.name + ".record.jsonl")
{
    Dictionary info { { "CFBundleIdentifier", Value(options.identifier) }, { "CFBundleName", Value(options.name) },
        { "CFBundleShortVersionString", Value("1.0") }, { "CFBundleExecutable", Value(options.name) },
        { "RecorderLog", Value(m_recordPath) } };
    // The key is left out altogether when there are no schemes, unlike the lists below, which are
    // written even when empty.
    if (!options.schemes.empty()) {
        Array schemes(options.schemes.begin(), options.schemes.end());
        info["CFBundleURLTypes"] = Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(schemes) } }) });
    }
    info["RecorderNotifications"] = Value(Array(options.notifications.begin(), options.notifications.end()));
    info["RecorderReplies"] = Value(options.replies);
    Array defaults;
    for (auto& [suite, key] : options.defaults)
        defaults.push_back(Value(Dictionary { { "suite", Value(suite) }, { "key", Value(key) } }));
    info["RecorderDefaults"] = Value(defaults);
    info["RecorderPasteboards"] = Value(Array(options.pasteboards.begin(), options.pasteboards.end()));
    Array services;
    // The title is what a menu shows; the message is the name under which the recorder registers
    // its method and records the call.
    for (auto& [title, message] : options.services)
        services.push_back(Value(Dictionary { { "NSMenuItem", Value(Dictionary { { "default", Value(title) } }) },
            { "NSMessage", Value(message) }, { "NSSendTypes", Value(Array { Value("public.utf8-plain-text") }) } }));
    info["NSServices"] = Value(services);

    std::filesystem::create_directories(m_bundlePath + "/Contents/MacOS");
    auto bytes = PropertyList::encode(Value(info), PropertyList::Format::XML);
    // The temporary stream is closed at the end of this statement, so the file is written out
    // before the constructor returns.
    std::ofstream(m_bundlePath + "/Contents/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // With an error code the call does not throw, so a link left from an earlier bundle of the
    // same name stays in place. The recorder finds its bundle three levels above argv[0], which
    // works through a link.
    std::error_code error;
    std::filesystem::create_symlink(recorderExecutablePath(), m_bundlePath + "/Contents/MacOS/" + options.name, error);
}

std::string RecorderBundle::recorderExecutablePath() { return PLATFORM_RECORDER_PATH; }

std::vector<Dictionary> RecorderBundle::entries() const
{
    std::vector<Dictionary> result;
    std::ifstream in(m_recordPath);
    std::string line;
    // A file that does not exist yet gives no entries. A line caught half written does not parse
    // and is skipped, and a later call reads it whole.
    while (std::getline(in, line)) {
        auto value = NSJSONSerialization::JSONObjectWithString(line);
        if (value && value->dictionary())
            result.push_back(*value->dictionary());
    }
    return result;
}

std::vector<Dictionary> RecorderBundle::entries(const std::string& kind) const
{
    std::vector<Dictionary> result;
    for (auto& entry : entries()) {
        auto found = entry.find("kind");
        if (found != entry.end() && found->second.toString() == kind)
            result.push_back(entry);
    }
    return result;
}

std::vector<Dictionary> RecorderBundle::waitFor(const std::string& kind, std::size_t count, double seconds) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        auto found = entries(kind);
        // At the deadline this returns whatever was found, possibly fewer than `count`, so the
        // caller has to check the size.
        if (found.size() >= count || std::chrono::steady_clock::now() > deadline)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
