/*
 * Plays the user's part in tests: the scripting methods append answers to one queue, and the
 * present methods take them from its front. An alert or panel is recorded before its answer is
 * looked up, so one that then fails is still in the records. A request that finds no answer of its
 * kind adds a test failure and gets an abort, a cancelled panel or no menu choice, so the code
 * under test can carry on.
 */
#include "ScriptedPresenter.h"

#include "MenuDescription.h"
#include "NSMenu.h"

#include <exception>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

namespace {

const char* kindName(size_t index)
{
    // The order follows the alternatives of the Script variant: index 0 is AlertScript, 1
    // PanelScript, 2 MenuScript. A new alternative needs a name at the same position here.
    static const char* names[] = { "an alert", "a panel", "a pop-up menu" };
    return index < 3 ? names[index] : "something";
}

}

ScriptedPresenter::~ScriptedPresenter()
{
    // Leftover answers are not reported while an exception unwinds the stack: the test was cut
    // short, so they would only hide the real cause.
    if (!m_answers.empty() && std::uncaught_exceptions() == 0)
        ADD_FAILURE() << m_answers.size() << " scripted answer(s) were never asked for; the first is for "
                      << kindName(m_answers.front().index());
}

void ScriptedPresenter::answerAlert(NSModalResponse response, std::optional<bool> suppressionChecked)
{
    m_answers.push_back(AlertScript { response, {}, suppressionChecked });
}

void ScriptedPresenter::answerAlertWithButton(std::string title, std::optional<bool> suppressionChecked)
{
    // An empty response marks this script as one to be resolved by title, once the alert and its
    // buttons are known.
    m_answers.push_back(AlertScript { std::nullopt, std::move(title), suppressionChecked });
}

void ScriptedPresenter::choosePaths(std::vector<std::string> paths)
{
    std::vector<std::shared_ptr<NSURL>> urls;
    for (auto& path : paths)
        urls.push_back(NSURL::fileURLWithPath(path));
    chooseURLs(std::move(urls));
}

void ScriptedPresenter::chooseURLs(std::vector<std::shared_ptr<NSURL>> urls)
{
    // The explicit false matters because a default PanelScript is a cancelled one, which is what
    // cancelPanel queues. An empty list of URLs is therefore still a choice, and the panel gets to
    // judge it.
    m_answers.push_back(PanelScript { false, std::move(urls) });
}

void ScriptedPresenter::cancelPanel() { m_answers.push_back(PanelScript {}); }

void ScriptedPresenter::chooseMenuItem(std::vector<std::string> titles)
{
    m_answers.push_back(MenuScript { false, std::move(titles) });
}

void ScriptedPresenter::dismissMenu() { m_answers.push_back(MenuScript {}); }

template <typename T> std::optional<T> ScriptedPresenter::take(const std::string& presented)
{
    if (m_answers.empty()) {
        ADD_FAILURE() << "No scripted answer for " << presented;
        return std::nullopt;
    }
    // A script of another kind stays at the front of the queue, so the requests after this one are
    // compared with the same script, and the destructor reports it if nothing takes it.
    auto* script = std::get_if<T>(&m_answers.front());
    if (!script) {
        ADD_FAILURE() << "The next scripted answer is for " << kindName(m_answers.front().index()) << ", but "
                      << presented << " was presented";
        return std::nullopt;
    }
    T answer = std::move(*script);
    m_answers.pop_front();
    return answer;
}

AlertAnswer ScriptedPresenter::presentAlert(const AlertPresentation& alert)
{
    m_alerts.push_back(alert);
    // The answer for a request that cannot be matched: an abort, with the check box left as it was
    // shown.
    AlertAnswer answer { NSModalResponseAbort, alert.suppressionChecked };
    auto script = take<AlertScript>(fmt::format("the alert \"{}\"", alert.messageText));
    if (!script)
        return answer;
    // Asking for a check box the alert does not show fails the test, but the button answer below
    // is still worked out.
    if (script->suppressionChecked) {
        if (!alert.showsSuppressionButton)
            ADD_FAILURE() << "The alert \"" << alert.messageText << "\" shows no check box to set";
        else
            answer.suppressionChecked = *script->suppressionChecked;
    }
    if (script->response) {
        answer.response = *script->response;
        return answer;
    }
    // An alert that lists no buttons is answered as if it had a single OK button.
    auto buttons = alert.buttons.empty() ? std::vector<std::string> { "OK" } : alert.buttons;
    for (size_t index = 0; index < buttons.size(); ++index) {
        if (buttons[index] == script->buttonTitle) {
            // Responses count up from the first button: with the buttons Save, Cancel and Delete,
            // the title "Delete" has index 2 and gives NSAlertFirstButtonReturn + 2. If two
            // buttons share a title, the first one wins.
            answer.response = NSAlertFirstButtonReturn + static_cast<NSModalResponse>(index);
            return answer;
        }
    }
    ADD_FAILURE() << "The alert \"" << alert.messageText << "\" has no button \"" << script->buttonTitle
                  << "\"; its buttons: " << fmt::format("{}", fmt::join(buttons, ", "));
    return answer;
}

PanelAnswer ScriptedPresenter::presentPanel(const PanelPresentation& panel)
{
    m_panels.push_back(panel);
    auto kind = panel.kind == PanelPresentation::Kind::open ? "an open panel" : "a save panel";
    auto script = take<PanelScript>(fmt::format("{} \"{}\"", kind, panel.message));
    if (!script || script->cancelled)
        return {};
    // The panel's own rules are applied to the scripted URLs, so a test cannot choose something
    // the panel refuses. A refusal comes back as a cancelled panel.
    if (auto refusal = panel.refusalOf(script->urls)) {
        ADD_FAILURE() << "The scripted answer of " << kind << " is refused: " << *refusal;
        return {};
    }
    return { std::move(script->urls) };
}

MenuAnswer ScriptedPresenter::presentMenu(const MenuPresentation& presentation)
{
    // This comes before take, so a request without a menu uses up no scripted answer.
    if (!presentation.menu) {
        ADD_FAILURE() << "A pop-up without a menu was presented";
        return std::nullopt;
    }
    auto& menu = *presentation.menu;
    // The description and text are taken now, before an item is chosen, so the record shows the
    // menu as it was presented.
    m_menus.push_back({ describeMenu(menu), menuDescriptionText(menu), presentation.location,
        presentation.positioningItem ? presentation.positioningItem->title() : std::string(),
        presentation.view != nullptr });
    auto script = take<MenuScript>(fmt::format("the menu \"{}\"", menu.title()));
    if (!script || script->dismissed)
        return std::nullopt;
    auto path = fmt::format("{}", fmt::join(script->titles, " > "));
    auto item = menu.itemAtTitlePath(script->titles);
    if (!item) {
        ADD_FAILURE() << "The menu has no item \"" << path << "\"; it holds:\n" << menuDescriptionText(menu);
        return std::nullopt;
    }
    // The path may lead to an item that exists but cannot be picked by a user; a submenu's parent
    // counts as one of these, so the path has to go on to an item inside it.
    if (item->isSeparatorItem() || item->isHidden() || !item->isEnabled() || item->hasSubmenu()) {
        ADD_FAILURE() << "The menu item \"" << path
                      << "\" cannot be chosen (disabled, hidden or a submenu); the menu:\n"
                      << menuDescriptionText(menu);
        return std::nullopt;
    }
    return script->titles;
}
