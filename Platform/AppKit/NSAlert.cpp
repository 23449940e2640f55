/*
 * Builds an alert's window, shows it modally or as a sheet, and settles on one response. Both ways
 * lay out the window, clear m_response and ask the Presenter for an answer, while a click on one
 * of the window's own buttons can settle the alert first. m_response is the shared mark for that:
 * once it is set, later clicks and the presenter's answer are ignored. finish sets it and then
 * ends the sheet, or stops the modal session when the window has no sheet parent.
 */
#include "NSAlert.h"

#include "DispatchQueue.h"
#include "NSApplication.h"
#include "NSBezierPath.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSImageView.h"
#include "NSNotificationCenter.h"
#include "NSTextField.h"
#include "NSTitlebarButton.h"
#include "NSWindow.h"
#include "Presenter.h"
#include "Selector.h"

#include <algorithm>

namespace {

// The platform's alert metrics, in points.
constexpr CGFloat kMinimumWidth = 420;
constexpr CGFloat kIconSize = 64;
constexpr CGFloat kIconLeft = 24;
constexpr CGFloat kTop = 15;
// 24 + 64 + 16 = 104, so at the minimum width of 420 the text gets 420 - 104 - 20 = 296 points.
constexpr CGFloat kTextLeft = kIconLeft + kIconSize + 16;
constexpr CGFloat kRight = 20;
constexpr CGFloat kTextGap = 6;
constexpr CGFloat kSectionGap = 12;
constexpr CGFloat kButtonsAbove = 20;
constexpr CGFloat kBottom = 16;
constexpr CGFloat kButtonGap = 12;
constexpr CGFloat kMinimumButtonWidth = 82;

// The application's icon, else a plain drawn one.
NSImageRef defaultIcon()
{
    if (auto icon = NSImage::imageNamed("NSApplicationIcon"))
        return icon;
    // Made once and then shared by the alerts that need it; the named icon is still looked for
    // first on each call.
    static NSImageRef drawn = NSImage::imageWithSize({ kIconSize, kIconSize }, false, [](const NSRect& rect) {
        NSColor::colorWithSRGBRed(0.36, 0.56, 0.92, 1)->setFill();
        NSBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, 6, 6), 12, 12)->fill();
        NSColor::colorWithWhite(1, 1)->setFill();
        NSBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, 18, 18), 4, 4)->fill();
        return true;
    });
    return drawn;
}

std::shared_ptr<NSTextField> wrappingLabel(const std::string& text, std::shared_ptr<NSFont> font, CGFloat width)
{
    auto label = NSTextField::wrappingLabelWithString(text);
    label->setFont(std::move(font));
    // Has to be set before the size is asked for, as it decides where the text wraps and so how
    // tall the label is.
    label->setPreferredMaxLayoutWidth(width);
    NSSize size = label->intrinsicContentSize();
    label->setFrameSize({ width, std::max(size.height, CGFloat(0)) });
    return label;
}

} // namespace

NSAlert::NSAlert()
    : m_suppressionButton(NSButton::checkboxWithTitle("Do not show this message again", nullptr, std::nullopt))
{
    m_suppressionButton->setFont(NSFont::systemFontOfSize(11));
    m_suppressionButton->sizeToFit();
}

NSAlert::~NSAlert()
{
    if (m_sheetObserver)
        NSNotificationCenter::defaultCenter()->removeObserver(m_sheetObserver.get());
}

const SelectorTable* NSAlert::selectorTable() const
{
    static const SelectorTable table(
        NSObject::selectorTable(), { SelectorTable::action("buttonPressed:", &NSAlert::buttonPressed) });
    return &table;
}

NSModalResponse NSAlert::addButtonWithTitle(std::string title)
{
    // Responses count up in the order of adding, so the third button gives
    // NSAlertFirstButtonReturn + 2. The tag carries the response to buttonPressed, and apply turns
    // a response back into an index.
    auto response = NSAlertFirstButtonReturn + static_cast<NSModalResponse>(m_buttons.size());
    auto button = NSButton::buttonWithTitle(title, nullptr, "buttonPressed:");
    button->setTag(response);
    // The first button takes Return whatever its title, so a "Cancel" added first gets no Escape
    // key. The other titles are compared exactly.
    if (m_buttons.empty())
        button->setKeyEquivalent("\r");
    else if (title == "Cancel")
        button->setKeyEquivalent("\x1b");
    else if (title == "Don't Save") {
        button->setKeyEquivalent("d");
        button->setKeyEquivalentModifierMask(NSEventModifierFlagCommand);
    }
    m_buttons.push_back(button);
    m_buttonTitles.push_back(std::move(title));
    return response;
}

const std::string& NSAlert::suppressionButtonTitle() const { return m_suppressionButton->title(); }

void NSAlert::setSuppressionButtonTitle(std::string title)
{
    m_suppressionButton->setTitle(std::move(title));
    m_suppressionButton->sizeToFit();
}

NSControlStateValue NSAlert::suppressionButtonState() const { return m_suppressionButton->state(); }

void NSAlert::setSuppressionButtonState(NSControlStateValue state) { m_suppressionButton->setState(state); }

std::shared_ptr<NSWindow> NSAlert::window()
{
    // Only the first call lays out. Texts or buttons changed afterwards reach the window with the
    // next runModal or beginSheetModalForWindow.
    if (!m_window)
        layout();
    return m_window;
}

void NSAlert::layout()
{
    // The added button stays with the alert. The count of gaps below, size() - 1, relies on there
    // being at least one button.
    if (m_buttons.empty())
        addButtonWithTitle("OK");
    if (!m_window) {
        // A titled panel whose title bar does not show, so that it can be key.
        m_window = makeObject<NSWindow>(
            NSRect { {}, { kMinimumWidth, 150 } }, NSWindowStyleMaskTitled | NSWindowStyleMaskFullSizeContentView);
        m_window->setTitleVisibility(NSWindowTitleVisibility::hidden);
        m_window->setTitlebarAppearsTransparent(true);
        // The alert keeps its window and uses it again for the next run.
        m_window->setReleasedWhenClosed(false);
        for (auto kind : { NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton })
            if (auto button = m_window->standardWindowButton(kind))
                button->setHidden(true);
    }
    auto self = std::static_pointer_cast<NSAlert>(shared_from_this());
    auto content = m_window->contentView();
    // Layout runs again for each presentation, so the views of the last one are taken out and the
    // current ones added anew.
    content->setSubviews({});

    // The buttons' widths decide the least width of the window; a wide accessory view widens it too.
    std::vector<CGFloat> buttonWidths;
    CGFloat buttonsWidth = 0;
    CGFloat buttonHeight = 0;
    for (auto& button : m_buttons) {
        button->setTarget(self);
        NSSize size = button->intrinsicContentSize();
        buttonWidths.push_back(std::max(size.width, kMinimumButtonWidth));
        buttonsWidth += buttonWidths.back();
        buttonHeight = std::max(buttonHeight, size.height);
    }
    buttonsWidth += kButtonGap * CGFloat(m_buttons.size() - 1);
    // Three buttons of 82 need 24 + 3 * 82 + 2 * 12 + 20 = 314 and leave the width at 420; four of
    // 100 need 24 + 400 + 36 + 20 = 480 and widen the window.
    CGFloat width = std::max(kMinimumWidth, kIconLeft + buttonsWidth + kRight);
    if (m_accessoryView)
        width = std::max(width, kTextLeft + m_accessoryView->frame().size.width + kRight);
    CGFloat textWidth = width - kTextLeft - kRight;

    // The column beside the icon, top down: each entry with its distance below the one before.
    std::vector<std::pair<std::shared_ptr<NSView>, CGFloat>> column;
    column.push_back({ wrappingLabel(m_messageText, NSFont::boldSystemFontOfSize(13), textWidth), 0 });
    if (!m_informativeText.empty())
        column.push_back({ wrappingLabel(m_informativeText, NSFont::systemFontOfSize(11), textWidth), kTextGap });
    if (m_accessoryView)
        column.push_back({ m_accessoryView, kSectionGap });
    if (m_showsSuppressionButton)
        column.push_back({ m_suppressionButton, kSectionGap });
    CGFloat columnHeight = 0;
    for (auto& [view, gap] : column)
        columnHeight += gap + view->frame().size.height;

    // The taller of icon and column counts: a column of 40 and buttons of 24 give 15 + 64 + 20 +
    // 24 + 16 = 139.
    CGFloat height = kTop + std::max(kIconSize, columnHeight) + kButtonsAbove + buttonHeight + kBottom;
    NSRect frame = m_window->frame();
    // The origin is the bottom left corner, so it moves to keep the top edge in place: from y 100
    // and height 150 to height 190, y becomes 60 and the top stays at 250.
    m_window->setFrame({ { frame.origin.x, frame.origin.y + frame.size.height - height }, { width, height } });

    auto iconView = NSImageView::imageViewWithImage(m_icon ? m_icon : defaultIcon());
    iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    iconView->setFrame({ { kIconLeft, height - kTop - kIconSize }, { kIconSize, kIconSize } });
    content->addSubview(iconView);

    CGFloat top = height - kTop;
    for (auto& [view, gap] : column) {
        // y grows upwards, so a view's origin lies its gap and its own height below the running
        // top.
        top -= gap + view->frame().size.height;
        view->setFrameOrigin({ kTextLeft, top });
        content->addSubview(view);
    }

    // Placed from the right edge leftwards, which puts the button added first at the far right.
    CGFloat right = width - kRight;
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        auto& button = m_buttons[index];
        right -= buttonWidths[index];
        button->setFrame({ { right, kBottom }, { buttonWidths[index], buttonHeight } });
        content->addSubview(button);
        right -= kButtonGap;
    }
}

AlertPresentation NSAlert::presentation(const std::shared_ptr<NSWindow>& sheetWindow) const
{
    // m_window is null until layout has run, so callers lay out first.
    return {
        .messageText = m_messageText,
        .informativeText = m_informativeText,
        .style = m_alertStyle,
        .hasIcon = m_icon != nullptr,
        .buttons = m_buttonTitles,
        .showsSuppressionButton = m_showsSuppressionButton,
        .suppressionTitle = suppressionButtonTitle(),
        .suppressionChecked = suppressionButtonState() == NSControlStateValueOn,
        .accessoryView = m_accessoryView,
        .sheetWindow = sheetWindow,
        .window = m_window,
    };
}

void NSAlert::apply(const AlertAnswer& answer)
{
    // Set before the click, which may end the alert and run a completion handler that reads the
    // check box.
    if (m_showsSuppressionButton)
        setSuppressionButtonState(answer.suppressionChecked ? NSControlStateValueOn : NSControlStateValueOff);
    auto index = answer.response - NSAlertFirstButtonReturn;
    // The click reaches finish through buttonPressed, with the button's tag as the response, just
    // as a user's click would.
    if (index >= 0 && index < NSModalResponse(m_buttons.size()))
        m_buttons[size_t(index)]->performClick();
    // A response no button gives (or a button that did not take the click) ends the alert as it is.
    if (!m_response)
        finish(answer.response);
}

void NSAlert::buttonPressed(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (button && !m_response)
        finish(button->tag());
}

void NSAlert::finish(NSModalResponse response)
{
    // Recorded before the end is signalled, so that code run by endSheet already finds the alert
    // answered.
    m_response = response;
    if (auto parent = m_window ? m_window->sheetParent() : nullptr)
        parent->endSheet(m_window, response);
    else
        NSApplication::sharedApplication()->stopModalWithCode(response);
}

NSModalResponse NSAlert::runModal()
{
    // Holds the alert for the whole session, even if code run meanwhile drops the last other
    // reference.
    auto keep = shared_from_this();
    layout();
    auto app = NSApplication::sharedApplication();
    // Read before the session begins, since the alert's window may become key; it gets the key
    // status back at the end if it is still visible.
    auto previousKey = app->keyWindow();
    m_response.reset();
    auto session = app->beginModalSessionForWindow(m_window);
    auto answer = Presenter::current()->presentAlert(presentation(nullptr));
    // A button in the window may have answered while presentAlert ran, and that response wins.
    if (!m_response)
        apply(answer);
    app->endModalSession(session);
    m_window->orderOut();
    if (previousKey && previousKey->isVisible())
        previousKey->makeKeyWindow();
    // Has a value on both paths: apply calls finish itself when no click did.
    return *m_response;
}

void NSAlert::beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler)
{
    auto self = std::static_pointer_cast<NSAlert>(shared_from_this());
    if (!window) {
        // Without a parent the alert runs modally, but from the main queue, so this call returns
        // first and the handler comes later, as with a sheet.
        DispatchQueue::main()->async([self, handler = std::move(handler)] {
            auto response = self->runModal();
            if (handler)
                handler(response);
        });
        return;
    }
    layout();
    m_response.reset();
    // The presenter is asked once the sheet shows, which may be after the sheets before it ended.
    auto center = NSNotificationCenter::defaultCenter();
    // An earlier call whose sheet has not ended may have left its observer; only one is kept.
    if (m_sheetObserver)
        center->removeObserver(m_sheetObserver.get());
    // With strong references the notification centre's block would keep the alert alive, and the
    // destructor that removes the observer could not run.
    std::weak_ptr<NSAlert> weakSelf = self;
    std::weak_ptr<NSWindow> weakParent = window;
    m_sheetObserver = center->addObserverForName(
        NSWindowWillBeginSheetNotification, window, nullptr, [weakSelf, weakParent](const auto&) {
            auto alert = weakSelf.lock();
            auto parent = weakParent.lock();
            // The notification is posted for the parent's other sheets too, so the attached one is
            // compared with this alert's window.
            if (alert && parent && parent->attachedSheet() == alert->m_window)
                alert->presentSheet(parent);
        });
    // The observer is in place before this call, which may show the sheet at once. The block's
    // strong reference keeps the alert alive until the sheet has ended.
    window->beginSheet(m_window, [self, handler = std::move(handler)](NSModalResponse response) {
        if (self->m_sheetObserver) {
            NSNotificationCenter::defaultCenter()->removeObserver(self->m_sheetObserver.get());
            self->m_sheetObserver.reset();
        }
        // The sheet can be ended on the parent without going through finish; the response is then
        // taken over here, so that a queued presentSheet does nothing.
        if (!self->m_response)
            self->m_response = response;
        if (handler)
            handler(response);
    });
}

void NSAlert::presentSheet(const std::shared_ptr<NSWindow>& parent)
{
    auto self = std::static_pointer_cast<NSAlert>(shared_from_this());
    std::weak_ptr<NSWindow> weakParent = parent;
    // Queued so that the notification and beginSheet can return before the presenter is asked. The
    // sheet may be gone by the time the block runs, hence the checks inside.
    DispatchQueue::main()->async([self, weakParent] {
        auto parent = weakParent.lock();
        // Answered through its window already, or taken away with its parent.
        if (self->m_response || !parent || parent->attachedSheet() != self->m_window)
            return;
        auto answer = Presenter::current()->presentAlert(self->presentation(parent));
        // Asked again, because the sheet may have been answered while presentAlert was running.
        if (!self->m_response)
            self->apply(answer);
    });
}
