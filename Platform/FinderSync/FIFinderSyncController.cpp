#include "FIFinderSyncController.h"

std::shared_ptr<FIFinderSyncController> FIFinderSyncController::defaultController()
{
    static const auto controller = std::make_shared<FIFinderSyncController>();
    return controller;
}

NSURLList FIFinderSyncController::directoryURLs() const
{
    std::lock_guard lock(m_mutex);
    return m_directoryURLs;
}

void FIFinderSyncController::setDirectoryURLs(const NSURLList& urls)
{
    NSURLList unique;
    for (const auto& url : urls) {
        if (!url)
            continue;
        bool seen = false;
        for (const auto& kept : unique)
            seen = seen || kept->absoluteString() == url->absoluteString();
        if (!seen)
            unique.push_back(url);
    }
    std::function<void(const NSURLList&)> observer;
    {
        std::lock_guard lock(m_mutex);
        m_directoryURLs = unique;
        observer = m_observer;
    }
    if (observer)
        observer(unique);
}

std::optional<NSURLList> FIFinderSyncController::selectedItemURLs() const
{
    std::lock_guard lock(m_mutex);
    return m_selected;
}

std::shared_ptr<NSURL> FIFinderSyncController::targetedURL() const
{
    std::lock_guard lock(m_mutex);
    return m_targeted;
}

bool FIFinderSyncController::isExtensionEnabled() { return true; }

void FIFinderSyncController::showExtensionManagementInterface() { }

void FIFinderSyncController::setSelection(std::optional<NSURLList> selected, std::shared_ptr<NSURL> targeted)
{
    std::lock_guard lock(m_mutex);
    m_selected = std::move(selected);
    m_targeted = std::move(targeted);
}

void FIFinderSyncController::setDirectoryURLsObserver(std::function<void(const NSURLList&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}
