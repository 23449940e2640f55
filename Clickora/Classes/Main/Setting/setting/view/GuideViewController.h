#pragma once

#include "BaseViewController.h"

#include <functional>
#include <memory>
#include <vector>

class NSVisualEffectView;
class QZGuideControlView;
class QZGuideMaskView;
class QZPageModel;
class QZPageScrollView;
class QZPageView;

// The guide's pages: the full three-page guide or the one-page external-disk tip, with the page pictures, the
// control band with the current step and, for the full guide, the mask overlay. Owned by its
// GuideWindowController; main thread.
class GuideViewController : public BaseViewController {
public:
    static constexpr CGFloat kViewWidth = 800;
    static constexpr CGFloat kViewHeight = 660;
    static constexpr CGFloat kControlHeight = 180;

    const std::vector<std::shared_ptr<QZPageModel>>& dataArr() const { return m_dataArr; }
    void setDataArr(std::vector<std::shared_ptr<QZPageModel>> pages) { m_dataArr = std::move(pages); }
    bool isExternalDiskUse() const { return m_isExternalDiskUse; }
    void setIsExternalDiskUse(bool use) { m_isExternalDiskUse = use; }
    const std::function<void()>& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(std::function<void()> handler) { m_completionHandler = std::move(handler); }

    // Rebuilds the pages of the current variant; runs each time the view is about to appear.
    void reloadPages();

    const std::shared_ptr<NSVisualEffectView>& visualEffectView();
    const std::shared_ptr<QZPageScrollView>& scrollView();
    const std::shared_ptr<QZPageView>& pageView();
    const std::shared_ptr<QZGuideControlView>& controlView();
    const std::shared_ptr<QZGuideMaskView>& maskView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidLayout() override;

private:
    void showStep(long page);

    std::vector<std::shared_ptr<QZPageModel>> m_dataArr;
    bool m_isExternalDiskUse { false };
    std::function<void()> m_completionHandler;
    std::shared_ptr<NSVisualEffectView> m_visualEffectView;
    std::shared_ptr<QZPageScrollView> m_scrollView;
    std::shared_ptr<QZPageView> m_pageView;
    std::shared_ptr<QZGuideControlView> m_controlView;
    std::shared_ptr<QZGuideMaskView> m_maskView;
};
