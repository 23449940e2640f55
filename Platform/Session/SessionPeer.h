#pragma once

#include "Value.h"

#include <string>
#include <sys/types.h>

// One connected client as the session state sees it: who it is and how events reach it.
// Owned by the transport (the server or the in-process session); the state only borrows it between
// connect and disconnect.
class SessionPeer {
public:
    virtual ~SessionPeer() = default;

    virtual pid_t pid() const = 0;
    virtual uid_t uid() const = 0;
    // Queues an event for the client; must not call back into the state.
    virtual void sendEvent(const std::string& event, const Dictionary& payload) = 0;
};
