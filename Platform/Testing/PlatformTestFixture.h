#pragma once

#include "ManualClock.h"

#include <gtest/gtest.h>
#include <memory>

// Base of tests that use time: installs a manual clock and a fresh main run loop, and on teardown lets
// background work finish, drops whatever is still scheduled and restores the previous clock.
class PlatformTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ManualClock& clock() { return *m_clock; }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Clock> m_previousClock;
};
