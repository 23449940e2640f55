#pragma once

#include "NSNotification.h"

// The notifications the product posts or observes; each constant's value is its own name. The extension uses
// only the scope change.

// Settings window to extension (distributed, no object): rebuild the monitored folders.
inline const NSNotificationName NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora
    = "NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora";

// Application only.
// Default centre: the toolbox added a folder to the common folders.
inline const NSNotificationName NSNotificationNameAddCommonDirectorySuccessfully
    = "NSNotificationNameAddCommonDirectorySuccessfully";
// Distributed, from outside: the application terminates.
inline const NSNotificationName NSNotificationNameQuitClickora_Clickora = "NSNotificationNameQuitClickora_Clickora";
// To the companion applications through the system's distributed centre, without user info.
inline const NSNotificationName CompressFromFinderSync = "CompressFromFinderSync";
inline const NSNotificationName DecompressFromFinderSync = "DecompressFromFinderSync";
inline const NSNotificationName PinFromPasteboardByClickora = "PinFromPasteboardByClickora";
inline const NSNotificationName ScreenShotsByFernlakeGroup = "ScreenShotsByFernlakeGroup";
