#pragma once

#include "NSBox.h"

// The rounded container of the permission window's rows; its fill follows the application's light or dark
// appearance. Owned by the permission view controller; main thread.
class QZPermissionBoxView : public NSBox {
public:
    explicit QZPermissionBoxView(const NSRect& frame = {});

    // Dark appearance: white 0 at opacity 0.15; light (or anything else): white 1 at opacity 0.4.
    void updateFillColor();

    void viewDidChangeEffectiveAppearance() override;
};
