#pragma once

#include "SessionResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One process's line to the session: requests with replies, one-way messages, and the events the
// session sends it. Implemented in-process (over a SessionState) and over the daemon's socket.
class SessionConnection {
public:
    using EventHandler = std::function<void(const std::string& event, const Dictionary& payload)>;
    using Deliverer = std::function<void(std::function<void()>)>;

    virtual ~SessionConnection() = default;

    virtual SessionResult request(const std::string& op, const Dictionary& arguments = {}) = 0;
    // A message that wants no reply (an event tap's answer, for instance).
    virtual void send(const std::string& op, const Dictionary& arguments) = 0;
    virtual void setEventHandler(EventHandler) = 0;
    // Where event handling runs: each event is handed over as a function to call.
    virtual void setDeliverer(Deliverer) = 0;

    // The session's registry entries (as the "applications" request describes them) with each of these
    // bundle identifiers, in the registry's order; an identifier with none maps to an empty list. nullopt
    // when the session could not answer. One "applications" request; the daemon's connection keeps the
    // answers while the session's applications folders are unchanged.
    using ApplicationsByIdentifier = std::map<std::string, Array>;
    virtual std::optional<ApplicationsByIdentifier> applicationsWithIdentifiers(
        const std::vector<std::string>& bundleIdentifiers);

    // Requests that start processes carry the launch environment, so the started process sees the same
    // home, platform folders and locale.
    SessionResult openURL(const std::string& url);
    SessionResult launchApplication(const Dictionary& arguments);

    // What of this process's environment a launched application gets, and no more: the user and home, PATH,
    // SHELL, TMPDIR, TZ, the locale (LANG, LANGUAGE, LC_*), XDG_*, the platform's own PLATFORM_* folders and
    // settings (the presenter's answers among them), the proxy settings and the sanitizers' *SAN_OPTIONS.
    static Value launchEnvironment();

    // How many requests of this process have not reached the session (or lost their answer) so far: a
    // caller that compares it before and after an action knows whether the action went nowhere.
    static std::uint64_t unreachedCount();
    static void noteUnreached();
};
