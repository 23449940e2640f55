#include "QZUpdateManager.h"

std::shared_ptr<QZUpdateManager> QZUpdateManager::shared()
{
    static const auto instance = std::make_shared<QZUpdateManager>();
    return instance;
}

void QZUpdateManager::set(const std::string&, const std::optional<std::string>&, bool) { }

void QZUpdateManager::checkForUpdates(bool) { }
