/*
 * Builds a table cell around one text label, made on first use, whose size follows its text and
 * whose centre is put at the cell's centre on each layout pass.
 */
#include "NewSuffixView.h"

#include "NSControl+Extensions.h"
#include "NSTextField.h"
#include "NSView+Frame.h"

#include <limits>

using namespace ViewFrame;

const std::string& NewSuffixView::identifier()
{
    static const std::string name = "NewSuffixView";
    return name;
}

std::shared_ptr<NewSuffixView> NewSuffixView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewSuffixView>(Passkey {}, frame);
    view->addSubview(view->titleLabel());
    return view;
}

NewSuffixView::NewSuffixView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSTextField>& NewSuffixView::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = NSTextField::labelWithString("");
    return m_titleLabel;
}

void NewSuffixView::layout()
{
    NSView::layout();
    // Sizing comes before centring, since the origin that centres the label depends on its final
    // size.
    fitSize(*titleLabel(), std::numeric_limits<CGFloat>::max());
    setCenter(*titleLabel(), { bounds().size.width / 2, bounds().size.height / 2 });
}
