/*
 * Displays a line of text in a table cell, centred vertically and as wide as the cell. The entry
 * is merely kept here; whoever fills the cell also sets the label's text.
 */
#include "SendPathView.h"

#include "NSControl+Extensions.h"
#include "NSTextField.h"
#include "NSView+Frame.h"

#include <limits>

using namespace ViewFrame;

const std::string& SendPathView::identifier()
{
    static const std::string name = "SendPathView";
    return name;
}

std::shared_ptr<SendPathView> SendPathView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<SendPathView>(Passkey {}, frame);
    view->addSubview(view->titleLabel());
    return view;
}

SendPathView::SendPathView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSTextField>& SendPathView::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = NSTextField::labelWithString("");
    return m_titleLabel;
}

void SendPathView::layout()
{
    NSView::layout();
    // Fitting is done for the height, which the centring below needs; the fitted width is then
    // replaced by the cell's.
    fitSize(*titleLabel(), std::numeric_limits<CGFloat>::max());
    setX(*titleLabel(), 0);
    setWidth(*titleLabel(), bounds().size.width);
    setCenterY(*titleLabel(), bounds().size.height / 2);
}
