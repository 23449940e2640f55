#pragma once

#include "QZFlipView.h"

#include <functional>
#include <memory>
#include <string>

class NSButton;
class NSTextField;

// The step under a guide page: a centred title and one button that opens the step's link, runs its handler or
// finishes the guide. Owned by its page model and, while shown, by the guide's control band; main thread.
class QZGuideStepView : public QZFlipView {
public:
    using QZFlipView::QZFlipView;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& btnTitle() const { return m_btnTitle; }
    void setBtnTitle(std::string title) { m_btnTitle = std::move(title); }
    const std::string& link() const { return m_link; }
    void setLink(std::string link) { m_link = std::move(link); }
    const std::function<void()>& handler() const { return m_handler; }
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }

    // Built on first use from the title and button title set at that time.
    const std::shared_ptr<NSTextField>& titleLabel();
    const std::shared_ptr<NSButton>& settingBtn();

    // The step button's action.
    void buttonClicked();

    void layout() override;

private:
    std::string m_title;
    std::string m_btnTitle;
    std::string m_link;
    std::function<void()> m_handler;
    std::shared_ptr<NSTextField> m_titleLabel;
    std::shared_ptr<NSButton> m_settingBtn;
};
