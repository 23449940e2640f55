/*
 * Sets up a borderless rounded box and picks its fill from the application's appearance, once at
 * construction and again at each appearance change.
 */
#include "QZPermissionBoxView.h"

#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSColor.h"

QZPermissionBoxView::QZPermissionBoxView(const NSRect& frame)
    : NSBox(frame)
{
    setBoxType(NSBoxType::custom);
    setTitlePosition(NSTitlePosition::noTitle);
    setCornerRadius(15);
    setBorderWidth(0);
    setContentViewMargins({ 0, 0 });
    updateFillColor();
}

void QZPermissionBoxView::updateFillColor()
{
    // Asks the application, not this view, so an appearance set on the view alone has no effect.
    // Without an appearance the match is empty and the light fill is used.
    auto appearance = NSApplication::sharedApplication()->effectiveAppearance();
    auto match = appearance
        ? appearance->bestMatchFromAppearancesWithNames({ NSAppearanceNameDarkAqua, NSAppearanceNameAqua })
        : std::nullopt;
    if (match == NSAppearanceNameDarkAqua)
        setFillColor(NSColor::colorWithWhite(0.0, 0.15));
    else
        setFillColor(NSColor::colorWithWhite(1.0, 0.4));
}

void QZPermissionBoxView::viewDidChangeEffectiveAppearance()
{
    NSBox::viewDidChangeEffectiveAppearance();
    // The fill is a fixed colour that does not adapt by itself, so it is chosen anew.
    updateFillColor();
}
