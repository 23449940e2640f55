#pragma once

#include "ApplicationFolderWatch.h"
#include "SessionConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SessionClient;

// The session's answers to application lookups, kept by a client of the daemon so that a lookup on an
// unchanged machine costs no round trip. They are reused only while they came over the same line (a new
// line may lead to another daemon) and nothing changed in the session's applications folders, as the
// session tells them ("applicationFolders") and as a watch of this process's own sees them: the watch is
// set up before the lookup is sent, so a bundle installed, removed, renamed or given a new Info.plist
// before a lookup is seen by that lookup. A folder that cannot be watched (missing) means no reuse; a
// failed lookup is not kept. Any thread; lookups are not held up by one another's requests.
class ApplicationLookupCache {
public:
    using Answers = SessionConnection::ApplicationsByIdentifier;
    using Requester = std::function<SessionResult(const std::string& op, const Dictionary& arguments)>;

    // Asks the session, in one "applications" request, for the applications with any of these identifiers,
    // sorted by identifier; nullopt with the failure in `error`.
    static std::optional<Answers> ask(
        const std::vector<std::string>& bundleIdentifiers, const Requester&, std::string& error);

    // The same, the identifiers not kept for this line asked of the session in one request.
    std::optional<Answers> lookup(const std::vector<std::string>& bundleIdentifiers,
        const std::shared_ptr<SessionClient>& line, std::string& error);

private:
    // Makes `line` the one the answers come from, asking it for its applications folders; false when they
    // are not known (yet).
    bool useLine(const std::shared_ptr<SessionClient>& line, std::unique_lock<std::mutex>&, std::string& error);

    std::mutex m_mutex;
    std::weak_ptr<SessionClient> m_line;
    // The line's applications folders; nullopt when it cannot tell them (nothing is kept for it then).
    std::optional<std::vector<std::string>> m_folders;
    ApplicationFolderWatch m_watch;
    // Counts the times the answers were dropped, so that an answer asked before is not kept after.
    std::uint64_t m_generation { 0 };
    Answers m_answers;
};
