/*
 * Keeps one dot view per page and moves a single selection among them. reloadDots creates the dots
 * from the stored count and colours, so those setters take effect at its next call. Clicks go
 * through dotClicked and are reported; selectPage changes the selection silently. The subview list
 * owns the dots, and the selected one is held weakly, so removing the dots also ends that
 * reference.
 */
#include "QZPageControl.h"

#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSView+Extensions.h"
#include "QZPageControlCircleView.h"

#include <algorithm>

namespace {

constexpr CGFloat kDotSpacing = 10;

} // namespace

std::shared_ptr<NSColor> QZPageControl::defaultIndicatorColor() { return NSColor::lightGrayColor(); }
std::shared_ptr<NSColor> QZPageControl::defaultCurrentIndicatorColor() { return NSColor::controlAccentColor(); }

void QZPageControl::reloadDots()
{
    removeAllSubviews(*this);
    m_selectedCircleView.reset();
    if (m_numbersOfPages == 1 && m_hidesForSinglePage)
        return;
    // Without pages the row stays empty.
    if (m_numbersOfPages <= 0) {
        setNeedsLayout(true);
        return;
    }
    std::weak_ptr<QZPageControl> weakSelf = std::static_pointer_cast<QZPageControl>(shared_from_this());
    for (long index = 0; index < m_numbersOfPages; ++index) {
        auto dot = QZPageControlCircleView::withFrame();
        dot->setNormalColor(m_pageIndicatorTintColor);
        dot->setSelectedColor(m_currentPageIndicatorTintColor);
        // Tags are page numbers plus one, so page 0 has tag 1; dotClicked, selectPage and layout
        // all rely on this offset.
        dot->setTag(index + 1);
        setClickedHandler(*dot, [weakSelf](NSControl& sender) {
            if (auto self = weakSelf.lock())
                self->dotClicked(sender);
        });
        addSubview(dot);
        if (index == m_currentPage) {
            m_selectedCircleView = dot;
            dot->setIsSelected(true);
            dot->refreshSelection();
        }
    }
    setNeedsLayout(true);
}

void QZPageControl::dotClicked(NSControl& sender)
{
    auto dot = std::dynamic_pointer_cast<QZPageControlCircleView>(sender.shared_from_this());
    auto selected = m_selectedCircleView.lock();
    // A click is ignored while no dot is selected, as there would be no previous page to report.
    if (!dot || !selected)
        return;
    selected->setIsSelected(false);
    selected->refreshSelection();
    dot->setIsSelected(true);
    dot->refreshSelection();
    m_currentPage = dot->tag() - 1;
    m_selectedCircleView = dot;
    // Called after the state is updated, because the handler may call selectPage on this control
    // again. Clicking the selected dot also reports, with both pages equal.
    if (m_switchHandler)
        m_switchHandler(selected->tag() - 1, dot->tag() - 1);
}

void QZPageControl::selectPage(long index)
{
    // The upper limit is applied first so that zero pages give -1 and then 0. With 3 pages, 5
    // becomes 2 and -1 becomes 0.
    m_currentPage = std::max<long>(std::min(index, m_numbersOfPages - 1), 0);
    // Deselecting comes first, so choosing the page that is already selected leaves its dot
    // selected.
    if (auto selected = m_selectedCircleView.lock()) {
        selected->setIsSelected(false);
        selected->refreshSelection();
    }
    if (auto dot = std::dynamic_pointer_cast<QZPageControlCircleView>(viewWithTag(m_currentPage + 1))) {
        dot->setIsSelected(true);
        dot->refreshSelection();
        m_selectedCircleView = dot;
    }
}

void QZPageControl::layout()
{
    NSView::layout();
    if (m_numbersOfPages < 1)
        return;
    NSSize size = bounds().size;
    CGFloat pages = CGFloat(m_numbersOfPages);
    // Centres the row: 3 dots of size 10 in a width of 200 take 30 + 20 = 50, so they start at 75,
    // 95 and 115.
    CGFloat x = (size.width - m_pageIndicatorSize * pages - kDotSpacing * (pages - 1)) / 2;
    for (auto& view : subviews()) {
        auto dot = std::dynamic_pointer_cast<QZPageControlCircleView>(view);
        if (!dot)
            continue;
        CGFloat index = CGFloat(dot->tag() - 1);
        dot->setFrame({ { x + index * (m_pageIndicatorSize + kDotSpacing), (size.height - m_pageIndicatorSize) / 2 },
            { m_pageIndicatorSize, m_pageIndicatorSize } });
    }
    // Must follow the frames: refreshSelection computes its offset from the dot's size, which is
    // still empty when reloadDots first selects a dot.
    selectPage(m_currentPage);
}
