/*
 * Shows and edits the name of a folder entry in a table cell. The field's text comes from
 * shownName(), and when editing ends commitEdit() compares against that same value, writes a real
 * change into the shared entry and then calls the handler. The cell saves nothing itself.
 */
#include "SendNameView.h"

#include "NSFileManager.h"
#include "QZTextField.h"

namespace {

constexpr CGFloat kFieldHeight = 20;

} // namespace

const std::string& SendNameView::identifier()
{
    static const std::string name = "SendNameView";
    return name;
}

std::shared_ptr<SendNameView> SendNameView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<SendNameView>(Passkey {}, frame);
    // The label makes the cell its delegate through shared_from_this(), so it can be created only
    // after make_shared has finished.
    view->addSubview(view->nameLabel());
    return view;
}

SendNameView::SendNameView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

std::string SendNameView::shownName() const
{
    if (!m_model)
        return "";
    if (!m_model->name().empty())
        return m_model->name();
    return NSFileManager::defaultManager()->displayNameAtPath(m_model->expandedPath());
}

void SendNameView::setModel(PathModelRef model)
{
    m_model = std::move(model);
    nameLabel()->setStringValue(shownName());
}

const std::shared_ptr<QZTextField>& SendNameView::nameLabel()
{
    if (!m_nameLabel) {
        m_nameLabel = makeObject<QZTextField>();
        m_nameLabel->setDelegate(std::dynamic_pointer_cast<NSTextFieldDelegate>(shared_from_this()));
        m_nameLabel->setBordered(false);
        m_nameLabel->setBezeled(false);
        m_nameLabel->setDrawsBackground(false);
    }
    return m_nameLabel;
}

void SendNameView::controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) { commitEdit(); }

void SendNameView::commitEdit()
{
    if (!m_model)
        return;
    auto text = nameLabel()->stringValue();
    // Leaving a fallback name untouched stores nothing: an unnamed folder shown as "Music" keeps
    // its empty name if the edit ends with "Music".
    if (text == shownName())
        return;
    m_model->setName(text);
    // With the name cleared, shownName() now gives the folder's own name, so the field does not
    // stay blank.
    if (text.empty())
        nameLabel()->setStringValue(shownName());
    // Calling a copy lets the handler replace m_changedHandler without destroying the function
    // that is running.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void SendNameView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    nameLabel()->setFrame({ { 0, (bounds.size.height - kFieldHeight) / 2 }, { bounds.size.width, kFieldHeight } });
}
