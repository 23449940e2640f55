/*
 * Finds bundle folders, reads their information dictionaries and looks up localised strings and
 * resource files in them. Bundles live in one process-wide registry keyed by normalised path; the
 * registry, the main bundle override and the cached main bundle share one mutex. Lookups first
 * settle a list of localisations from the user's languages and the folders present, then walk that
 * list through the strings tables or resource paths. The chosen localisations and the loaded
 * tables are kept in the bundle, so later changes on disk or in the user's settings do not alter
 * what was already read.
 */
#include "NSBundle.h"

#include "NSString.h"
#include "NSUserDefaults.h"
#include "PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isDirectory(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for a folder as well as a file, so a resource that is itself a directory can be found.
bool exists(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0;
}

// Gives the registry its key. The work is on the text alone: "/a/./b/" and "/a/x/../b" both become
// "/a/b", while symbolic links are not resolved, so a folder reached through a link has a key of
// its own. The root keeps its single slash.
std::string normalizedPath(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// An unreadable file, undecodable bytes and a top-level value that is not a dictionary all end as
// an empty dictionary, so callers need no error path.
Dictionary readInfoDictionary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = PropertyList::decode(bytes);
    if (!value || !value->isDictionary())
        return {};
    return *value->dictionary();
}

std::string lowercased(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "zh_CN.UTF-8" → "zh-CN"; nullopt for the C locale and empty texts.
std::optional<std::string> languageFromLocaleName(std::string name)
{
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::nullopt;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::vector<std::string> environmentLanguages()
{
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string text = list;
        size_t start = 0;
        // Running up to and including size() lets the last entry end at the end of the text. For
        // "de:fr" the pieces are 0 to 2 and 3 to 5, then start becomes 6 and the loop stops. Empty
        // pieces are dropped by languageFromLocaleName.
        while (start <= text.size()) {
            size_t end = std::min(text.find(':', start), text.size());
            if (auto language = languageFromLocaleName(text.substr(start, end - start)))
                languages.push_back(*language);
            start = end + 1;
        }
    }
    // LANG comes after the LANGUAGE list, so it ranks as the least preferred; a repeated language
    // does no harm to the matching.
    if (const char* lang = std::getenv("LANG")) {
        if (auto language = languageFromLocaleName(lang))
            languages.push_back(*language);
    }
    return languages;
}

// The user's preferred languages, most preferred first: "AppleLanguages" of the standard defaults (the
// application's domain, then the global one), else the locale environment, else English.
std::vector<std::string> userPreferredLanguages()
{
    std::vector<std::string> languages;
    if (auto stored = NSUserDefaults::standardUserDefaults()->arrayForKey("AppleLanguages")) {
        for (auto& language : *stored) {
            // Entries that are not strings, or are empty, are passed over; if none remains, the
            // environment is asked as though nothing were stored.
            if (language.string() && !language.string()->empty())
                languages.push_back(*language.string());
        }
    }
    if (languages.empty())
        languages = environmentLanguages();
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

// Chinese regions imply a script, as the platform's language matching does.
std::string withImpliedScript(const std::string& language)
{
    auto lower = lowercased(language);
    std::replace(lower.begin(), lower.end(), '_', '-');
    // Position 3 is just past "zh-", so the region keeps its own spelling: "zh_TW" becomes
    // "zh-Hant-TW".
    if (lower == "zh-cn" || lower == "zh-sg")
        return "zh-Hans-" + language.substr(3);
    if (lower == "zh-tw" || lower == "zh-hk" || lower == "zh-mo")
        return "zh-Hant-" + language.substr(3);
    return language;
}

// The form in which tags are compared: "zh_Hans" and "zh-hans" both give "zh-hans". It is not used
// for folder names, where the original spelling counts.
std::string canonicalTag(std::string tag)
{
    std::replace(tag.begin(), tag.end(), '_', '-');
    return lowercased(tag);
}

std::string executableOfProcess()
{
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// Guards the registry, the override and the cached main bundle together. It is not recursive, so
// code that runs while a bundle is being made must not ask for the main bundle or for a bundle by
// path.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<NSBundle>>& registry()
{
    static std::map<std::string, std::shared_ptr<NSBundle>> bundles;
    return bundles;
}

std::optional<std::string>& mainBundleOverride()
{
    static std::optional<std::string> path;
    return path;
}

std::shared_ptr<NSBundle>& cachedMainBundle()
{
    static std::shared_ptr<NSBundle> bundle;
    return bundle;
}

// The bundle at a path from the registry, made when missing; callers hold the registry lock.
std::shared_ptr<NSBundle> registeredBundle(const std::string& path, const std::string& executable = {})
{
    auto& bundles = registry();
    auto it = bundles.find(path);
    if (it != bundles.end())
        return it->second;
    // The constructor reads Info.plist from disk, and this happens under the caller's lock; that
    // is what keeps two threads from making two bundles for one path.
    auto bundle = makeObject<NSBundle>(path, executable);
    bundles.emplace(path, bundle);
    return bundle;
}

} // namespace

NSBundle::NSBundle(std::string path, std::string executablePath)
    : m_path(std::move(path))
    , m_executableOverride(std::move(executablePath))
{
    // The layout is decided here, once. With a Contents folder the two paths differ from m_path;
    // without one both equal it, and executablePath later uses that equality to recognise a flat
    // bundle.
    if (isDirectory(m_path + "/Contents")) {
        m_contentsPath = m_path + "/Contents";
        m_resourcePath = m_contentsPath + "/Resources";
    } else {
        m_contentsPath = m_path;
        m_resourcePath = m_path;
    }
    m_infoDictionary = readInfoDictionary(m_contentsPath + "/Info.plist");
}

// The first call settles the answer and later calls return the cached bundle, so a change of the
// environment variable afterwards has no effect until setMainBundlePathForTesting clears the
// cache.
std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    std::lock_guard lock(registryMutex());
    auto& cached = cachedMainBundle();
    if (cached)
        return cached;
    if (auto& overridden = mainBundleOverride()) {
        cached = registeredBundle(normalizedPath(*overridden));
        return cached;
    }
    // A variable that is set but empty counts as unset.
    if (const char* fromEnvironment = std::getenv("PLATFORM_MAIN_BUNDLE"); fromEnvironment && *fromEnvironment) {
        cached = registeredBundle(normalizedPath(fromEnvironment));
        return cached;
    }
    auto executable = executableOfProcess();
    fs::path folder = fs::path(executable).parent_path();
    std::string bundlePath = folder.string();
    // Both folder names must match before two levels are stripped: "/opt/Tool/Contents/MacOS/tool"
    // gives "/opt/Tool", while "/opt/MacOS/tool" keeps "/opt/MacOS".
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
        bundlePath = folder.parent_path().parent_path().string();
    // The folder is empty when the link to the executable could not be read; the root then stands
    // in, so the caller still gets a bundle.
    cached = registeredBundle(normalizedPath(bundlePath.empty() ? "/" : bundlePath), executable);
    return cached;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    // An empty path is refused before normalising. A relative one is resolved against the current
    // directory, so the same text can name different bundles after a change of directory.
    if (path.empty() || !isDirectory(path))
        return nullptr;
    std::lock_guard lock(registryMutex());
    return registeredBundle(normalizedPath(path));
}

// Dropping the cached bundle makes the next mainBundle call choose again. The registry is left
// alone, so bundles already handed out stay valid and a path used before gives the same object.
void NSBundle::setMainBundlePathForTesting(std::optional<std::string> path)
{
    std::lock_guard lock(registryMutex());
    mainBundleOverride() = std::move(path);
    cachedMainBundle().reset();
}

std::string NSBundle::executablePath() const
{
    // The name is null when the key is missing or its value is not a string; both cases fall
    // through to the path given at construction.
    auto* name
        = m_infoDictionary.count("CFBundleExecutable") ? m_infoDictionary.at("CFBundleExecutable").string() : nullptr;
    if (name && !name->empty()) {
        std::string inMacOS = m_contentsPath + "/MacOS/" + *name;
        // A bundle with Contents gets its MacOS path whether or not the file is there. A flat
        // bundle gets it only when the file exists, else the name is taken at the top level.
        if (m_contentsPath != m_path || exists(inMacOS))
            return inMacOS;
        return m_path + "/" + *name;
    }
    return m_executableOverride;
}

std::optional<std::string> NSBundle::bundleIdentifier() const
{
    auto it = m_infoDictionary.find("CFBundleIdentifier");
    if (it == m_infoDictionary.end() || !it->second.isString())
        return std::nullopt;
    return *it->second.string();
}

std::string NSBundle::developmentLocalization() const
{
    auto it = m_infoDictionary.find("CFBundleDevelopmentRegion");
    if (it != m_infoDictionary.end() && it->second.isString() && !it->second.string()->empty())
        return *it->second.string();
    return "en";
}

std::vector<std::string> NSBundle::localizations() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(m_resourcePath, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        // More than six characters means that something stands before ".lproj", so the name left
        // after cutting the suffix is not empty.
        if (name.size() > 6 && name.ends_with(".lproj") && it->is_directory(error))
            names.push_back(name.substr(0, name.size() - 6));
    }
    // Directory order is unspecified. Sorting makes the result stable, which matters when several
    // localisations refine one language and the first of them is taken.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NSBundle::preferredLocalizationsFromArray(
    const std::vector<std::string>& localizations, const std::vector<std::string>& preferences)
{
    // Returns the bundle's own spelling rather than the tag, because the result becomes a folder
    // name. "Base" is skipped since it names no language.
    auto find = [&](const std::string& tag) -> std::optional<std::string> {
        for (auto& localization : localizations) {
            if (localization != "Base" && canonicalTag(localization) == tag)
                return localization;
        }
        return std::nullopt;
    };
    // Every kind of match is tried for one preference before the next is looked at. With "pt-BR",
    // "fr" preferred and "fr", "pt-PT" present, "pt-BR" finds "pt-PT" by its language and wins
    // over the exact "fr".
    for (auto& preference : preferences) {
        if (auto exact = find(canonicalTag(preference)))
            return { *exact };
        // The implied script steers the shortening: "zh-TW" is tried as "zh-hant-tw", then
        // "zh-hant", and finds "zh-Hant". Without it the tag would shrink to "zh" and the refining
        // step could take "zh-Hans".
        std::string tag = canonicalTag(withImpliedScript(preference));
        // Then by dropping trailing subtags: "zh-hans-cn" → "zh-hans" → "zh".
        for (std::string candidate = tag; !candidate.empty();) {
            if (auto match = find(candidate))
                return { *match };
            auto dash = candidate.rfind('-');
            candidate = dash == std::string::npos ? std::string() : candidate.substr(0, dash);
        }
        // A localisation that refines the language: "zh" → "zh-Hans".
        auto language = tag.substr(0, tag.find('-'));
        for (auto& localization : localizations) {
            // The dash keeps the comparison to whole subtags: "fi" accepts "fi-FI" but not "fil".
            if (canonicalTag(localization).starts_with(language + "-"))
                return { localization };
        }
    }
    return {};
}

std::vector<std::string> NSBundle::preferredLocalizations() const
{
    // The vector is written inside call_once and nowhere else, so it can be read below without a
    // lock. The development localisation fills an empty result, so callers get at least one entry.
    std::call_once(m_preferredOnce, [this] {
        m_preferredLocalizations = preferredLocalizationsFromArray(localizations(), userPreferredLanguages());
        if (m_preferredLocalizations.empty())
            m_preferredLocalizations.push_back(developmentLocalization());
    });
    return m_preferredLocalizations;
}

// The search order for strings and files. The development localisation goes last, and is not added
// twice when it was already chosen.
std::vector<std::string> NSBundle::lookupLocalizations() const
{
    auto order = preferredLocalizations();
    auto development = developmentLocalization();
    if (std::find(order.begin(), order.end(), development) == order.end())
        order.push_back(development);
    return order;
}

std::shared_ptr<const StringsTable::Entries> NSBundle::table(
    const std::string& table, const std::string& localization) const
{
    // The lock is held through the load, so two threads asking for one table read the file once.
    // The entries are const and shared, which lets callers use them after the lock is gone.
    std::lock_guard lock(m_tablesMutex);
    auto key = std::make_pair(table, localization);
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return it->second;
    std::string path = m_resourcePath + "/" + localization + ".lproj/" + table + ".strings";
    std::shared_ptr<const StringsTable::Entries> entries;
    if (exists(path))
        entries = std::make_shared<const StringsTable::Entries>(StringsTable::load(path));
    // A null pointer is stored for a missing file too, so its absence is remembered and the disk
    // is not asked again.
    m_tables.emplace(key, entries);
    return entries;
}

std::string NSBundle::localizedStringForKey(
    const std::string& key, const std::string& value, const std::string& tableName) const
{
    // The conditional makes a temporary string, and binding it to a const reference keeps it alive
    // to the end of the method.
    const std::string& name = tableName.empty() ? std::string("Localizable") : tableName;
    for (auto& localization : lookupLocalizations()) {
        if (auto entries = table(name, localization)) {
            auto it = entries->find(key);
            // A key found with an empty text ends the search and returns that empty text; the
            // fallback is for keys that no table holds.
            if (it != entries->end())
                return it->second;
        }
    }
    return value.empty() ? key : value;
}

Dictionary NSBundle::localizedInfoDictionary() const
{
    for (auto& localization : lookupLocalizations()) {
        // The first localisation that has the table supplies the whole result, even when the table
        // is empty; entries of later ones are not merged in.
        if (auto entries = table("InfoPlist", localization)) {
            Dictionary result;
            for (auto& [key, text] : *entries)
                result.emplace(key, Value(text));
            return result;
        }
    }
    return {};
}

std::optional<Value> NSBundle::objectForInfoDictionaryKey(const std::string& key) const
{
    // Localised text takes precedence over Info.plist, and the localised dictionary is built anew
    // for each call.
    auto localized = localizedInfoDictionary();
    if (auto it = localized.find(key); it != localized.end())
        return it->second;
    if (auto it = m_infoDictionary.find(key); it != m_infoDictionary.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> NSBundle::pathForResource(
    const std::string& name, const std::string& type, const std::string& subdirectory) const
{
    // A resource is a file of the resources folder (or of the subdirectory named in code): a name or type
    // that would lead elsewhere names none.
    if (!NSString::isPlainFileName(name) || (!type.empty() && !NSString::isPlainFileName(type)))
        return std::nullopt;
    // A type may come with or without its leading dot: "png" and ".png" both turn "icon" into
    // "icon.png".
    std::string file = type.empty() ? name : name + "." + (type.front() == '.' ? type.substr(1) : type);
    std::string sub = subdirectory.empty() ? std::string() : subdirectory + "/";
    // Order decides here: the unlocalised file comes first and hides localised ones of the same
    // name, then the localisations follow in lookup order.
    std::vector<std::string> candidates { m_resourcePath + "/" + sub + file };
    for (auto& localization : lookupLocalizations())
        candidates.push_back(m_resourcePath + "/" + localization + ".lproj/" + sub + file);
    for (auto& candidate : candidates) {
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}
