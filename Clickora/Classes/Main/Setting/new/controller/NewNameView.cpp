/*
 * Wraps one borderless text field in a table cell and acts as its delegate, so the end of an edit
 * comes back here, is put to the changed handler and may then rename the model.
 */
#include "NewNameView.h"

#include "QZTextField.h"

namespace {

constexpr CGFloat kFieldHeight = 20;

} // namespace

const std::string& NewNameView::identifier()
{
    static const std::string name = "NewNameView";
    return name;
}

std::shared_ptr<NewNameView> NewNameView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewNameView>(Passkey {}, frame);
    view->addSubview(view->nameLabel());
    return view;
}

NewNameView::NewNameView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<QZTextField>& NewNameView::nameLabel()
{
    if (!m_nameLabel) {
        m_nameLabel = makeObject<QZTextField>();
        // shared_from_this needs an owning shared_ptr, so the label can be made from withFrame but
        // not in the constructor.
        m_nameLabel->setDelegate(std::dynamic_pointer_cast<NSTextFieldDelegate>(shared_from_this()));
        m_nameLabel->setBordered(false);
        m_nameLabel->setBezeled(false);
        m_nameLabel->setDrawsBackground(false);
    }
    return m_nameLabel;
}

void NewNameView::controlTextDidEndEditing(const std::shared_ptr<NSNotification>&)
{
    auto text = nameLabel()->stringValue();
    if (!m_model || text == m_model->name())
        return;
    // The model still holds the old name while the handler runs; an empty handler or a false
    // answer leaves it unchanged.
    if (auto handler = m_changedHandler; handler && handler(m_model, text))
        m_model->setName(text);
}

void NewNameView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    nameLabel()->setFrame({ { 0, (bounds.size.height - kFieldHeight) / 2 }, { bounds.size.width, kFieldHeight } });
}
