/*
 * Creates the header and adds it to the box in one step, then pins it at a fixed size near the
 * top-left corner on each layout pass.
 */
#include "ContactBox.h"

#include "TitleView.h"

namespace {

constexpr CGFloat kTitleInset = 15;
constexpr NSSize kTitleSize { 150, 20 };

} // namespace

std::shared_ptr<ContactBox> ContactBox::make(const std::string& image, const std::string& title)
{
    auto box = BaseBox::withFrame<ContactBox>();
    box->setTitleView(TitleView::make(image, title));
    box->addSubview(box->titleView());
    return box;
}

void ContactBox::layout()
{
    BaseBox::layout();
    if (m_titleView)
        m_titleView->setFrame({ { kTitleInset, kTitleInset }, kTitleSize });
}
