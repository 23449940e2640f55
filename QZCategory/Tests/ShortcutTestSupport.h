#pragma once

#include "CGEvent.h"
#include "DispatchQueue.h"
#include "InterfaceTestSupport.h"
#include "NSAppearance.h"
#include "NSBundle.h"
#include "NSProcessInfo.h"
#include "QZShortcut.h"
#include "QZShortcutManager.h"
#include "Session.h"
#include "TestBundle.h"

#include <fstream>
#include <sstream>
#include <string>

// The interface fixture with a fresh hot-key manager, the recorder's icons in the main bundle and helpers
// for the session's keyboard settings. The manager goes before the session, so its hot keys end cleanly.
class ShortcutTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        TestBundle bundle(m_directory.path() + "/App.app");
        for (const char* name : { "shortcut_recover_white_icon@2x.png", "shortcut_close_white_icon@2x.png",
                 "shortcut_recover_black_icon@2x.png", "shortcut_close_black_icon@2x.png" }) {
            std::ifstream in(std::string(QZ_RESOURCES_DIR) + "/QZShortcutManager.bundle/" + name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            bundle.writeResource(std::string("QZShortcutManager.bundle/") + name, bytes.str());
        }
        NSBundle::setMainBundlePathForTesting(bundle.path());
        QZShortcutManager::resetSharedForTesting();
    }
    void TearDown() override
    {
        QZShortcutManager::resetSharedForTesting();
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        NSAppearance::setSystemAppearance(nullptr);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        InterfaceTest::TearDown();
    }

    // The running system as both this process and the window server see it; takes effect for a manager
    // made afterwards.
    void setSystemVersion(const std::string& version)
    {
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(parseOperatingSystemVersion(version));
        ASSERT_TRUE(setting("systemVersion", Value(version)));
        QZShortcutManager::resetSharedForTesting();
    }
    static bool setting(const std::string& key, const Value& value)
    {
        return Session::request("setSystemSetting", { { "key", Value(key) }, { "value", value } }).ok();
    }
    static void setTrusted(bool trusted)
    {
        ASSERT_TRUE(
            Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(trusted) } })
                .ok());
    }
    // A key press posted into the session, as another process or the user's keyboard makes it.
    void press(std::uint16_t keyCode, CGEventFlags flags)
    {
        auto down = CGEventCreateKeyboardEvent(nullptr, keyCode, true);
        CGEventSetFlags(down, flags);
        CGEventPost(kCGHIDEventTap, down);
        clock().runUntilIdle();
    }

    static QZShortcut shortcut(std::uint16_t keyCode, NSEventModifierFlags flags) { return QZShortcut(keyCode, flags); }
    static QZShortcutManager& manager() { return *QZShortcutManager::shared(); }

    static constexpr std::uint16_t kKeyJ = 38;
    static constexpr std::uint16_t kKeyK = 40;
    static constexpr std::uint16_t kKeyQ = 12;
    static constexpr std::uint16_t kSpace = 49;
    static constexpr std::uint16_t kF5 = 96;
    static constexpr NSEventModifierFlags kCommand = NSEventModifierFlagCommand;
    static constexpr NSEventModifierFlags kOption = NSEventModifierFlagOption;
    static constexpr NSEventModifierFlags kControl = NSEventModifierFlagControl;
    static constexpr NSEventModifierFlags kShift = NSEventModifierFlagShift;

private:
    TemporaryDirectory m_directory;
};
