/*
 * Keeps a check box and a stored flag in step. A click arrives through the selector table, updates
 * the flag and the button, and then calls the handler; a page that sets the flag itself must also
 * set the button.
 */
#include "NewCheckHeadView.h"

#include "CheckState.h"
#include "FontMacro.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSView+Frame.h"
#include "Selector.h"
#include "StringLocal.h"

#include <limits>

using namespace ViewFrame;

std::shared_ptr<NewCheckHeadView> NewCheckHeadView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewCheckHeadView>(Passkey {}, frame);
    // The button is added here and not in the constructor, because making it calls
    // shared_from_this, which needs a shared pointer to own the view already.
    view->addSubview(view->checkBtn());
    return view;
}

NewCheckHeadView::NewCheckHeadView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const SelectorTable* NewCheckHeadView::selectorTable() const
{
    // The selector text must match the one given to the button in checkBtn, or clicks would not
    // reach the method.
    static const SelectorTable table(
        NSView::selectorTable(), { SelectorTable::action("checkBoxChanged:", &NewCheckHeadView::checkBoxChanged) });
    return &table;
}

const std::shared_ptr<NSButton>& NewCheckHeadView::checkBtn()
{
    if (!m_checkBtn) {
        m_checkBtn = NSButton::checkboxWithTitle(String::local("Enable"), shared_from_this(), "checkBoxChanged:");
        m_checkBtn->setFont(Font(11.5));
    }
    return m_checkBtn;
}

void NewCheckHeadView::checkBoxChanged(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    // A sender that is no button counts as unticked.
    m_enable = button && button->state() == NSControlStateValueOn;
    checkBtn()->setState(checkState(m_enable));
    if (m_enableChangedHandler)
        m_enableChangedHandler(m_enable);
}

void NewCheckHeadView::layout()
{
    NSView::layout();
    // The size is fitted first, because centring depends on the button's height.
    fitSize(*checkBtn(), std::numeric_limits<CGFloat>::max());
    setX(*checkBtn(), 0);
    setCenterY(*checkBtn(), bounds().size.height / 2);
}
