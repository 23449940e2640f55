#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>

class QZUpdateXMLParserDelegate;
struct QZUpdateXMLModel;

// The process-wide update checker: asks the store's lookup service for the newest version and, when it is
// newer than the running one, reads the maker's optional update-control feed, then shows nothing, the
// update window or a blocking alert after which the application terminates. Requests run on a global
// queue with a timeout; their results come back to the main queue, where everything else runs.
//
// Endpoints are settings read from the environment when `set` derives the addresses:
//   QZ_UPDATE_LOOKUP_URL  the lookup endpoint (default "https://itunes.apple.com/lookup")
//   QZ_UPDATE_STORE_HOST  host of the store application link (default "apps.apple.com")
//   QZ_UPDATE_WEB_HOST    host of the store's web page (default "apps.apple.com")
//   QZ_UPDATE_TIMEOUT     seconds allowed for each request (default 30)
class QZUpdateManager : public NSObject {
public:
    static std::shared_ptr<QZUpdateManager> shared();

    QZUpdateManager();

    // Stores the App Store identifier, the update-control feed and whether a version may be skipped; the
    // store addresses are derived only from a non-empty identifier.
    void set(const std::string& appID, const std::optional<std::string>& forceUpdate, bool isSkipEnable);
    // Starts the lookup and returns at once; a background check with nothing new shows nothing.
    void checkForUpdates(bool background);

    const std::optional<std::string>& appID() const { return m_appID; }
    void setAppID(std::optional<std::string> appID) { m_appID = std::move(appID); }
    bool isSkipEnable() const { return m_isSkipEnable; }
    void setIsSkipEnable(bool enable) { m_isSkipEnable = enable; }
    const std::optional<std::string>& forceUpdateUrl() const { return m_forceUpdateUrl; }
    void setForceUpdateUrl(std::optional<std::string> url) { m_forceUpdateUrl = std::move(url); }
    const std::optional<std::string>& appStoreUrl() const { return m_appStoreUrl; }
    void setAppStoreUrl(std::optional<std::string> url) { m_appStoreUrl = std::move(url); }
    const std::optional<std::string>& appUpdateUrl() const { return m_appUpdateUrl; }
    void setAppUpdateUrl(std::optional<std::string> url) { m_appUpdateUrl = std::move(url); }
    const std::optional<std::string>& appIntroduceUrl() const { return m_appIntroduceUrl; }
    void setAppIntroduceUrl(std::optional<std::string> url) { m_appIntroduceUrl = std::move(url); }
    const std::shared_ptr<QZUpdateXMLParserDelegate>& xmlDelegate() const { return m_xmlDelegate; }
    void setXmlDelegate(std::shared_ptr<QZUpdateXMLParserDelegate> delegate) { m_xmlDelegate = std::move(delegate); }

    // The application's name in alert texts: the first display name or name of the main bundle's localised
    // or plain information; computed once.
    static const std::string& updateAppName();

private:
    struct StoreEntry {
        std::string version;
        std::string releaseNotes;
    };
    // Called on the session's queue; nullopt when the reply holds no usable entry.
    static std::optional<StoreEntry> parseStoreReply(const Data& data, bool& replyUsable);
    void handleStoreEntry(const std::optional<StoreEntry>&, bool background);
    void readFeed(const std::string& runningVersion, const StoreEntry&, bool background);
    void decideWithFeed(
        const std::optional<Data>&, const std::string& runningVersion, const StoreEntry&, bool background);

    void showUpdateWindow(const std::string& version, const std::string& info, bool background);
    void showLatestVersionAlert();
    void showForceUpdateAlert();
    void showExpiredAlert();
    void showSystemExpiredAlert();
    void showTerminatingAlert(const std::string& informativeText, const std::string& firstButton);

    std::optional<std::string> m_appID;
    bool m_isSkipEnable { false };
    std::optional<std::string> m_forceUpdateUrl;
    std::optional<std::string> m_appStoreUrl;
    std::optional<std::string> m_appUpdateUrl;
    std::optional<std::string> m_appIntroduceUrl;
    std::shared_ptr<QZUpdateXMLParserDelegate> m_xmlDelegate;
};

// The text for the English key from the strings table "QZUpdateManager"; the key itself when untranslated.
std::string localizedUpdateText(const std::string& key);
