/*
 * Sets up a temporary home, then an in-process session on the manual clock, and takes them down in
 * reverse order.
 */
#include "SessionTestFixture.h"

#include "Session.h"

void SessionTestFixture::SetUp()
{
    PlatformTestFixture::SetUp();
    m_home.emplace();
    // The session reads time through this pointer, so TearDown drops the session before the base
    // fixture is torn down.
    auto* clock = &this->clock();
    m_session = InProcessSession::create([clock] { return clock->now(); });
    Session::setCurrent(m_session->connect());
}

void SessionTestFixture::TearDown()
{
    clock().runUntilIdle();
    Session::setCurrent(nullptr);
    m_session.reset();
    m_home.reset();
    PlatformTestFixture::TearDown();
}

std::shared_ptr<InProcessConnection> SessionTestFixture::peer(pid_t pid) { return m_session->connect(pid); }

void SessionTestFixture::advance(double seconds)
{
    clock().advance(seconds);
    m_session->tick();
    clock().runUntilIdle();
}
