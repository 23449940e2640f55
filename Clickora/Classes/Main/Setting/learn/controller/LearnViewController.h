#pragma once

#include "BaseViewController.h"

#include <memory>
#include <string>

class NSButton;

// The "Study tutorial" page: two large picture buttons that open the teaching video page and the questions
// and answers in the browser. Reads and writes no setting. Owned by the settings window's tab view; main
// thread.
class LearnViewController : public BaseViewController {
public:
    std::shared_ptr<NSButton> makeButton(const std::string& title, const std::string& imageName, const char* action);
    const std::shared_ptr<NSButton>& studyBtn();
    const std::shared_ptr<NSButton>& questionBtn();

    void studyVide();
    void questionAnswer();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    const SelectorTable* selectorTable() const override;

private:
    std::shared_ptr<NSButton> m_studyBtn, m_questionBtn;
};
