#pragma once

#include "Value.h"

// Application only: the settings of an older version, kept as separate keys of the standard defaults, turned
// into one settings dictionary in the current form. The older keys are only read. Never fails.
Dictionary migrateLegacyPreferences();
Dictionary migrateLegacyNewFileItem(const Dictionary& item);
Dictionary migrateLegacyPathItem(const Dictionary& item);
Dictionary migrateLegacyIconItem(const Dictionary& item);
Dictionary migrateLegacyToolItem(const Dictionary& item);
