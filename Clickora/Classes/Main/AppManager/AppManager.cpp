#include "AppManager.h"

#include "Config.h"

std::shared_ptr<AppManager> AppManager::shared()
{
    static const auto instance = std::make_shared<AppManager>();
    return instance;
}

void AppManager::showGuide(std::function<void()> completion)
{
    m_guideCompletionHandler = std::move(completion);
}

void AppManager::guideDidFinish()
{
    if (m_guideCompletionHandler)
        m_guideCompletionHandler();
}
