/*
 * Wraps a check box whose click arrives through the selector table, is written to the model and is
 * then passed to the handler. Without a model a click changes nothing and reports nothing.
 */
#include "FileIconCheckView.h"

#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSView+Frame.h"
#include "Selector.h"

#include <limits>

using namespace ViewFrame;

std::shared_ptr<FileIconCheckView> FileIconCheckView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<FileIconCheckView>(Passkey {}, frame);
    // Added here and not in the constructor, because checkBtn() calls shared_from_this(), which
    // needs the finished shared pointer.
    view->addSubview(view->checkBtn());
    return view;
}

FileIconCheckView::FileIconCheckView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const SelectorTable* FileIconCheckView::selectorTable() const
{
    // The name has to match the action string that checkBtn() gives the button.
    static const SelectorTable table(
        NSView::selectorTable(), { SelectorTable::action("checkBoxChanged:", &FileIconCheckView::checkBoxChanged) });
    return &table;
}

const std::shared_ptr<NSButton>& FileIconCheckView::checkBtn()
{
    if (!m_checkBtn)
        m_checkBtn = NSButton::checkboxWithTitle("", shared_from_this(), "checkBoxChanged:");
    return m_checkBtn;
}

void FileIconCheckView::checkBoxChanged(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (!m_model || !button)
        return;
    m_model->setEnable(button->state() == NSControlStateValueOn);
    // Calls a copy, so the handler may replace itself while it runs.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void FileIconCheckView::layout()
{
    NSView::layout();
    fitSize(*checkBtn(), std::numeric_limits<CGFloat>::max());
    setX(*checkBtn(), 0);
    setCenterY(*checkBtn(), bounds().size.height / 2);
}
