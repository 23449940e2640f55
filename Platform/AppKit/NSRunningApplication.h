#pragma once

#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One application process registered with the session, as it was when it was listed. A snapshot: it is
// not updated later; ask again for fresh state. Any thread.
class NSRunningApplication : public NSObject {
public:
    // The application as the session describes it ("pid", "bundleIdentifier", "name", "bundlePath", "active",
    // "activationPolicy").
    explicit NSRunningApplication(const Dictionary& description);

    static std::vector<std::shared_ptr<NSRunningApplication>> runningApplicationsWithBundleIdentifier(
        const std::string& bundleIdentifier);
    // The registered application with the process identifier; nullptr when there is none.
    static std::shared_ptr<NSRunningApplication> runningApplicationWithProcessIdentifier(pid_t);

    pid_t processIdentifier() const { return m_pid; }
    const std::optional<std::string>& bundleIdentifier() const { return m_bundleIdentifier; }
    const std::optional<std::string>& localizedName() const { return m_localizedName; }
    const std::shared_ptr<NSURL>& bundleURL() const { return m_bundleURL; }
    // The bundle's executable file; nullptr without a bundle.
    std::shared_ptr<NSURL> executableURL() const;
    bool isActive() const { return m_active; }
    // Whether it shows in the Dock (NSApplicationActivationPolicy's values: 0 regular, 1 accessory, 2 prohibited).
    std::int64_t activationPolicy() const { return m_activationPolicy; }

    // Makes the application the frontmost one; false when it no longer runs.
    bool activate();

private:
    pid_t m_pid { 0 };
    std::optional<std::string> m_bundleIdentifier;
    std::optional<std::string> m_localizedName;
    std::shared_ptr<NSURL> m_bundleURL;
    bool m_active { false };
    std::int64_t m_activationPolicy { 0 };
};
