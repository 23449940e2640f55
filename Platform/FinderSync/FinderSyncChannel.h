#pragma once

#include "SessionResult.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class NSRunLoop;
class RunLoopSource;

// The line between the Finder stand-in and one plug-in process: the session's framed property-list
// messages over a connected Unix socket. Requests block the caller until their reply, the channel closing
// or a timeout; requests and events from the peer go to the handlers on the channel's reader thread.
// Owned by one side's host; any thread, but a handler must not destroy its channel.
// A channel started on a run loop reads on that loop's thread instead: its handlers run there, woken by the
// peer's message itself, and that thread must not make requests on it (nothing would read their replies).
class FinderSyncChannel {
public:
    struct Handlers {
        std::function<void(std::uint64_t id, const std::string& op, const Dictionary& arguments)> request;
        std::function<void(const std::string& event, const Dictionary& payload)> event;
        std::function<void()> closed;
    };

    // Takes the connected socket.
    explicit FinderSyncChannel(int fd);
    ~FinderSyncChannel();
    FinderSyncChannel(const FinderSyncChannel&) = delete;
    FinderSyncChannel& operator=(const FinderSyncChannel&) = delete;

    // Connects to a listening socket whose peer is this user; nullptr (error set) otherwise.
    static std::unique_ptr<FinderSyncChannel> connect(const std::string& path, std::string* error);
    // The peer's process id and user id, when the socket can tell.
    static std::optional<std::pair<pid_t, uid_t>> peerCredentials(int fd);

    // Starts reading; call once (this or startOnRunLoop), after the handlers are ready.
    void start(Handlers);
    void startOnRunLoop(Handlers, const std::shared_ptr<NSRunLoop>& runLoop);
    SessionResult request(const std::string& op, const Dictionary& arguments = {}, double timeout = 10);
    bool reply(std::uint64_t id, SessionResult);
    // Sends a message framed already (SessionProtocol::frameReply).
    bool sendFramed(const Data& framed);
    bool sendEvent(const std::string& event, const Dictionary& payload);
    bool isOpen() const;

private:
    void readLoop();
    void readAvailable();
    // Takes received bytes and handles every whole message in them; false once the stream is malformed.
    bool received(const std::uint8_t* bytes, std::size_t count);
    void dispatch(const Dictionary& message);
    bool write(const Dictionary& message);
    void markClosed();

    int m_fd;
    Handlers m_handlers;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::map<std::uint64_t, std::optional<SessionResult>> m_pending;
    std::uint64_t m_nextIdentifier { 1 };
    bool m_closed { false };
    std::vector<std::uint8_t> m_received;
    std::thread m_reader;
    std::shared_ptr<RunLoopSource> m_source;
    std::weak_ptr<NSRunLoop> m_runLoop;
};
