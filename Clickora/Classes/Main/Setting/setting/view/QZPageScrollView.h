#pragma once

#include "NSScrollView.h"

#include <functional>
#include <memory>

class QZPageControl;

// A horizontally paged scroll view that neither wheel nor trackpad moves: it pages only when told to, and
// carries the page dots over its content, reporting a page chosen by a dot. Owned by the guide's view; main
// thread.
class QZPageScrollView : public NSScrollView {
    struct Passkey { };

public:
    using SwitchHandler = std::function<void(long page)>;

    static std::shared_ptr<QZPageScrollView> withFrame(const NSRect& frame = {});
    explicit QZPageScrollView(Passkey, const NSRect& frame);

    CGFloat pageWidth() const { return m_pageWidth; }
    void setPageWidth(CGFloat width) { m_pageWidth = width; }
    long numbersOfPages() const { return m_numbersOfPages; }
    void setNumbersOfPages(long pages) { m_numbersOfPages = pages; }
    const SwitchHandler& switchHandler() const { return m_switchHandler; }
    void setSwitchHandler(SwitchHandler handler) { m_switchHandler = std::move(handler); }
    const std::shared_ptr<QZPageControl>& pageControl();

    // Moves to the page (clamped to the page control's pages) and selects its dot, without reporting it.
    void scrollToPage(long index, bool animated);

    void scrollWheel(const std::shared_ptr<NSEvent>&) override;
    void layout() override;

private:
    CGFloat m_pageWidth { 800 };
    long m_numbersOfPages { 0 };
    SwitchHandler m_switchHandler;
    std::shared_ptr<QZPageControl> m_pageControl;
};
