// A companion application stand-in for tests: the executable of a bundle written by RecorderBundle. It
// registers as running under its bundle's identifier and appends one JSON line to its record file for
// every URL it is sent, every service call it answers and every distributed notification it observes, each followed by
// the defaults keys and pasteboards its Info.plist asks for, as they are at that moment. It posts the replies its
// Info.plist names and ends when the session ends.
//
// Info.plist keys: "RecorderLog" (record file), "RecorderNotifications" (names to observe),
// "RecorderReplies" (name → name to post back), "RecorderDefaults" (records of "suite", "-g" for the global
// domain, and "key"), "RecorderPasteboards" (pasteboard names), "NSServices" (the services it provides).
#include "DispatchQueue.h"
#include "NSBundle.h"
#include "NSDistributedNotificationCenter.h"
#include "NSJSONSerialization.h"
#include "NSPasteboard.h"
#include "NSRunLoop.h"
#include "NSServices.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "Session.h"
#include "SocketSessionConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

Dictionary s_info;

const Value* infoValue(const std::string& key)
{
    auto found = s_info.find(key);
    return found == s_info.end() ? nullptr : &found->second;
}

void record(Dictionary entry)
{
    auto* log = infoValue("RecorderLog");
    if (!log || !log->string())
        return;
    entry["pid"] = Value(std::int64_t(getpid()));
    auto line = NSJSONSerialization::stringWithJSONObject(Value(entry));
    if (!line)
        return;
    std::ofstream out(*log->string(), std::ios::app);
    out << *line << "\n";
}

void recordState()
{
    if (auto* wanted = infoValue("RecorderDefaults"); wanted && wanted->array()) {
        for (auto& item : *wanted->array()) {
            auto* suite = item.find("suite");
            auto* key = item.find("key");
            if (!suite || !suite->string() || !key || !key->string())
                continue;
            auto defaults = *suite->string() == "-g" ? NSUserDefaults::globalDomainDefaults()
                                                     : NSUserDefaults::initWithSuiteName(*suite->string());
            auto value = defaults ? defaults->objectForKey(*key->string()) : std::nullopt;
            record({ { "kind", Value("defaults") }, { "suite", *suite }, { "key", *key },
                { "value", value.value_or(Value()) } });
        }
    }
    if (auto* wanted = infoValue("RecorderPasteboards"); wanted && wanted->array()) {
        for (auto& name : *wanted->array()) {
            if (!name.string())
                continue;
            auto pasteboard = NSPasteboard::pasteboardWithName(*name.string());
            Array urls;
            for (auto& url : pasteboard->readURLs())
                urls.push_back(Value(url->absoluteString()));
            record({ { "kind", Value("pasteboard") }, { "name", name },
                { "string", Value(pasteboard->stringForType().value_or("")) }, { "urls", Value(urls) } });
        }
    }
}

// Answers every message the bundle declares under "NSServices" by recording the pasteboard.
class RecordingServicesProvider : public NSServicesProvider {
public:
    std::map<std::string, Method> serviceMethods() const override
    {
        std::map<std::string, Method> methods;
        auto* services = infoValue("NSServices");
        for (auto& service : services && services->array() ? *services->array() : Array {}) {
            auto* message = service.find("NSMessage");
            if (!message || !message->string())
                continue;
            methods[*message->string()]
                = [name = *message->string()](NSPasteboard& pasteboard, const std::string&, std::string*) {
                      Array urls;
                      for (auto& url : pasteboard.readURLs())
                          urls.push_back(Value(url->absoluteString()));
                      record({ { "kind", Value("service") }, { "message", Value(name) },
                          { "string", Value(pasteboard.stringForType().value_or("")) }, { "urls", Value(urls) } });
                  };
        }
        return methods;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        bool help = std::string(argv[1]) == "--help";
        std::fputs("Usage: <bundle>.app/Contents/MacOS/<executable>\n\nRuns as the companion application of its bundle "
                   "and records what reaches it (see the bundle's Info.plist).\n",
            help ? stdout : stderr);
        return help ? 0 : 64;
    }
    auto bundlePath = std::filesystem::path(argv[0]).parent_path().parent_path().parent_path();
    auto bundle = NSBundle::bundleWithPath(bundlePath.string());
    if (!bundle || !bundle->bundleIdentifier())
        return 2;
    s_info = bundle->infoDictionary();

    auto workspace = NSWorkspace::sharedWorkspace();
    workspace->setOpenURLsHandler([](const std::vector<std::shared_ptr<NSURL>>& urls) {
        for (auto& url : urls)
            record({ { "kind", Value("url") }, { "url", Value(url->absoluteString()) } });
        recordState();
    });
    auto center = NSDistributedNotificationCenter::defaultCenter();
    std::vector<NSObjectRef> tokens;
    if (auto* names = infoValue("RecorderNotifications"); names && names->array()) {
        for (auto& name : *names->array()) {
            if (!name.string())
                continue;
            tokens.push_back(center->addObserverForName(
                *name.string(), nullptr, nullptr, [center](const std::shared_ptr<NSNotification>& notification) {
                    Dictionary entry { { "kind", Value("notification") }, { "name", Value(notification->name()) } };
                    if (notification->userInfo())
                        entry["userInfo"] = Value(*notification->userInfo());
                    record(entry);
                    recordState();
                    auto* replies = infoValue("RecorderReplies");
                    auto* reply = replies ? replies->find(notification->name()) : nullptr;
                    if (reply && reply->string())
                        center->postNotificationName(*reply->string(), notification->userInfo(), true);
                }));
        }
    }

    NSSetServicesProvider(makeObject<RecordingServicesProvider>());

    auto connection = std::dynamic_pointer_cast<SocketSessionConnection>(Session::current());
    if (!connection)
        return 3;
    auto name = bundle->objectForInfoDictionaryKey("CFBundleName");
    if (!Session::registerRunningApplication(*bundle->bundleIdentifier(),
            name && name->string() ? *name->string() : bundlePath.stem().string(), bundlePath.string()))
        return 4;
    record({ { "kind", Value("launched") } });

    std::thread([connection] {
        while (connection->isUsable())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::_Exit(0);
    }).detach();
    NSRunLoop::mainRunLoop()->run();
    return 0;
}
