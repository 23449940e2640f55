#pragma once

#include "NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>

// The log's hidden key chord: for ten seconds after addKeyMonitor(), Shift-Control-Option-Command-P
// toggles QZ_LOG_RELEASE and the same with M toggles QZ_LOG_MORE. One shared instance; main thread.
class __QZLog : public NSObject {
public:
    // Key-down (10) and flags-changed (12) events.
    static constexpr std::uint64_t kEventMask = 5120;
    static constexpr std::uint64_t kChordModifiers = 0x1E0000; // Shift, Control, Option, Command
    static constexpr std::uint16_t kKeyCodeP = 35;
    static constexpr std::uint16_t kKeyCodeM = 46;

    using KeyHandler = std::function<void(std::uint16_t keyCode, std::uint64_t modifierFlags)>;
    using MonitorToken = std::shared_ptr<void>;

    // Where the monitors come from: the platform's NSEvent monitors unless replaced (tests install fakes; an
    // empty backend installs nothing, as when the platform returns no monitor).
    struct MonitorBackend {
        std::function<MonitorToken(std::uint64_t mask, KeyHandler handler)> addLocalMonitor;
        std::function<MonitorToken(std::uint64_t mask, KeyHandler handler)> addGlobalMonitor;
        std::function<void(const MonitorToken& token)> removeMonitor;
    };
    static void setMonitorBackend(MonitorBackend backend);
    // The backend on NSEvent's local and global monitors.
    static MonitorBackend eventMonitorBackend();

    static std::shared_ptr<__QZLog> shared();
    static void setShared(std::shared_ptr<__QZLog> instance);

    // Installs the missing monitors and schedules their removal on the main queue ten seconds from now.
    void addKeyMonitor();

    // The toggle rule, applied to every event either monitor sees.
    static void handleKeyEvent(std::uint16_t keyCode, std::uint64_t modifierFlags);

private:
    __QZLog() = default;
    void removeKeyMonitor();

    MonitorToken m_localMonitor;
    MonitorToken m_globalMonitor;
};
