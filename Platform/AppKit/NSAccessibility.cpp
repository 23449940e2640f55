/*
 * Turns the visible views of a window into a flat list of accessibility elements, and gives
 * buttons, text fields and table rows their roles. describe walks the view tree from the frame
 * view down, narrowing the clip rectangle and handing on the title of the enclosing row. A view
 * with an empty role adds no element, but its subviews are still visited.
 */
#include "NSAccessibility.h"

#include "NSButton.h"
#include "NSMenuItem.h"
#include "NSPopUpButton.h"
#include "NSTableRowView.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "WindowServerLink.h"

namespace {

bool isText(const std::string& role)
{
    return role == NSAccessibilityStaticTextRole || role == NSAccessibilityTextFieldRole;
}

// The texts of the visible text elements below the view, separated by spaces.
void collectTexts(const NSView& view, std::string& texts)
{
    for (auto& subview : view.subviews()) {
        if (subview->isHidden())
            continue;
        auto role = subview->accessibilityRole();
        if (isText(role)) {
            auto value = subview->accessibilityValue();
            if (!value.empty())
                texts += (texts.empty() ? "" : " ") + value;
        }
        collectTexts(*subview, texts);
    }
}

void describe(NSView& view, const NSRect& clip, const std::string& row, const NSRect& windowFrame,
    std::vector<AXUIElement>& elements)
{
    if (view.isHidden())
        return;
    NSRect inWindow = view.convertRectToView(view.bounds(), nullptr);
    // Both rectangles are in window coordinates: a view from x 80 to 140 in a clip from 0 to 100
    // keeps 80 to 100. An empty result ends the whole branch, so subviews reaching outside such a
    // view are left out too.
    NSRect visible = CGRectIntersection(inWindow, clip);
    if (CGRectIsNull(visible) || CGRectIsEmpty(visible))
        return;
    auto role = view.accessibilityRole();
    auto title = role.empty() ? std::string() : view.accessibilityTitle();
    // Views below a row get that row's title; the row's own element still records the row around
    // it, if there is one.
    auto& within = role == NSAccessibilityRowRole ? title : row;
    auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        describe(**it, visible, within, windowFrame, elements);
    if (role.empty())
        return;
    // The visible part is relative to the window, so the window's origin is added before the
    // conversion to session coordinates.
    AXUIElement element { role, title, view.accessibilityValue(),
        WindowServerLink::sessionRect(
            { { windowFrame.origin.x + visible.origin.x, windowFrame.origin.y + visible.origin.y }, visible.size }),
        view.isAccessibilityEnabled(), row, {} };
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(&view)) {
        for (auto& item : popUp->itemArray())
            element.items.push_back(item->title());
    }
    elements.push_back(std::move(element));
}

} // namespace

std::vector<AXUIElement> NSAccessibilityElementsOfWindow(NSWindow& window)
{
    // Layout can move views, so it runs before any frame is read.
    window.layoutIfNeeded();
    std::vector<AXUIElement> elements;
    auto frame = window.frame();
    describe(*window.frameView(), { {}, frame.size }, {}, frame, elements);
    return elements;
}

std::string NSButton::accessibilityRole() const
{
    switch (m_buttonType) {
    case NSButtonType::switchButton:
        return NSAccessibilityCheckBoxRole;
    case NSButtonType::radio:
        return NSAccessibilityRadioButtonRole;
    default:
        return NSAccessibilityButtonRole;
    }
}

std::string NSButton::accessibilityValue() const
{
    auto role = accessibilityRole();
    // Check boxes and radio buttons give their state as a decimal number; a plain button has no
    // value.
    return role == NSAccessibilityButtonRole ? std::string() : std::to_string(static_cast<long>(state()));
}

std::string NSPopUpButton::accessibilityRole() const { return NSAccessibilityPopUpButtonRole; }

std::string NSTextField::accessibilityRole() const
{
    return isEditable() ? NSAccessibilityTextFieldRole : NSAccessibilityStaticTextRole;
}

std::string NSTableRowView::accessibilityRole() const { return NSAccessibilityRowRole; }

std::string NSTableRowView::accessibilityTitle() const
{
    // A row is named by the texts inside it: visible labels "Name" and "Size" give "Name Size".
    std::string texts;
    collectTexts(*this, texts);
    return texts;
}
