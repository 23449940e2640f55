/*
 * Shows a tool's enabled flag as a check box and writes clicks back into the tool. The state flows
 * from the tool to the box in setModel(); a click returns through the selector table, updates the
 * tool and then calls the handler.
 */
#include "ToolCheckView.h"

#include "CheckState.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSView+Frame.h"
#include "Selector.h"
#include "ServiceToolModel.h"

#include <limits>
#include <typeinfo>

using namespace ViewFrame;

std::shared_ptr<ToolCheckView> ToolCheckView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<ToolCheckView>(Passkey {}, frame);
    view->addSubview(view->checkBtn());
    return view;
}

ToolCheckView::ToolCheckView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const SelectorTable* ToolCheckView::selectorTable() const
{
    // One table serves all instances and extends the base class's. The name must match the action
    // string given in checkBtn(), or the click would not find its method.
    static const SelectorTable table(
        NSView::selectorTable(), { SelectorTable::action("checkBoxChanged:", &ToolCheckView::checkBoxChanged) });
    return &table;
}

const std::shared_ptr<NSButton>& ToolCheckView::checkBtn()
{
    if (!m_checkBtn)
        m_checkBtn = NSButton::checkboxWithTitle("", shared_from_this(), "checkBoxChanged:");
    return m_checkBtn;
}

void ToolCheckView::setModel(ToolModelRef model)
{
    m_model = std::move(model);
    // With no model the box keeps its last state, and checkBoxChanged() ignores clicks.
    if (!m_model)
        return;
    checkBtn()->setState(checkState(m_model->enable()));
    // typeid compares the exact dynamic type, so a class derived from ServiceToolModel would stay
    // clickable.
    checkBtn()->setEnabled(typeid(*m_model) != typeid(ServiceToolModel));
}

void ToolCheckView::checkBoxChanged(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (!m_model || !button)
        return;
    m_model->setEnable(button->state() == NSControlStateValueOn);
    // The local copy keeps the closure alive if the handler replaces m_changedHandler during the
    // call.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void ToolCheckView::layout()
{
    NSView::layout();
    fitSize(*checkBtn(), std::numeric_limits<CGFloat>::max());
    setX(*checkBtn(), 0);
    setCenterY(*checkBtn(), bounds().size.height / 2);
}
