#pragma once

#include "Presenter.h"
#include "Value.h"

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A presenter for tests: answers alerts, panels and pop-up menus from a queue of scripted answers, in
// order, and records everything presented. A request of another kind than the next answer, a request
// with no answer left, an answer the dialog could not give (a button it lacks, a path a panel refuses,
// an item a menu cannot choose) and answers never asked for fail the current test with the reason.
// Main thread only.
class ScriptedPresenter final : public Presenter {
public:
    struct PresentedMenu {
        Value description;
        std::string text;
        NSPoint location {};
        std::string positioningItemTitle;
        bool inView { false };
    };

    ~ScriptedPresenter() override;

    // The response (NSAlertFirstButtonReturn ...; any value is passed through) and, when given, the final
    // state of the check box; otherwise the box stays as shown.
    void answerAlert(NSModalResponse response, std::optional<bool> suppressionChecked = std::nullopt);
    // Presses the button with the title.
    void answerAlertWithButton(std::string title, std::optional<bool> suppressionChecked = std::nullopt);
    // Chooses the paths in an open panel, or the one path in a save panel.
    void choosePaths(std::vector<std::string> paths);
    void chooseURLs(std::vector<std::shared_ptr<NSURL>> urls);
    void cancelPanel();
    // Chooses the item at the titles' path in the next pop-up menu.
    void chooseMenuItem(std::vector<std::string> titles);
    void dismissMenu();

    const std::vector<AlertPresentation>& alerts() const { return m_alerts; }
    const std::vector<PanelPresentation>& panels() const { return m_panels; }
    const std::vector<PresentedMenu>& menus() const { return m_menus; }
    size_t pendingAnswerCount() const { return m_answers.size(); }

    AlertAnswer presentAlert(const AlertPresentation&) override;
    PanelAnswer presentPanel(const PanelPresentation&) override;
    MenuAnswer presentMenu(const MenuPresentation&) override;

private:
    struct AlertScript {
        std::optional<NSModalResponse> response;
        std::string buttonTitle;
        std::optional<bool> suppressionChecked;
    };
    // Nested optionals here trip a false maybe-uninitialized warning of g++ 12; hence the flags.
    struct PanelScript {
        bool cancelled { true };
        std::vector<std::shared_ptr<NSURL>> urls;
    };
    struct MenuScript {
        bool dismissed { true };
        std::vector<std::string> titles;
    };
    using Script = std::variant<AlertScript, PanelScript, MenuScript>;

    // The next answer when it is of the kind, else fails the test with what was presented.
    template <typename T> std::optional<T> take(const std::string& presented);

    std::deque<Script> m_answers;
    std::vector<AlertPresentation> m_alerts;
    std::vector<PanelPresentation> m_panels;
    std::vector<PresentedMenu> m_menus;
};
