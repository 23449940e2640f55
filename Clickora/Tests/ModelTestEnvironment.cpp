/*
 * Sets up the process-wide state that the tests share, once before the first test and not per
 * test. A static initializer registers the environment with GoogleTest, whose SetUp creates the
 * home, language and session before the bundle and application group are configured. TearDown
 * clears the global settings first and then releases the objects behind them.
 */
#include "ModelTestEnvironment.h"

#include "Const.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "MenuModelServices.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "QZLog.h"
#include "QZUserDefaults.h"
#include "Session.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home = std::make_unique<ScopedPlatformHome>();
        m_language = std::make_unique<ScopedEnvironment>("LANGUAGE", "en");
        m_session = InProcessSession::create();
        Session::setCurrent(m_session->connect());
        NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
        NSUserDefaults::registerApplicationGroupForTesting(CLICKORA_APP_GROUP);
        QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
        QZ_LOG_RELEASE = true;
    }
    void TearDown() override
    {
        QZ_LOG_RELEASE = false;
        NSImage::setNamedImageResolver(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        // The current session is cleared before its owner is released, so the global never refers
        // to a connection whose session is gone.
        Session::setCurrent(nullptr);
        m_session.reset();
        m_language.reset();
        m_home.reset();
    }

    std::unique_ptr<ScopedPlatformHome> m_home;
    std::unique_ptr<ScopedEnvironment> m_language;
    std::shared_ptr<InProcessSession> m_session;
};

// GoogleTest owns and deletes the environment; this pointer only lets the accessors reach it.
Environment* s_environment = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

} // namespace

namespace ModelTestEnvironment {

// This and session() dereference members that exist only between SetUp and TearDown, so they can't
// be used from static initializers.
std::string home() { return s_environment->m_home->home(); }
std::string templatesFolder() { return kNewFileTemplatesPath(); }
InProcessSession& session() { return *s_environment->m_session; }

} // namespace ModelTestEnvironment
