/*
 * Both placeholders come from QZShortcutManager::localized, which also fills in the application's
 * name.
 */
#include "QZShortcutConfig.h"

#include "QZShortcutManager.h"

QZShortcutConfig::QZShortcutConfig()
    : titleForEmpty(QZShortcutManager::localized("Set shortcut keys"))
    , titleForEmptyAndEditing(QZShortcutManager::localized("Enter shortcut keys"))
{
}
