#pragma once

#include "NSObject.h"

#include <functional>
#include <memory>

class Config;

// The application's coordinator: owns the one settings record, the first-run guide and the start-up
// continuation. One instance for the life of the process; main thread.
class AppManager : public NSObject {
public:
    static std::shared_ptr<AppManager> shared();

    // Absent until the start has loaded the settings record.
    const std::shared_ptr<Config>& config() const { return m_config; }
    void setConfig(std::shared_ptr<Config> config) { m_config = std::move(config); }

    // Shows the first-run guide; the completion runs when the guide finishes.
    void showGuide(std::function<void()> completion = nullptr);
    // Called by the guide when the user finishes it.
    void guideDidFinish();

private:
    std::shared_ptr<Config> m_config;
    std::function<void()> m_guideCompletionHandler;
};
