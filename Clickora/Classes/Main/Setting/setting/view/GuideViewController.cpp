/*
 * Builds the page list of the chosen guide variant and keeps the picture strip, the step band and
 * the overlay on the same page. The views are made on first use, stacked once when the view loads,
 * and refilled by reloadPages before each appearance. A page switch can start in the scroll view
 * or in the band; each one's handler updates the other side and then calls showStep. The shared
 * state is m_dataArr: layout takes the strip's width from its size and showStep picks the step
 * from it.
 */
#include "GuideViewController.h"

#include "AppInfo.h"
#include "NSButton.h"
#include "NSTextField.h"
#include "NSView+SmoothCorner.h"
#include "NSVisualEffectView.h"
#include "QZFlipView.h"
#include "QZGuideControlView.h"
#include "QZGuideMaskView.h"
#include "QZGuidePageButton.h"
#include "QZGuideStepView.h"
#include "QZPageControl.h"
#include "QZPageModel.h"
#include "QZPageScrollView.h"
#include "QZPageView.h"
#include "StringLocal.h"
#include "TextFormat.h"

#ifndef CLICKORA_GUIDE_FINDER_MENU_URL
#define CLICKORA_GUIDE_FINDER_MENU_URL ""
#endif
#ifndef CLICKORA_GUIDE_CLOUD_MENU_URL
#define CLICKORA_GUIDE_CLOUD_MENU_URL ""
#endif

namespace {

constexpr CGFloat kCornerRadius = 24;

struct StepRecord {
    const char* title;
    const char* btnTitle;
    const char* link;
    // The localised title names the application ("%@").
    bool namesApp;
};

// Runs parallel to kFullGuideImages: reloadPages counts these records and uses the same index for
// the picture, so both tables must keep the same length and order.
const StepRecord kFullGuideSteps[] = {
    { "Enable %@ menu on Mac", "Set Permission", CLICKORA_GUIDE_FINDER_MENU_URL, true },
    { "Enable %@ menu in cloud folders", "View How to Enable", CLICKORA_GUIDE_CLOUD_MENU_URL, true },
    { "Start the Experience!", "Get Started", "", false },
};
const char* const kFullGuideImages[] = { "guide_1", "guide_2", "guide_3" };

const StepRecord kExternalDiskSteps[] = {
    { "External disk context menu tips", "I know", "", true },
};
const char* const kExternalDiskImage = "guide_disk_icon_pro";

// Only titles marked namesApp go through formatWith; the others are used as localised. The step
// gets no handler here, so a caller that wants one sets it afterwards.
std::shared_ptr<QZGuideStepView> makeStep(const StepRecord& record)
{
    auto step = makeObject<QZGuideStepView>();
    auto title = String::local(record.title);
    step->setTitle(record.namesApp ? formatWith(title, kApp_Name()) : title);
    step->setBtnTitle(String::local(record.btnTitle));
    step->setLink(record.link);
    step->addSubview(step->titleLabel());
    step->addSubview(step->settingBtn());
    return step;
}

} // namespace

void GuideViewController::loadView()
{
    // The scroll view later reads its page width, 800, from this frame.
    auto root = makeObject<QZFlipView>(NSRect { {}, { kViewWidth, kViewHeight } });
    setSmoothCorner(*root, kCornerRadius, kCornerRadius, kCornerRadius, kCornerRadius);
    setView(root);
}

void GuideViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    // Later subviews lie in front, so the backdrop comes first and the mask last, covering both
    // the pages and the band.
    root->addSubview(visualEffectView());
    root->addSubview(scrollView());
    root->addSubview(controlView());
    root->addSubview(maskView());
}

void GuideViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    // setIsExternalDiskUse only stores the flag; the rebuild here is what makes a change of
    // variant visible.
    reloadPages();
}

const std::shared_ptr<NSVisualEffectView>& GuideViewController::visualEffectView()
{
    if (!m_visualEffectView) {
        m_visualEffectView = makeObject<NSVisualEffectView>();
        m_visualEffectView->setMaterial(NSVisualEffectMaterial::ultraDark);
        // Blends with what lies behind the window; the active state below keeps the effect when
        // the window loses focus.
        m_visualEffectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
        m_visualEffectView->setState(NSVisualEffectState::active);
    }
    return m_visualEffectView;
}

const std::shared_ptr<QZPageScrollView>& GuideViewController::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = QZPageScrollView::withFrame();
        m_scrollView->setDocumentView(pageView());
        // Read once, when the scroll view is made; viewDidLayout does not set it again.
        m_scrollView->setPageWidth(view()->frame().size.width);
        // The controller owns the scroll view, which holds this handler, so a strong capture would
        // keep both alive for ever. shared_from_this also needs the controller to be held by a
        // shared_ptr already.
        std::weak_ptr<GuideViewController> weakSelf = std::static_pointer_cast<GuideViewController>(shared_from_this());
        m_scrollView->setSwitchHandler([weakSelf](long page) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The picture has already moved here, so only the band's page and step need to follow.
            self->controlView()->updatePage(page);
            self->showStep(page);
        });
    }
    return m_scrollView;
}

const std::shared_ptr<QZPageView>& GuideViewController::pageView()
{
    if (!m_pageView)
        m_pageView = makeObject<QZPageView>();
    return m_pageView;
}

const std::shared_ptr<QZGuideControlView>& GuideViewController::controlView()
{
    if (!m_controlView) {
        m_controlView = QZGuideControlView::withFrame();
        std::weak_ptr<GuideViewController> weakSelf = std::static_pointer_cast<GuideViewController>(shared_from_this());
        m_controlView->setSwitchHandler([weakSelf](long page) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The opposite direction: the band reports the page and the picture strip is scrolled
            // to it with animation.
            self->scrollView()->scrollToPage(page, true);
            self->showStep(page);
        });
    }
    return m_controlView;
}

const std::shared_ptr<QZGuideMaskView>& GuideViewController::maskView()
{
    if (!m_maskView)
        m_maskView = QZGuideMaskView::withFrame();
    return m_maskView;
}

void GuideViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    NSSize size = view()->bounds().size;
    NSRect whole { {}, size };
    visualEffectView()->setFrame(whole);
    maskView()->setFrame(whole);
    // At 800 by 660 the band takes y 480 to 660 and the pages the 480 above it. With three pages
    // the strip is 2400 wide, each page being 800 by 480.
    controlView()->setFrame({ { 0, size.height - kControlHeight }, { size.width, kControlHeight } });
    scrollView()->setFrame({ {}, { size.width, size.height - kControlHeight } });
    pageView()->setFrame({ {}, { size.width * CGFloat(m_dataArr.size()), scrollView()->frame().size.height } });
    pageView()->setPageSize(scrollView()->frame().size);
    pageView()->setNeedsLayout(true);
}

// Swaps the band's step view for that of the given page. A page outside the list, or any page
// while the list is empty, leaves the present step in place.
void GuideViewController::showStep(long page)
{
    if (page < 0 || std::size_t(page) >= m_dataArr.size())
        return;
    auto& control = controlView();
    // The old step must leave the band first, or it would stay underneath the new one. After a
    // rebuild this is the step of the previous list.
    if (auto& current = control->contentView())
        current->removeFromSuperview();
    control->setContentView(m_dataArr[std::size_t(page)]->stepView());
    control->addSubview(control->contentView());
    control->setNeedsLayout(true);
}

// Builds new models and steps, then resets every view to page 0. Runs before each appearance, so a
// page reached earlier is not remembered.
void GuideViewController::reloadPages()
{
    std::vector<std::shared_ptr<QZPageModel>> pages;
    if (m_isExternalDiskUse) {
        auto step = makeStep(kExternalDiskSteps[0]);
        std::weak_ptr<GuideViewController> weakSelf = std::static_pointer_cast<GuideViewController>(shared_from_this());
        // The completion handler is looked up at the press, so one set after the rebuild still
        // takes effect. The full guide's steps get no handler here.
        step->setHandler([weakSelf] {
            auto self = weakSelf.lock();
            if (self && self->m_completionHandler)
                self->m_completionHandler();
        });
        pages.push_back(std::make_shared<QZPageModel>(kExternalDiskImage, step));
    } else {
        for (std::size_t index = 0; index < std::size(kFullGuideSteps); ++index)
            pages.push_back(std::make_shared<QZPageModel>(kFullGuideImages[index], makeStep(kFullGuideSteps[index])));
    }
    // Must precede showStep below, which reads the new list.
    m_dataArr = std::move(pages);
    long count = long(m_dataArr.size());

    auto& scroll = scrollView();
    // The page counts are set before the current page and the dots, which depend on them. The
    // scroll to page 0 is not animated, since the guide is only about to appear.
    scroll->setNumbersOfPages(count);
    scroll->pageControl()->setNumbersOfPages(count);
    // A rebuilt guide starts on its first page, so the picture matches the step shown below it.
    scroll->pageControl()->setCurrentPage(0);
    scroll->pageControl()->reloadDots();
    scroll->scrollToPage(0, false);

    auto& control = controlView();
    control->setNumbersOfPages(count);
    if (count >= 2)
        control->setCurrentPage(0);
    // Page 0 has nothing before it. With three pages the next button shows; with one page both
    // buttons are hidden.
    control->previousBtn()->setHidden(true);
    control->nextBtn()->setHidden(count < 2);

    pageView()->setDataArr(m_dataArr);
    pageView()->reloadData();

    showStep(0);
    // Shown again on each appearance of the full guide, and hidden for the external-disk tip.
    maskView()->setHidden(m_isExternalDiskUse || count < 2);
}
