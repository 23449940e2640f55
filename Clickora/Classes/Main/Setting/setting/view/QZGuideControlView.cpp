/*
 * Turns arrow clicks into page changes and fits the step content between the arrows. A click goes
 * through stepClicked to updatePage, which clamps the page and sets the arrows' visibility, and
 * then to the switch handler. Set the page count before calling updatePage, which clamps against
 * it.
 */
#include "QZGuideControlView.h"

#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "QZGuidePageButton.h"

#include <algorithm>

namespace {

constexpr CGFloat kButtonSize = 60;
constexpr CGFloat kButtonMargin = 20;
constexpr CGFloat kContentInset = 80;
constexpr CGFloat kContentGap = 20;

} // namespace

std::shared_ptr<QZGuideControlView> QZGuideControlView::withFrame(const NSRect& frame)
{
    // The buttons are added after construction because makeButton calls shared_from_this, which
    // needs an owning shared_ptr.
    auto view = std::make_shared<QZGuideControlView>(Passkey {}, frame);
    view->addSubview(view->previousBtn());
    view->addSubview(view->nextBtn());
    return view;
}

QZGuideControlView::QZGuideControlView(Passkey, const NSRect& frame)
    : QZFlipView(frame)
{
}

std::shared_ptr<QZGuidePageButton> QZGuideControlView::makeButton(const std::string& image, long step)
{
    auto button = QZGuidePageButton::withFrame();
    button->iconView()->setImage(NSImage::imageNamed(image));
    // Weak, because the view owns the button whose handler holds this pointer; a strong one would
    // form a cycle.
    std::weak_ptr<QZGuideControlView> weakSelf = std::static_pointer_cast<QZGuideControlView>(shared_from_this());
    setClickedHandler(*button, [weakSelf, step](NSControl&) {
        if (auto self = weakSelf.lock())
            self->stepClicked(step);
    });
    // Both arrows stay hidden until updatePage runs with two or more pages.
    button->setHidden(true);
    return button;
}

const std::shared_ptr<QZGuidePageButton>& QZGuideControlView::previousBtn()
{
    if (!m_previousBtn)
        m_previousBtn = makeButton("guide_left", -1);
    return m_previousBtn;
}

const std::shared_ptr<QZGuidePageButton>& QZGuideControlView::nextBtn()
{
    if (!m_nextBtn)
        m_nextBtn = makeButton("guide_right", 1);
    return m_nextBtn;
}

void QZGuideControlView::stepClicked(long step)
{
    updatePage(m_currentPage + step);
    // Reports the clamped page, not the requested one.
    if (m_switchHandler)
        m_switchHandler(m_currentPage);
}

void QZGuideControlView::updatePage(long index)
{
    if (m_numbersOfPages < 2)
        return;
    // With 3 pages, index 5 becomes 2 and hides the next arrow; index -1 becomes 0 and hides the
    // previous one.
    index = std::min(index, m_numbersOfPages - 1);
    if (index < 1) {
        previousBtn()->setHidden(true);
        nextBtn()->setHidden(false);
        index = 0;
    } else {
        previousBtn()->setHidden(false);
        nextBtn()->setHidden(index == m_numbersOfPages - 1);
    }
    m_currentPage = index;
}

void QZGuideControlView::layout()
{
    QZFlipView::layout();
    NSSize size = bounds().size;
    CGFloat buttonY = (size.height - kButtonSize) / 2;
    previousBtn()->setFrame({ { kButtonMargin, buttonY }, { kButtonSize, kButtonSize } });
    nextBtn()->setFrame({ { size.width - kButtonMargin - kButtonSize, buttonY }, { kButtonSize, kButtonSize } });
    if (!m_contentView)
        return;
    // Needs the button frames set above. At width 1000 the arrows leave 920 - 80 - 20 = 820,
    // placed at x 90; with both hidden the content gets 920, at x 40.
    CGFloat width = previousBtn()->isHidden() && nextBtn()->isHidden()
        ? size.width - kContentInset
        : CGRectGetMinX(nextBtn()->frame()) - CGRectGetMaxX(previousBtn()->frame()) - kContentGap;
    m_contentView->setFrame({ { (size.width - width) / 2, 0 }, { width, size.height } });
}
