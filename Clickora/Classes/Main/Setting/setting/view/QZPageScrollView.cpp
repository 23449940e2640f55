/*
 * Shows pages side by side by shifting the clip view's origin in steps of the page width, with a
 * row of dots above the content. A click on a dot scrolls there and is then reported through the
 * switch handler. Calling scrollToPage directly moves both the content and the dots but reports
 * nothing. The page width and the control's page count must be set first, or scrolling is skipped.
 */
#include "QZPageScrollView.h"

#include "CAMediaTimingFunction.h"
#include "NSAnimationContext.h"
#include "QZPageControl.h"

#include <algorithm>

namespace {

constexpr CGFloat kPageControlHeight = 20;
constexpr CGFloat kPageControlBottomMargin = 5;
constexpr double kScrollDuration = 0.4;

} // namespace

std::shared_ptr<QZPageScrollView> QZPageScrollView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<QZPageScrollView>(Passkey {}, frame);
    view->setHasHorizontalScroller(false);
    view->setHasVerticalScroller(false);
    view->setContentInsets({});
    view->setAutomaticallyAdjustsContentInsets(false);
    // Above the clip view.
    view->contentView();
    view->addSubview(view->pageControl());
    return view;
}

QZPageScrollView::QZPageScrollView(Passkey, const NSRect& frame)
    : NSScrollView(frame)
{
}

const std::shared_ptr<QZPageControl>& QZPageScrollView::pageControl()
{
    if (!m_pageControl) {
        m_pageControl = makeObject<QZPageControl>();
        // Weak, because the page control belongs to this view and keeps the handler.
        std::weak_ptr<QZPageScrollView> weakSelf = std::static_pointer_cast<QZPageScrollView>(shared_from_this());
        m_pageControl->setSwitchHandler([weakSelf](long, long page) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // This selects the clicked dot a second time, which is harmless because selectPage
            // does not report back; otherwise the two would call each other endlessly.
            self->scrollToPage(page, true);
            if (self->m_switchHandler)
                self->m_switchHandler(page);
        });
    }
    return m_pageControl;
}

void QZPageScrollView::scrollToPage(long index, bool animated)
{
    auto& control = pageControl();
    // Written as a negation so that a NaN width is rejected along with zero and negative ones. The
    // page check also keeps the clamp below valid, as its upper limit must not be less than 0.
    if (!(m_pageWidth > 0) || control->numbersOfPages() < 1)
        return;
    index = std::clamp<long>(index, 0, control->numbersOfPages() - 1);
    auto clipView = contentView();
    // With 3 pages of width 600, index 7 is clamped to 2 and the content moves to x 1200.
    NSPoint target { CGFloat(index) * m_pageWidth, clipView->frame().origin.y };
    // The dots change at once, before any scrolling, in both the animated and the direct case.
    control->selectPage(index);
    if (!animated) {
        clipView->setBoundsOrigin(target);
        return;
    }
    // The platform's layers are models: the group carries the timing and the origin lands at once.
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        context.setDuration(kScrollDuration);
        context.setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
        clipView->setBoundsOrigin(target);
    });
}

// Swallows wheel events, so the wheel cannot leave the content between two pages or out of step
// with the dots.
void QZPageScrollView::scrollWheel(const std::shared_ptr<NSEvent>&) { }

void QZPageScrollView::layout()
{
    NSScrollView::layout();
    NSSize size = bounds().size;
    // Keeps the dots 5 above the bottom edge in either orientation: at height 400, y is 375 when
    // flipped and 5 when not.
    CGFloat y = isFlipped() ? size.height - kPageControlBottomMargin - kPageControlHeight : kPageControlBottomMargin;
    pageControl()->setFrame({ { 0, y }, { size.width, kPageControlHeight } });
}
