/*
 * Turns the macros supplied by the build into the constants that the application's other code
 * refers to by name. Five of the macros are checked by the preprocessor first, so a build
 * configured without one of them stops with a single clear message.
 */
#include "AppSettings.h"

#if !defined(CLICKORA_PRO_BUNDLE_IDENTIFIER) || !defined(CLICKORA_APP_STORE_ID) || !defined(CLICKORA_UPDATE_FEED_URL)  \
    || !defined(CLICKORA_UNINSTALL_HELP_URL) || !defined(CLICKORA_TELEMETRY_SECRET)
#error "the application's build settings come from the build"
#endif

const char* const kClickoraProBundleIdentifier = CLICKORA_PRO_BUNDLE_IDENTIFIER;
const char* const kAppStoreIdentifier = CLICKORA_APP_STORE_ID;
const char* const kUpdateControlFeedURL = CLICKORA_UPDATE_FEED_URL;
const char* const kUninstallHelpURL = CLICKORA_UNINSTALL_HELP_URL;
const char* const kTelemetryAppSecret = CLICKORA_TELEMETRY_SECRET;
const char* const kPackwellAppStoreURL = CLICKORA_PACKWELL_APP_STORE_URL;
const char* const kSnapbayAppStoreURL = CLICKORA_SNAPBAY_APP_STORE_URL;
const char* const kBaiduTranslateURL = CLICKORA_BAIDU_TRANSLATE_URL;
const char* const kGoogleTranslateURL = CLICKORA_GOOGLE_TRANSLATE_URL;
