/*
 * Composes the settings pages' web addresses as constants at compile time, from base addresses
 * that the build supplies as macros.
 */
#include "SettingPageLinks.h"

#if !defined(CLICKORA_HELP_URL) || !defined(CLICKORA_SUPPORT_URL) || !defined(CLICKORA_MORE_ICONS_URL)                 \
    || !defined(CLICKORA_MAKER_HOMEPAGE_URL) || !defined(CLICKORA_USER_GROUP_URL)                                      \
    || !defined(CLICKORA_NEWS_ACCOUNT_URL)
#error "the settings pages' links come from the build"
#endif

// The compiler joins adjacent string literals, so the macro must expand to a quoted literal. It
// must also carry no query of its own, since one is appended here.
const char* const kICloudTriggerHelpURLs[3] = {
    CLICKORA_HELP_URL "?section=icloud-menu-modifier-right-click",
    CLICKORA_HELP_URL "?section=icloud-menu-middle-click",
    CLICKORA_HELP_URL "?section=icloud-menu-three-finger-tap",
};
const char* const kPermissionTutorialURL = CLICKORA_HELP_URL "?section=permissions";
// The header counts the tags from 1 while the array starts at 0, so tag 1 belongs to the first
// entry.
const char* const kMergeHelpURLs[3] = {
    CLICKORA_HELP_URL "?section=merge-file-folder-menu",
    CLICKORA_HELP_URL "?section=merge-image-conversion-menu",
    CLICKORA_HELP_URL "?section=merge-open-in-app-menu",
};
const char* const kPackwellMenuHelpURL = CLICKORA_HELP_URL "?section=packwell-context-menu";
const char* const kServiceToolsHelpURL = CLICKORA_HELP_URL "?section=services";
// This is the same address as kUserSupportURL, so a change to the support macro moves both links.
const char* const kFeatureRequestURL = CLICKORA_SUPPORT_URL;
const char* const kMoreIconsURL = CLICKORA_MORE_ICONS_URL;
const char* const kNewFileHelpURL = CLICKORA_HELP_URL "?section=new-file";
const char* const kRightMenuTroubleshootingURL = CLICKORA_HELP_URL "?section=right-click-menu-not-working";
const char* const kTeachingVideoURL = CLICKORA_HELP_URL "?section=videos";
const char* const kFAQURL = CLICKORA_HELP_URL "?section=faq";
const char* const kMakerHomePageURL = CLICKORA_MAKER_HOMEPAGE_URL;
const char* const kUserSupportURL = CLICKORA_SUPPORT_URL;
const char* const kUserGroupURL = CLICKORA_USER_GROUP_URL;
const char* const kNewsAccountURL = CLICKORA_NEWS_ACCOUNT_URL;
