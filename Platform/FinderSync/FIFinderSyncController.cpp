/*
 * Holds what a plug-in and its host tell each other, the monitored folders one way and the
 * selection and target the other, and answers which plug-ins of a bundle are in use. One mutex
 * guards the shared state; getters return copies, so callers work on them without the lock. The
 * static functions use none of that state: they read Info.plist files and ask the session.
 */
#include "FIFinderSyncController.h"

#include "NSBundle.h"
#include "NSWorkspace.h"
#include "PropertyList.h"
#include "Session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    // Null entries are dropped and the first of equal addresses is kept, so a, b, a becomes a, b.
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
    // The observer is copied under the lock but called after it is released: the mutex is not
    // recursive, so an observer that calls directoryURLs() would otherwise deadlock. It is called
    // even when the list is unchanged.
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

std::optional<std::string> FIFinderSyncController::extensionIdentifier(const std::string& extensionPath)
{
    // A file that cannot be opened yields no bytes and so no identifier, just like one that does
    // not decode or whose entry is missing, not a string or empty.
    std::ifstream in(std::filesystem::path(extensionPath) / "Contents/Info.plist", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto info = bytes.empty() ? std::nullopt : PropertyList::decode(bytes);
    auto* identifier = info ? info->find("CFBundleIdentifier") : nullptr;
    if (!identifier || !identifier->string() || identifier->string()->empty())
        return std::nullopt;
    return *identifier->string();
}

std::vector<std::string> FIFinderSyncController::extensionIdentifiers(const std::string& bundlePath)
{
    std::error_code error;
    std::vector<std::filesystem::path> extensions;
    // With the error code, a bundle without a PlugIns folder gives an empty walk instead of an
    // exception.
    for (auto& entry :
        std::filesystem::directory_iterator(std::filesystem::path(bundlePath) / "Contents/PlugIns", error)) {
        if (entry.path().extension() == ".appex" && entry.is_directory(error))
            extensions.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(extensions.begin(), extensions.end());
    std::vector<std::string> identifiers;
    for (auto& extension : extensions) {
        if (auto identifier = extensionIdentifier(extension.string()))
            identifiers.push_back(*identifier);
    }
    return identifiers;
}

bool FIFinderSyncController::isExtensionInUse(const std::string& identifier)
{
    auto result = Session::request("pluginElection", { { "identifier", Value(identifier) } });
    // Only the answer "ignore" counts as not in use; a failed request or a value that is no string
    // falls back to in use.
    return !result.ok() || result.value.toString().value_or("use") != "ignore";
}

bool FIFinderSyncController::isExtensionEnabled()
{
    auto identifiers = extensionIdentifiers(NSBundle::mainBundle()->bundlePath());
    // One ignored plug-in is enough for false. For an empty list all_of gives true, so a bundle
    // without plug-ins counts as enabled.
    return std::all_of(identifiers.begin(), identifiers.end(), isExtensionInUse);
}

void FIFinderSyncController::showExtensionManagementInterface()
{
    if (auto url = NSURL::URLWithString(kExtensionSettingsURL))
        NSWorkspace::sharedWorkspace()->openURL(*url);
}

// Replaces both values under one lock. No list means that no selection was given, which differs
// from an empty list.
void FIFinderSyncController::setSelection(std::optional<NSURLList> selected, std::shared_ptr<NSURL> targeted)
{
    std::lock_guard lock(m_mutex);
    m_selected = std::move(selected);
    m_targeted = std::move(targeted);
}

// The observer hears only of later calls to setDirectoryURLs; folders already set have to be read
// with directoryURLs().
void FIFinderSyncController::setDirectoryURLsObserver(std::function<void(const NSURLList&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}
