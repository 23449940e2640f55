#pragma once

#include "QZFlipView.h"

#include <functional>
#include <memory>

class QZGuidePageButton;

// The band under the guide's pictures: a previous and a next arrow button and, between them, the current step.
// Reports a page chosen by an arrow. Owned by the guide's view; main thread.
class QZGuideControlView : public QZFlipView {
    struct Passkey { };

public:
    using SwitchHandler = std::function<void(long page)>;

    static std::shared_ptr<QZGuideControlView> withFrame(const NSRect& frame = {});
    explicit QZGuideControlView(Passkey, const NSRect& frame);

    long numbersOfPages() const { return m_numbersOfPages; }
    void setNumbersOfPages(long pages) { m_numbersOfPages = pages; }
    const SwitchHandler& switchHandler() const { return m_switchHandler; }
    void setSwitchHandler(SwitchHandler handler) { m_switchHandler = std::move(handler); }
    // The owner adds the view as a subview itself.
    const std::shared_ptr<NSView>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<NSView> view) { m_contentView = std::move(view); }
    long currentPage() const { return m_currentPage; }
    void setCurrentPage(long page) { m_currentPage = page; }

    // Moves the band to the page: the arrows that lead nowhere hide. Nothing with fewer than two pages.
    void updatePage(long index);

    const std::shared_ptr<QZGuidePageButton>& previousBtn();
    const std::shared_ptr<QZGuidePageButton>& nextBtn();

    void layout() override;

private:
    std::shared_ptr<QZGuidePageButton> makeButton(const std::string& image, long step);
    void stepClicked(long step);

    long m_numbersOfPages { 0 };
    SwitchHandler m_switchHandler;
    std::shared_ptr<NSView> m_contentView;
    long m_currentPage { 0 };
    std::shared_ptr<QZGuidePageButton> m_previousBtn;
    std::shared_ptr<QZGuidePageButton> m_nextBtn;
};
