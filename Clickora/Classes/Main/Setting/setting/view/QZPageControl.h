#pragma once

#include "NSView.h"

#include <functional>
#include <memory>

class NSColor;
class NSControl;
class QZPageControlCircleView;

// A row of page dots with an animated selection; a click on a dot selects it and reports the previous and the
// new page. Owned by its QZPageScrollView; main thread.
class QZPageControl : public NSView {
public:
    using SwitchHandler = std::function<void(long previous, long current)>;

    using NSView::NSView;

    long numbersOfPages() const { return m_numbersOfPages; }
    void setNumbersOfPages(long pages) { m_numbersOfPages = pages; }
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }
    const SwitchHandler& switchHandler() const { return m_switchHandler; }
    void setSwitchHandler(SwitchHandler handler) { m_switchHandler = std::move(handler); }
    const std::shared_ptr<NSColor>& pageIndicatorTintColor() const { return m_pageIndicatorTintColor; }
    void setPageIndicatorTintColor(std::shared_ptr<NSColor> color) { m_pageIndicatorTintColor = std::move(color); }
    const std::shared_ptr<NSColor>& currentPageIndicatorTintColor() const { return m_currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(std::shared_ptr<NSColor> color)
    {
        m_currentPageIndicatorTintColor = std::move(color);
    }
    CGFloat pageIndicatorSize() const { return m_pageIndicatorSize; }
    void setPageIndicatorSize(CGFloat size) { m_pageIndicatorSize = size; }
    std::shared_ptr<QZPageControlCircleView> selectedCircleView() const { return m_selectedCircleView.lock(); }
    void setSelectedCircleView(const std::shared_ptr<QZPageControlCircleView>& dot) { m_selectedCircleView = dot; }
    long currentPage() const { return m_currentPage; }
    void setCurrentPage(long page) { m_currentPage = page; }

    // Moves the selection to the page (clamped to the pages) without reporting it.
    void selectPage(long index);
    // Builds one dot per page anew.
    void reloadDots();

    void layout() override;

private:
    void dotClicked(NSControl& sender);

    long m_numbersOfPages { 0 };
    bool m_hidesForSinglePage { true };
    SwitchHandler m_switchHandler;
    std::shared_ptr<NSColor> m_pageIndicatorTintColor { defaultIndicatorColor() };
    std::shared_ptr<NSColor> m_currentPageIndicatorTintColor { defaultCurrentIndicatorColor() };
    CGFloat m_pageIndicatorSize { 10 };
    std::weak_ptr<QZPageControlCircleView> m_selectedCircleView;
    long m_currentPage { 0 };

    static std::shared_ptr<NSColor> defaultIndicatorColor();
    static std::shared_ptr<NSColor> defaultCurrentIndicatorColor();
};
