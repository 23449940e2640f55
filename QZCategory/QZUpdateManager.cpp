/*
 * Checks the store for a newer version and chooses between no reaction, an update window and an
 * alert that ends the application. The path is checkForUpdates, parseStoreReply on the session's
 * callback, handleStoreEntry on the main queue, then readFeed and decideWithFeed when a control
 * feed is configured. A feed that is missing, unreachable or meant for another bundle falls back
 * to the ordinary update window. The identifier and addresses have to be set before a check
 * starts, and the background flag travels through each step because it decides what may be shown.
 */
#include "QZUpdateManager.h"

#include "AppInfo.h"
#include "AppMacro.h"
#include "Clock.h"
#include "DispatchQueue.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSCalendar.h"
#include "NSDateFormatter.h"
#include "NSJSONSerialization.h"
#include "NSProcessInfo.h"
#include "NSTimeZone.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "QZUpdateWindowController.h"
#include "QZUpdateXMLParserDelegate.h"
#include "SystemLog.h"
#include "URLSession.h"
#include "XMLParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <iostream>
#include <unicode/locid.h>

namespace {

// The update window's skip action writes this key and showUpdateWindow reads it, so both spellings
// have to stay equal.
constexpr const char* kSkipVersionKey = "QZUpdateSkipVersion";
constexpr double kDefaultTimeout = 30;

// A variable that is set but empty counts as unset and gives the fallback.
std::string setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

double requestTimeout()
{
    const char* value = std::getenv("QZ_UPDATE_TIMEOUT");
    if (!value || !*value)
        return kDefaultTimeout;
    char* end = nullptr;
    double seconds = std::strtod(value, &end);
    // The whole text has to be a positive number: "45" gives 45 seconds, while "45s", "0" and "-5"
    // give the default of 30.
    return (end && *end == '\0' && seconds > 0) ? seconds : kDefaultTimeout;
}

std::string regionCode()
{
    // ICU takes the region out of the locale identifier, so "en_US" yields "US" and finally "us".
    // An identifier without a region yields an empty string.
    icu::Locale locale(NSCalendar::currentRegionIdentifier().c_str());
    std::string country = locale.getCountry();
    // The unsigned char parameter matters, since tolower is undefined for negative char values.
    std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::tolower(c); });
    return country;
}

// Percent-encodes byte by byte, keeping only letters, digits and four marks. A space becomes "%20"
// and a two-byte UTF-8 character becomes two escapes, such as "%C3%A9".
std::string queryComponent(const std::string& text)
{
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            result += char(c);
        else
            result += fmt::format("%{:02X}", c);
    }
    return result;
}

// Newer means the numeric comparison of the first with the second is descending.
bool isNewer(const std::string& version, const std::string& than) { return CompareVersionTexts(version, than) > 0; }

std::optional<std::string> runningVersion()
{
    auto value = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (!value || !value->string())
        return std::nullopt;
    return *value->string();
}

std::string withAppName(std::string format)
{
    // Only the first placeholder is replaced; a translation without one passes through unchanged.
    if (auto position = format.find("%@"); position != std::string::npos)
        format.replace(position, 2, QZUpdateManager::updateAppName());
    return format;
}

// The date means the start of that day in Shanghai: "2030-05-01" counts as expired just after
// 16:00 UTC on 30 April. Text that does not parse gives no date and so never expires anything.
bool expiredByDate(const std::string& text)
{
    NSDateFormatter formatter;
    // The POSIX locale keeps the fixed pattern independent of the user's calendar and regional
    // settings.
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setDateFormat("yyyy-MM-dd");
    auto zone = NSTimeZone::timeZoneWithName("Asia/Shanghai");
    formatter.setTimeZone(zone ? zone : NSTimeZone::localTimeZone());
    auto date = formatter.dateFromString(text);
    return date && Clock::current()->date() > *date;
}

bool expiredBySystem(const std::string& expiredVersion)
{
    auto version = NSProcessInfo::processInfo()->operatingSystemVersion();
    auto system = fmt::format("{}.{}.{}", version.majorVersion, version.minorVersion, version.patchVersion);
    // The named version itself is included: with "15.0.0" in the feed, a system at 15.0.0 is
    // already expired.
    return CompareVersionTexts(system, expiredVersion) >= 0;
}

} // namespace

std::string localizedUpdateText(const std::string& key)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "QZUpdateManager");
}

std::shared_ptr<QZUpdateManager> QZUpdateManager::shared()
{
    static const auto instance = makeObject<QZUpdateManager>();
    return instance;
}

QZUpdateManager::QZUpdateManager()
    : m_xmlDelegate(makeObject<QZUpdateXMLParserDelegate>())
{
}

const std::string& QZUpdateManager::updateAppName()
{
    static const std::string name = [] {
        auto bundle = NSBundle::mainBundle();
        auto localized = bundle->localizedInfoDictionary();
        auto& plain = bundle->infoDictionary();
        // The key is the outer loop, so a plain display name wins over a localised bundle name.
        // Within one key the localised value comes first.
        for (auto* key : { "CFBundleDisplayName", "CFBundleName" }) {
            for (const Dictionary* info : std::initializer_list<const Dictionary*> { &localized, &plain }) {
                auto found = info->find(key);
                if (found != info->end() && found->second.string())
                    return *found->second.string();
            }
        }
        return std::string();
    }();
    return name;
}

// This is where the three store addresses are derived from the identifier. An empty identifier
// leaves earlier addresses as they were, but checkForUpdates then stops before using them. The
// feed address and the skip flag are replaced in either case.
void QZUpdateManager::set(const std::string& appID, const std::optional<std::string>& forceUpdate, bool isSkipEnable)
{
    m_appID = appID;
    if (!appID.empty()) {
        auto storeHost = setting("QZ_UPDATE_STORE_HOST", "apps.apple.com");
        auto webHost = setting("QZ_UPDATE_WEB_HOST", "apps.apple.com");
        auto lookup = setting("QZ_UPDATE_LOOKUP_URL", "https://itunes.apple.com/lookup");
        m_appStoreUrl = "itms-apps://" + storeHost + "/cn/app/id" + appID;
        // Identifier 123 in a US region gives the query "?id=123&country=us". The region is read
        // here, so a later change of region takes effect only after another call.
        m_appUpdateUrl
            = fmt::format("{}?id={}&country={}", lookup, queryComponent(appID), queryComponent(regionCode()));
        m_appIntroduceUrl = "https://" + webHost + "/cn/app/id" + appID;
    }
    m_forceUpdateUrl = forceUpdate;
    m_isSkipEnable = isSkipEnable;
}

void QZUpdateManager::checkForUpdates(bool background)
{
    if (!m_appID || m_appID->empty())
        return;
    if (!m_appUpdateUrl || !NSURL::URLWithString(*m_appUpdateUrl)) {
        NSLog("QZUpdateManager: the lookup address is not valid");
        return;
    }
    // The request holds the manager weakly, so a pending reply neither keeps it alive nor calls
    // into a destroyed one.
    std::weak_ptr<QZUpdateManager> weak = std::static_pointer_cast<QZUpdateManager>(shared_from_this());
    URLSession::shared()->dataTask(
        { .url = *m_appUpdateUrl, .timeout = requestTimeout() }, [weak, background](const URLSessionResult& result) {
            // A failed request, an empty body or an unusable reply ends the check here with no
            // window or alert, for foreground checks as well.
            if (!result.data || result.data->empty() || result.error)
                return;
            bool usable = false;
            auto entry = parseStoreReply(*result.data, usable);
            if (!usable)
                return;
            // Parsing is finished on the callback's thread; only the plain result crosses to the
            // main queue, where windows and alerts may be used.
            DispatchQueue::main()->async([weak, entry, background] {
                if (auto self = weak.lock())
                    self->handleStoreEntry(entry, background);
            });
        });
}

// The two results answer different questions. The flag says that the store replied with a JSON
// object, and the optional says that the object lists a usable version. A reply with resultCount 0
// sets the flag and returns nullopt, which leads to the "latest version" alert in a foreground
// check; broken JSON leaves the flag false and stops the check.
std::optional<QZUpdateManager::StoreEntry> QZUpdateManager::parseStoreReply(const Data& data, bool& replyUsable)
{
    replyUsable = false;
    auto json = NSJSONSerialization::JSONObjectWithData(data);
    if (!json) {
        std::cout << "JSON parsing error: The data couldn't be read because it isn't in the correct format."
                  << std::endl;
        return std::nullopt;
    }
    auto* object = json->dictionary();
    if (!object)
        return std::nullopt;
    replyUsable = true;
    // The count must be stored as an integer and be above zero, so a text value "1" is rejected.
    auto count = object->find("resultCount");
    if (count == object->end()
        || (count->second.type() != Value::Type::Integer && count->second.type() != Value::Type::Unsigned)
        || count->second.toInt64().value_or(0) <= 0)
        return std::nullopt;
    auto results = object->find("results");
    if (results == object->end() || !results->second.array() || results->second.array()->empty())
        return std::nullopt;
    auto* first = results->second.array()->front().dictionary();
    if (!first)
        return std::nullopt;
    // Both fields must be present as strings. Empty release notes are accepted, an empty version
    // is not.
    auto version = first->find("version");
    auto notes = first->find("releaseNotes");
    if (version == first->end() || notes == first->end() || !version->second.string() || !notes->second.string()
        || version->second.string()->empty())
        return std::nullopt;
    return StoreEntry { *version->second.string(), *notes->second.string() };
}

void QZUpdateManager::handleStoreEntry(const std::optional<StoreEntry>& entry, bool background)
{
    auto running = runningVersion();
    // A missing or empty running version, an equal one and a newer one all take the same way out
    // as having no store entry.
    if (entry && running && !running->empty() && isNewer(entry->version, *running)) {
        readFeed(*running, *entry, background);
        return;
    }
    if (!background)
        showLatestVersionAlert();
}

// Without a feed address there is nothing to restrict the update, so the store entry goes straight
// to the window. A malformed address is logged and treated the same way.
void QZUpdateManager::readFeed(const std::string& running, const StoreEntry& entry, bool background)
{
    if (!m_forceUpdateUrl || m_forceUpdateUrl->empty()) {
        showUpdateWindow(entry.version, entry.releaseNotes, background);
        return;
    }
    if (!NSURL::URLWithString(*m_forceUpdateUrl)) {
        NSLog("QZUpdateManager: the update-control feed address is not valid");
        showUpdateWindow(entry.version, entry.releaseNotes, background);
        return;
    }
    std::weak_ptr<QZUpdateManager> weak = std::static_pointer_cast<QZUpdateManager>(shared_from_this());
    URLSession::shared()->dataTask({ .url = *m_forceUpdateUrl, .timeout = requestTimeout() },
        [weak, running, entry, background](const URLSessionResult& result) {
            // The body is copied into the closure because the result is only a reference here. The
            // error is not passed on: decideWithFeed judges by whether there is any data.
            DispatchQueue::main()->async([weak, running, entry, background, data = result.data] {
                if (auto self = weak.lock())
                    self->decideWithFeed(data, running, entry, background);
            });
        });
}

// Applies the feed's rules from strongest to weakest, and the first match wins: forced update,
// minimum version, expiry date, expired system, then the ordinary window. Running 2.0 with a
// MiniVersion of 2.1 forces the update, while a MiniVersion of 2.0 does not, as isNewer is strict.
void QZUpdateManager::decideWithFeed(
    const std::optional<Data>& data, const std::string& running, const StoreEntry& entry, bool background)
{
    if (!data || data->empty()) {
        showUpdateWindow(entry.version, entry.releaseNotes, background);
        return;
    }
    // Each feed is read on its own: values of an earlier feed, or an earlier parse error, do not carry over.
    m_xmlDelegate->setUpdate(QZUpdateXMLModel {});
    m_xmlDelegate->setCurrentElement(std::string());
    XMLParser parser(*data);
    // The aliasing constructor shares ownership with the member while pointing at its parser
    // interface, so the delegate stays alive as long as the parser refers to it.
    parser.setDelegate(std::shared_ptr<XMLParserDelegate>(m_xmlDelegate, m_xmlDelegate.get()));
    parser.parse();
    auto update = m_xmlDelegate->update();
    // The feed counts only when it names this application's bundle. That also covers a feed that
    // filled in nothing, because the model was reset before parsing.
    if (!update || update->BundleId != NSBundle::mainBundle()->bundleIdentifier()) {
        showUpdateWindow(entry.version, entry.releaseNotes, background);
        return;
    }
    if (update->ForceUpdateToTheLatest.value_or(false)
        || (update->MiniVersion && isNewer(*update->MiniVersion, running))) {
        showForceUpdateAlert();
        return;
    }
    if (update->ExpiredDate && !update->ExpiredDate->empty() && expiredByDate(*update->ExpiredDate)) {
        showExpiredAlert();
        return;
    }
    if (update->ExpiredOSVersion && !update->ExpiredOSVersion->empty() && expiredBySystem(*update->ExpiredOSVersion)) {
        showSystemExpiredAlert();
        return;
    }
    showUpdateWindow(entry.version, entry.releaseNotes, background);
}

void QZUpdateManager::showUpdateWindow(const std::string& version, const std::string& info, bool background)
{
    // A skipped version silences background checks only. With "2.1" skipped, a background check
    // offering 2.1 shows nothing, a foreground check still shows it, and 2.2 is offered in both.
    if (background) {
        auto skipped = NSUserDefaults::standardUserDefaults()->stringForKey(kSkipVersionKey);
        if (skipped && *skipped == version)
            return;
    }
    auto controller = QZUpdateWindowController::create();
    // The skip button is offered only for background checks with skipping enabled. Configuring
    // comes before showing, so the window appears with its final title and size.
    controller->configure(version, info, background && m_isSkipEnable);
    controller->showWindow();
    NSApplication::sharedApplication()->activate(true);
}

void QZUpdateManager::showLatestVersionAlert()
{
    auto version = runningVersion();
    auto latest = localizedUpdateText("Latest version");
    NSApplication::sharedApplication()->activate(true);
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(localizedUpdateText("Kind tips"));
    // Without a known version the text is just the translated phrase, with no leading space.
    alert->setInformativeText(version ? *version + " " + latest : latest);
    alert->addButtonWithTitle(localizedUpdateText("Sure"));
    alert->runModal();
}

void QZUpdateManager::showForceUpdateAlert()
{
    showTerminatingAlert(localizedUpdateText("Force Update Tips"), localizedUpdateText("Click to update"));
}

void QZUpdateManager::showExpiredAlert()
{
    showTerminatingAlert(withAppName(localizedUpdateText("Expire Tips")), localizedUpdateText("Click to download"));
}

void QZUpdateManager::showSystemExpiredAlert()
{
    showTerminatingAlert(withAppName(localizedUpdateText("OS Expire Tips")), localizedUpdateText("Click to update"));
}

// Shared end of the three blocking alerts. The modal loop holds the caller until a button is
// pressed, and the application terminates whichever one it was; the first button only adds opening
// the store page.
void QZUpdateManager::showTerminatingAlert(const std::string& informativeText, const std::string& firstButton)
{
    auto application = NSApplication::sharedApplication();
    application->activate(true);
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(localizedUpdateText("Kind tips"));
    alert->setInformativeText(informativeText);
    alert->addButtonWithTitle(firstButton);
    alert->addButtonWithTitle(localizedUpdateText("Quit"));
    // The store link is opened before terminating, as nothing after that call can be relied on to
    // run. A missing or malformed address skips this step and still terminates.
    if (alert->runModal() == NSAlertFirstButtonReturn && m_appStoreUrl) {
        if (auto url = NSURL::URLWithString(*m_appStoreUrl))
            NSWorkspace::sharedWorkspace()->openURL(*url);
    }
    application->terminate();
}
