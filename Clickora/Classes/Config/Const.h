#pragma once

#include <string>

// The product's shared constants: the application group and the two folders kept in its container, and the
// bundle identifiers of the companion applications' editions. Both executables compile them.

// The application group named in both executables' entitlements (a build setting); it also names the shared
// defaults suite.
extern const char* const kAppGroupIdentifier;

// Folders in the group container, each ending in "/"; computed once per process on first read (the folder is
// made then when missing). Empty when there is no group container. Safe against concurrent first reads.
const std::string& kNewFileTemplatesPath();
const std::string& kOtherAppIconsPath();

// The companion applications' editions; the paid edition decides logos and titles, any edition of the archive
// application hides its toolbox tools.
extern const char* const kSnapbayProBundleIdentifier;
extern const char* const kPackwellBundleIdentifier;
extern const char* const kPackwellProBundleIdentifier;
extern const char* const kPackwellOfflineBundleIdentifier;
// The archive application's team-prefixed application group; the application opens it as a named suite.
extern const char* const kPackwellGroupIdentifier;
// The screenshot application's free edition (the paid one is above).
extern const char* const kSnapbayBundleIdentifier;
