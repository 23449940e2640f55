/*
 * Restyles the header's blur view before each draw on systems earlier than macOS 26, and leaves
 * later systems to the base class.
 */
#include "BaseTableHeaderView.h"

#include "AppInfo.h"
#include "NSVisualEffectView.h"

void BaseTableHeaderView::viewWillDraw()
{
    NSTableHeaderView::viewWillDraw();
    if (OS::is26OrLater())
        return;
    // If the key path yields no visual effect view, the cast gives null and the header keeps its
    // look.
    if (auto blurView = std::dynamic_pointer_cast<NSVisualEffectView>(valueForKeyPath("_backgroundView._blurView"))) {
        blurView->setMaterial(NSVisualEffectMaterial::popover);
        blurView->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
        blurView->setState(NSVisualEffectState::active);
    }
}
