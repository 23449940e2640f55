/*
 * Shows a plain-looking text field and acts as its delegate, so that the end of an edit reaches
 * the model and then the handler. With no model the edit is dropped.
 */
#include "FileIconNameView.h"

#include "QZTextField.h"

namespace {

constexpr CGFloat kFieldHeight = 20;

} // namespace

std::shared_ptr<FileIconNameView> FileIconNameView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<FileIconNameView>(Passkey {}, frame);
    view->addSubview(view->nameLabel());
    return view;
}

FileIconNameView::FileIconNameView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<QZTextField>& FileIconNameView::nameLabel()
{
    if (!m_nameLabel) {
        m_nameLabel = makeObject<QZTextField>();
        // Needs this view to be owned by a shared pointer already, so withFrame makes the field
        // after construction.
        m_nameLabel->setDelegate(std::dynamic_pointer_cast<NSTextFieldDelegate>(shared_from_this()));
        m_nameLabel->setBordered(false);
        m_nameLabel->setBezeled(false);
        m_nameLabel->setDrawsBackground(false);
    }
    return m_nameLabel;
}

void FileIconNameView::controlTextDidEndEditing(const std::shared_ptr<NSNotification>&)
{
    if (!m_model)
        return;
    auto text = nameLabel()->stringValue();
    // Editing can end without a change; returning here avoids a needless report.
    if (text == m_model->name())
        return;
    m_model->setName(text);
    // The model already holds the new name when the handler runs.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void FileIconNameView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    nameLabel()->setFrame({ { 0, (bounds.size.height - kFieldHeight) / 2 }, { bounds.size.width, kFieldHeight } });
}
