/*
 * Displays a tool's name and turns a finished edit into a stored one. Setting the model alone
 * changes nothing on screen: showModel() must follow, as it fills the field and records the text
 * that the end of an edit is compared with.
 */
#include "ToolNameView.h"

#include "NSTextField.h"
#include "PackwellToolModel.h"
#include "ServiceToolModel.h"

#include <typeinfo>

namespace {

constexpr CGFloat kFieldHeight = 20;

} // namespace

std::shared_ptr<ToolNameView> ToolNameView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<ToolNameView>(Passkey {}, frame);
    view->addSubview(view->nameLabel());
    return view;
}

ToolNameView::ToolNameView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSTextField>& ToolNameView::nameLabel()
{
    if (!m_nameLabel) {
        m_nameLabel = makeObject<NSTextField>();
        // The cast crosses from the view to its delegate base, through which the field reports the
        // end of an edit.
        m_nameLabel->setDelegate(std::dynamic_pointer_cast<NSTextFieldDelegate>(shared_from_this()));
        m_nameLabel->setBordered(false);
        m_nameLabel->setBezeled(false);
        m_nameLabel->setDrawsBackground(false);
    }
    return m_nameLabel;
}

void ToolNameView::showModel()
{
    // A missing model and a tool without a name both show as empty text.
    m_shownName = m_model ? m_model->showName().value_or("") : "";
    nameLabel()->setStringValue(m_shownName);
    // Exact types are compared, so derived classes would stay editable. Without a model the field
    // is editable too, but the edit is dropped.
    bool fixedName
        = m_model && (typeid(*m_model) == typeid(ServiceToolModel) || typeid(*m_model) == typeid(PackwellToolModel));
    nameLabel()->setEditable(!fixedName);
}

void ToolNameView::controlTextDidEndEditing(const std::shared_ptr<NSNotification>&)
{
    if (!m_model)
        return;
    auto text = nameLabel()->stringValue();
    // The field shows the looked-up name; an unchanged text keeps the stored name (and its translations).
    if (text == m_shownName)
        return;
    m_model->setName(text);
    // Recorded so that ending another edit with the same text does not store and report it again.
    m_shownName = text;
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void ToolNameView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    nameLabel()->setFrame({ { 0, (bounds.size.height - kFieldHeight) / 2 }, { bounds.size.width, kFieldHeight } });
}
