/*
 * Puts a manual clock in place before the run loop is reset, and on teardown restores the previous
 * clock last.
 */
#include "PlatformTestFixture.h"

#include "DispatchQueue.h"
#include "NSRunLoop.h"

void PlatformTestFixture::SetUp()
{
    m_clock = std::make_shared<ManualClock>();
    m_previousClock = Clock::install(m_clock);
    NSRunLoop::resetMainRunLoopForTesting();
}

void PlatformTestFixture::TearDown()
{
    DispatchQueue::waitForBackgroundWorkForTesting();
    NSRunLoop::resetMainRunLoopForTesting();
    Clock::install(m_previousClock);
}
