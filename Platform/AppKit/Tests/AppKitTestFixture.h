#pragma once

#include "NSApplication.h"
#include "NSEvent.h"
#include "PlatformTestFixture.h"

// A fresh application object and input state on the manual clock for each test.
class AppKitTestFixture : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSApp()->setExitHandler([this] { ++exits; });
        NSEvent::resetForTesting();
    }
    void TearDown() override
    {
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        PlatformTestFixture::TearDown();
    }

    int exits { 0 };
};
