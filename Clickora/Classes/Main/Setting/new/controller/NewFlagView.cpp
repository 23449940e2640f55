/*
 * Implements check box cells that write one flag of a template. The base class owns the box and
 * handles the click; each subclass decides through storeFlag() which flag is written and in
 * layout() where the box sits.
 */
#include "NewFlagView.h"

#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSView+Frame.h"
#include "Selector.h"

#include <limits>

using namespace ViewFrame;

NewFlagView::NewFlagView(const NSRect& frame)
    : NSView(frame)
{
}

const SelectorTable* NewFlagView::selectorTable() const
{
    static const SelectorTable table(
        NSView::selectorTable(), { SelectorTable::action("checkBoxChanged:", &NewFlagView::checkBoxChanged) });
    return &table;
}

const std::shared_ptr<NSButton>& NewFlagView::checkBtn()
{
    if (!m_checkBtn)
        m_checkBtn = NSButton::checkboxWithTitle("", shared_from_this(), "checkBoxChanged:");
    return m_checkBtn;
}

void NewFlagView::checkBoxChanged(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (!m_model || !button)
        return;
    // The flag is stored before the handler runs, so the handler already sees the new value in the
    // model.
    storeFlag(*m_model, button->state() == NSControlStateValueOn);
    // Calls a copy, so a handler that replaces or clears m_changedHandler does not destroy the
    // function while it is running.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

const std::string& NewCheckView::identifier()
{
    static const std::string name = "NewCheckView";
    return name;
}

std::shared_ptr<NewCheckView> NewCheckView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewCheckView>(Passkey {}, frame);
    // Done here and not in the constructor, because checkBtn() calls shared_from_this(), which
    // needs a shared_ptr that already owns the view.
    view->addSubview(view->checkBtn());
    return view;
}

NewCheckView::NewCheckView(Passkey, const NSRect& frame)
    : NewFlagView(frame)
{
}

void NewCheckView::layout()
{
    NSView::layout();
    // The box gets its size first, as centring it depends on its height.
    fitSize(*checkBtn(), std::numeric_limits<CGFloat>::max());
    setX(*checkBtn(), 0);
    setCenterY(*checkBtn(), bounds().size.height / 2);
}

const std::string& NewMainMenuView::identifier()
{
    static const std::string name = "NewMainMenuView";
    return name;
}

std::shared_ptr<NewMainMenuView> NewMainMenuView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewMainMenuView>(Passkey {}, frame);
    view->addSubview(view->checkBtn());
    return view;
}

NewMainMenuView::NewMainMenuView(Passkey, const NSRect& frame)
    : NewFlagView(frame)
{
}

void NewMainMenuView::layout()
{
    NSView::layout();
    fitSize(*checkBtn(), std::numeric_limits<CGFloat>::max());
    setCenter(*checkBtn(), { bounds().size.width / 2, bounds().size.height / 2 });
}
