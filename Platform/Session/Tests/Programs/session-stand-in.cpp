// A stand-in application and helper process for the session's multi-process tests.
//
// As the executable of a bundle (no arguments): registers as running under the bundle's identifier, appends
// "<pid> <url>" to Contents/received.txt in its bundle for every URL it receives, and runs until the session goes.
// Helper modes: "post <name> <message>", "pasteboard-write <name> <text>", "pasteboard-read <name>",
// "connect", which reaches the session as any client does (starting the daemon when none runs), prints the
// daemon's pid and stops it, and "hang", which sends half a request and waits to be killed.
#include "PropertyList.h"
#include "SessionClient.h"
#include "SessionProtocol.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int runApplication(const char* argv0)
{
    auto bundle = std::filesystem::path(argv0).parent_path().parent_path().parent_path();
    std::ifstream in(bundle / "Contents/Info.plist", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto info = PropertyList::decode(bytes);
    auto* identifier = info ? info->find("CFBundleIdentifier") : nullptr;
    if (!identifier || !identifier->string())
        return 2;
    auto client = SessionClient::connect({ .startDaemon = false });
    if (!client)
        return 3;
    auto record = (bundle / "Contents/received.txt").string();
    client->setEventHandler([record](const std::string& event, const Dictionary& payload) {
        auto url = payload.count("url") ? payload.at("url").toString() : std::nullopt;
        if (event != "openURL" || !url || record.empty())
            return;
        std::ofstream out(record, std::ios::app);
        out << getpid() << " " << *url << "\n";
    });
    if (!client->request("registerRunning", { { "bundleIdentifier", Value(*identifier->string()) } }).ok())
        return 4;
    while (client->isConnected())
        poll(nullptr, 0, 20);
    return 0;
}

int connectAndStop()
{
    auto client = SessionClient::connect();
    if (!client)
        return 3;
    auto pid = client->request("ping", {}).value.toInt64();
    if (!pid)
        return 4;
    std::printf("%lld\n", static_cast<long long>(*pid));
    return client->request("shutdown", {}).ok() ? 0 : 5;
}

int hang()
{
    auto path = SessionProtocol::socketPath();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return 3;
    std::uint8_t partial[] = { 0, 0, 3, 232, 'b', 'p', 'l', 'i', 's', 't' };
    if (write(fd, partial, sizeof(partial)) != sizeof(partial))
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    pause();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return runApplication(argv[0]);
    std::string mode = argv[1];
    if (mode == "--help") {
        std::puts("Usage: session-stand-in                         (as a bundle's executable)\n"
                  "       session-stand-in post <name> <message>\n"
                  "       session-stand-in pasteboard-write <name> <text>\n"
                  "       session-stand-in pasteboard-read <name>\n"
                  "       session-stand-in connect\n"
                  "       session-stand-in hang");
        return 0;
    }
    if (mode == "hang")
        return hang();
    if (mode == "connect")
        return connectAndStop();
    auto client = SessionClient::connect({ .startDaemon = false });
    if (!client)
        return 3;
    if (mode == "post" && argc == 4) {
        Dictionary userInfo { { "message", Value(argv[3]) } };
        return client->request("postNotification", { { "name", Value(argv[2]) }, { "userInfo", Value(userInfo) } }).ok()
            ? 0
            : 1;
    }
    if (mode == "pasteboard-write" && argc == 4) {
        client->request("pasteboardClear", { { "name", Value(argv[2]) } });
        Array items { Value(Dictionary { { "public.utf8-plain-text", Value(argv[3]) } }) };
        return client->request("pasteboardWrite", { { "name", Value(argv[2]) }, { "items", Value(items) } }).ok() ? 0
                                                                                                                  : 1;
    }
    if (mode == "pasteboard-read" && argc == 3) {
        auto result = client->request("pasteboardRead", { { "name", Value(argv[2]) } });
        auto* items = result.value.find("items");
        if (!items || !items->array() || items->array()->empty())
            return 1;
        auto* text = items->array()->front().find("public.utf8-plain-text");
        std::fputs(text && text->string() ? text->string()->c_str() : "", stdout);
        return 0;
    }
    return 64;
}
