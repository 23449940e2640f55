#pragma once

#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "PlatformTestFixture.h"
#include "TemporaryDirectory.h"

#include <memory>
#include <optional>

// Base of tests of the platform's cross-process wrappers: a temporary platform home, and an in-process
// session on the manual clock installed as the process's session (Session::current). `peer()` connects a
// second, simulated process. Session events reach the main queue: run clock().runUntilIdle() to deliver.
class SessionTestFixture : public PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    InProcessSession& session() { return *m_session; }
    std::shared_ptr<InProcessConnection> peer(pid_t pid);
    // Moves the clock and lets the session run what fell due (event-tap timeouts).
    void advance(double seconds);
    ScopedPlatformHome& home() { return *m_home; }

private:
    std::optional<ScopedPlatformHome> m_home;
    std::shared_ptr<InProcessSession> m_session;
};
