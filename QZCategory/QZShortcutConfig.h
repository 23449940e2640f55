#pragma once

#include "QZShortcutStyle.h"

#include <memory>
#include <string>

class NSFont;

// The look of a shortcut recorder: icon colour, title font and the two placeholder titles (looked up in the
// strings table "QZShortcutManager" when the configuration is made). Held by the recorder or, as the
// default of every recorder, by the hot-key manager. Main thread.
class QZShortcutConfig {
public:
    QZShortcutConfig();

    QZShortcutStyle style { QZShortcutStyle::followSystem };
    // None leaves the button's own font.
    std::shared_ptr<NSFont> titleFont;
    std::string titleForEmpty;
    std::string titleForEmptyAndEditing;
};
