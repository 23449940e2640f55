/*
 * Turns the list of models into one subview each and places them in a row.
 */
#include "QZPageView.h"

#include "NSImage.h"
#include "NSImageView.h"
#include "NSView+Extensions.h"
#include "QZPageModel.h"
#include "QZPageSubView.h"

void QZPageView::reloadData()
{
    removeAllSubviews(*this);
    for (std::size_t index = 0; index < m_dataArr.size(); ++index) {
        auto page = QZPageSubView::withFrame();
        page->setModel(m_dataArr[index]);
        // The model is dereferenced here, so the list must hold no null entries.
        page->imageView()->setImage(NSImage::imageNamed(m_dataArr[index]->image()));
        // The tag carries the position to layout(): with pages 800 points wide, tag 2 starts at x
        // = 1600.
        page->setTag(NSInteger(index));
        addSubview(page);
    }
    setNeedsLayout(true);
}

void QZPageView::layout()
{
    QZFlipView::layout();
    for (auto& view : subviews()) {
        if (auto page = std::dynamic_pointer_cast<QZPageSubView>(view))
            page->setFrame({ { CGFloat(page->tag()) * m_pageSize.width, 0 }, m_pageSize });
    }
}
