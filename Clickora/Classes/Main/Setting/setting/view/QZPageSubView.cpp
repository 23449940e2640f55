/*
 * Builds a page around one image view, which is created on first use and stretched to the page's
 * bounds at each layout.
 */
#include "QZPageSubView.h"

#include "NSImageView.h"
#include "QZPageModel.h"

std::shared_ptr<QZPageSubView> QZPageSubView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<QZPageSubView>(Passkey {}, frame);
    view->addSubview(view->imageView());
    return view;
}

QZPageSubView::QZPageSubView(Passkey, const NSRect& frame)
    : QZFlipView(frame)
{
}

const std::shared_ptr<NSImageView>& QZPageSubView::imageView()
{
    if (!m_imageView) {
        m_imageView = makeObject<NSImageView>();
        // Width and height scale separately, so the picture fills the page even when its
        // proportions differ.
        m_imageView->setImageScaling(NSImageScaling::axesIndependently);
    }
    return m_imageView;
}

void QZPageSubView::layout()
{
    QZFlipView::layout();
    imageView()->setFrame(bounds());
}
