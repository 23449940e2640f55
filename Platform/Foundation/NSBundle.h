#pragma once

#include "NSObject.h"
#include "StringsTable.h"
#include "Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A bundle folder: its information dictionary, resources and localised strings tables.
// Layout: <bundle>/Contents/{Info.plist, MacOS/<executable>, Resources/...}; a bundle without Contents/ keeps
// Info.plist and its resources at its top level. Bundles are made once per path and live for the process;
// every method may be called from any thread.
class NSBundle : public NSObject {
public:
    // The running program's bundle: the test override when set, else $PLATFORM_MAIN_BUNDLE, else the
    // bundle around the executable (<B>/Contents/MacOS/<exe> gives <B>), else the executable's folder.
    static std::shared_ptr<NSBundle> mainBundle();
    // The bundle at a folder; nullptr when there is no such folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
    static void setMainBundlePathForTesting(std::optional<std::string> path);

    // The first localisation of the bundle that matches the preferences in order (exact, then by
    // dropping trailing subtags, then a localisation that refines the language); empty when none does.
    static std::vector<std::string> preferredLocalizationsFromArray(
        const std::vector<std::string>& localizations, const std::vector<std::string>& preferences);

    explicit NSBundle(std::string path, std::string executablePath = {});

    std::string bundlePath() const { return m_path; }
    std::string resourcePath() const { return m_resourcePath; }
    std::string executablePath() const;
    std::optional<std::string> bundleIdentifier() const;
    // Contents/Info.plist (binary or XML); empty when missing or not a dictionary.
    const Dictionary& infoDictionary() const { return m_infoDictionary; }
    // The entries of InfoPlist.strings in the chosen localisation (else the development one); nothing else.
    Dictionary localizedInfoDictionary() const;
    std::optional<Value> objectForInfoDictionaryKey(const std::string& key) const;
    // The entry of <table>.strings ("Localizable" when empty) in the chosen localisation, then in the
    // development one; missing → value when it is not empty, else the key.
    std::string localizedStringForKey(const std::string& key, const std::string& value, const std::string& table) const;
    std::optional<std::string> pathForResource(
        const std::string& name, const std::string& type, const std::string& subdirectory = {}) const;
    std::vector<std::string> localizations() const;
    // Chosen once, on first use, from the user's preferred languages.
    std::vector<std::string> preferredLocalizations() const;
    std::string developmentLocalization() const;

private:
    std::vector<std::string> lookupLocalizations() const;
    std::shared_ptr<const StringsTable::Entries> table(const std::string& table, const std::string& localization) const;

    std::string m_path;
    std::string m_contentsPath;
    std::string m_resourcePath;
    std::string m_executableOverride;
    Dictionary m_infoDictionary;

    mutable std::once_flag m_preferredOnce;
    mutable std::vector<std::string> m_preferredLocalizations;
    mutable std::mutex m_tablesMutex;
    mutable std::map<std::pair<std::string, std::string>, std::shared_ptr<const StringsTable::Entries>> m_tables;
};
