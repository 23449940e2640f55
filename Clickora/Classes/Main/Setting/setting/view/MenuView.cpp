/*
 * Creates a button for each entry and keeps one of them selected. Each press goes through select,
 * which moves the highlight, remembers the button and then reports the index.
 */
#include "MenuView.h"

#include "MenuButton.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "QZTextField.h"
#include "StringLocal.h"

namespace {

constexpr CGFloat kButtonHeight = 34;
constexpr CGFloat kButtonPitch = 42;
constexpr CGFloat kButtonInset = 10;

} // namespace

// An entry's position is the index reported to the handler, so reordering this list changes which
// page each entry opens.
const std::vector<MenuView::Entry>& MenuView::entries()
{
    static const std::vector<Entry> entries {
        { "general_icon", "General" },
        { "newFile_icon", "New File" },
        { "sendTo_icon", "Send to..." },
        { "commonFolder_icon", "Common Folders" },
        { "fileIcon_icon", "File Icon" },
        { "toolbox_icon", "Toolbox" },
        { "study_icon", "Study tutorial" },
        { "apps_icon", "Free Apps" },
        { "contact_icon", "Contact us" },
    };
    return entries;
}

std::shared_ptr<MenuView> MenuView::withChangedHandler(ChangedHandler handler, const NSRect& frame)
{
    auto view = std::make_shared<MenuView>(Passkey {}, frame);
    // Must be set before the loop, because entry 0 is selected inside it: the handler hears index
    // 0 before the caller has received the view.
    view->m_changedHandler = std::move(handler);
    std::weak_ptr<MenuView> weakView = view;
    long index = 0;
    for (auto& entry : entries()) {
        auto button = MenuButton::withFrame();
        button->imgView()->setImage(NSImage::imageNamed(entry.image));
        button->titleLabel()->setStringValue(String::local(entry.title));
        button->setTag(index);
        // The view owns the buttons, so the capture is weak to avoid a cycle. The index is
        // captured by value and keeps its number as the loop moves on.
        button->setClickedHandler([weakView, index](MenuButton& clicked) {
            if (auto self = weakView.lock())
                self->select(clicked, index);
        });
        view->addSubview(button);
        if (index == 0)
            button->clickedHandler()(*button);
        ++index;
    }
    return view;
}

MenuView::MenuView(Passkey, const NSRect& frame)
    : QZFlipView(frame)
{
}

void MenuView::select(MenuButton& button, long index)
{
    // Clearing comes first, so pressing the current entry again leaves it highlighted; the handler
    // is still called.
    if (m_currentBtn)
        m_currentBtn->setSelected(false);
    button.setSelected(true);
    m_currentBtn = std::static_pointer_cast<MenuButton>(button.shared_from_this());
    if (auto handler = m_changedHandler)
        handler(index);
}

void MenuView::layout()
{
    QZFlipView::layout();
    auto& views = subviews();
    auto bounds = this->bounds();
    // The gap after the last button is not counted: nine entries take 9 * 42 - 8 = 370, so a
    // height of 600 gives a top of 115 and an equal margin below.
    CGFloat top = (bounds.size.height - kButtonPitch * CGFloat(views.size()) + (kButtonPitch - kButtonHeight)) / 2;
    for (auto& view : views) {
        view->setFrame(
            { { kButtonInset, top }, { std::max<CGFloat>(0, bounds.size.width - 2 * kButtonInset), kButtonHeight } });
        top += kButtonPitch;
    }
}
