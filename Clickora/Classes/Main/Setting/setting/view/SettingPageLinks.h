#pragma once

// The web pages the settings window's pages open (build settings). Application only.

// The help pages of the iCloud-folder menu's three triggers (index 0 to 2) and the permission tutorial.
extern const char* const kICloudTriggerHelpURLs[3];
extern const char* const kPermissionTutorialURL;
// The Toolbox page's help on merging file (folder), image-conversion and open-in menu items (tags 1 to 3), on
// setting up the archive application's own menu, on the service tools, and its feature-request page.
extern const char* const kMergeHelpURLs[3];
extern const char* const kPackwellMenuHelpURL;
extern const char* const kServiceToolsHelpURL;
extern const char* const kFeatureRequestURL;
// The File Icon page's page of more icons.
extern const char* const kMoreIconsURL;
// The New File page's help and the troubleshooting page of a context menu that does not show.
extern const char* const kNewFileHelpURL;
extern const char* const kRightMenuTroubleshootingURL;
// The Study tutorial page's teaching videos and questions and answers.
extern const char* const kTeachingVideoURL;
extern const char* const kFAQURL;
// The maker's home page (the Free Apps page's link; its products' pages lie under it).
extern const char* const kMakerHomePageURL;
// The Contact page's support page, the page for joining the users' group and the product's news account (its QR
// code).
extern const char* const kUserSupportURL;
extern const char* const kUserGroupURL;
extern const char* const kNewsAccountURL;
