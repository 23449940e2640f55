#pragma once

#include "Config.h"
#include "PlatformTestFixture.h"
#include "Presenter.h"
#include "ScriptedPresenter.h"

#include <memory>
#include <string>
#include <vector>

// Executors on real files in the run's home: the folders "Work", "Locked" and "Desktop" made afresh for each
// test, folder-access grants stored for the folders the test class names (other requests meet the scripted
// open panel), a default settings record in the coordinator and an empty sound log. No hostile name may run
// anything: a "pwned" file must not appear.
class ExecutorTestFixture : public PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folders covered by a stored grant, as earlier launches would have left them.
    virtual std::vector<std::string> grantedFolders() const { return { m_work }; }
    // The presenter the dialogs reach.
    virtual std::shared_ptr<Presenter> presenter() const { return m_scripted; }

    // The names of the sounds played, in order.
    static std::vector<std::string> sounds();
    static std::vector<std::string> contents(const std::string& folder);

    std::string m_work;
    std::string m_locked;
    std::string m_desktop;
    std::shared_ptr<Config> m_config;
    std::shared_ptr<ScriptedPresenter> m_scripted = std::make_shared<ScriptedPresenter>();
};
