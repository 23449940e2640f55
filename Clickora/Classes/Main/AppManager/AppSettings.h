#pragma once

// The application's build settings (CMake cache variables of the build). Application only.

// The product's other edition; when it is installed this edition does not start.
extern const char* const kClickoraProBundleIdentifier;
// The application's App Store identifier (rating prompt, update check, review page).
extern const char* const kAppStoreIdentifier;
// The vendor's update-control feed read by the update check.
extern const char* const kUpdateControlFeedURL;
// The page that explains how to remove this edition.
extern const char* const kUninstallHelpURL;
// The reporting service's application secret; never logged.
extern const char* const kTelemetryAppSecret;
// The companion applications' App Store pages, opened when no edition is installed.
extern const char* const kPackwellAppStoreURL;
extern const char* const kSnapbayAppStoreURL;
// The web translation pages of the Services (scheme and host).
extern const char* const kBaiduTranslateURL;
extern const char* const kGoogleTranslateURL;
