/*
 * Tests alerts, sheets and open and save panels by replacing the user with a presenter. Most tests
 * queue answers on a ScriptedPresenter, run the dialog, then check both the response and the
 * presentation the presenter recorded. Others act on the alert's real window with keys and clicks,
 * or let a UIDriver install its own presenter. Completion handlers arrive through the main queue,
 * so those tests must run the fixture's clock before they look at results.
 */
#include "AppKitTestFixture.h"
#include "NSAlert.h"
#include "NSButton.h"
#include "NSFont.h"
#include "NSOpenPanel.h"
#include "NSSavePanel.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "ScriptedPresenter.h"
#include "Selector.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"
#include "UIDriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Installs a fresh scripted presenter and a log sink for each test and prepares a folder with an
// image, a text file and a subfolder. Presenter and sink are process-wide, so both have to be
// reset afterwards.
class AlertPanelTest : public AppKitTestFixture {
protected:
    void SetUp() override
    {
        AppKitTestFixture::SetUp();
        Presenter::setCurrent(presenter);
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        SystemLog::setSink([this](const SystemLog::Entry& entry) { logged.push_back(entry.message); });
        mkdir((folder / "Pictures").c_str(), 0700);
        folder.writeFile("Pictures/photo.png", "png");
        folder.writeFile("notes.txt", "text");
    }
    void TearDown() override
    {
        // The process-wide hooks are undone in the reverse order of SetUp, before the base fixture
        // is torn down.
        SystemLog::setSink(nullptr);
        Presenter::setCurrent(nullptr);
        AppKitTestFixture::TearDown();
    }

    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    TemporaryDirectory folder;
    std::vector<std::string> logged;
};

// Builds an alert with fixed texts, which tests look for in presentations, in the alert's window
// and in failure messages. An empty list adds no button, leaving the alert to supply its own.
std::shared_ptr<NSAlert> makeAlert(std::vector<std::string> buttons)
{
    auto alert = makeObject<NSAlert>();
    alert->setMessageText("Kind tips");
    alert->setInformativeText("Uninstall Clickora tips");
    for (auto& title : buttons)
        alert->addButtonWithTitle(title);
    return alert;
}

// Responses follow the order in which buttons were added, counting up from 1000, so the fourth
// button has no named constant and answers 1003. A script may pick a button by title or by
// response number, and the same alert can be run again.
TEST_F(AlertPanelTest, AlertAnswersTheChosenButtonsResponse)
{
    auto alert = makeAlert({});
    EXPECT_EQ(alert->addButtonWithTitle("Quit"), NSAlertFirstButtonReturn);
    EXPECT_EQ(alert->addButtonWithTitle("View uninstall method"), NSAlertSecondButtonReturn);
    EXPECT_EQ(alert->addButtonWithTitle("Later"), NSAlertThirdButtonReturn);
    EXPECT_EQ(alert->addButtonWithTitle("Never"), 1003);

    // Answers are queued and used in order: the first runModal() takes the title, the second takes
    // the number.
    presenter->answerAlertWithButton("View uninstall method");
    presenter->answerAlert(1003);
    EXPECT_EQ(alert->runModal(), NSAlertSecondButtonReturn);
    EXPECT_EQ(alert->runModal(), 1003);

    ASSERT_EQ(presenter->alerts().size(), 2u);
    auto& shown = presenter->alerts()[0];
    EXPECT_EQ(shown.messageText, "Kind tips");
    EXPECT_EQ(shown.informativeText, "Uninstall Clickora tips");
    EXPECT_EQ(shown.style, NSAlertStyle::warning);
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "Quit", "View uninstall method", "Later", "Never" }));
    EXPECT_FALSE(shown.showsSuppressionButton);
    EXPECT_EQ(shown.sheetWindow, nullptr);
}

// The default button is really added to the alert, as buttonTitles() shows after the run, and it
// answers like any first button.
TEST_F(AlertPanelTest, AlertWithoutButtonsGetsOK)
{
    auto alert = makeAlert({});
    presenter->answerAlertWithButton("OK");
    EXPECT_EQ(alert->runModal(), NSAlertFirstButtonReturn);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "OK" }));
}

// The answer's check box state is written back to the alert, so a later run starts from it: the
// box is on for the first presentation, the answer turns it off, and the second presentation shows
// it off.
TEST_F(AlertPanelTest, SuppressionCheckBoxTakesTheAnswersState)
{
    auto alert = makeAlert({ "Quit", "View uninstall method" });
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle("Sync Configuration");
    auto accessory = makeObject<NSView>();
    alert->setAccessoryView(accessory);
    alert->setSuppressionButtonState(NSControlStateValueOn);

    // The second argument is the state in which the user leaves the box, here the opposite of the
    // one set above.
    presenter->answerAlertWithButton("Quit", false);
    EXPECT_EQ(alert->runModal(), NSAlertFirstButtonReturn);
    EXPECT_EQ(alert->suppressionButtonState(), NSControlStateValueOff);
    // Unscripted, the box stays as the user saw it.
    presenter->answerAlert(NSAlertSecondButtonReturn);
    alert->runModal();
    EXPECT_EQ(alert->suppressionButtonState(), NSControlStateValueOff);

    ASSERT_EQ(presenter->alerts().size(), 2u);
    EXPECT_TRUE(presenter->alerts()[0].showsSuppressionButton);
    EXPECT_EQ(presenter->alerts()[0].suppressionTitle, "Sync Configuration");
    // The recorded presentation holds the state before the answer, which is why it is still
    // checked although the alert now reads off.
    EXPECT_TRUE(presenter->alerts()[0].suppressionChecked);
    EXPECT_EQ(presenter->alerts()[0].accessoryView, accessory);
    EXPECT_FALSE(presenter->alerts()[1].suppressionChecked);
}

// The scripted presenter reports a script that does not fit the dialog as a nonfatal test failure,
// and EXPECT_NONFATAL_FAILURE catches that report and checks its text. The steps build on each
// other through the answers left in the queue.
TEST_F(AlertPanelTest, ScriptMismatchesFailClearly)
{
    auto alert = makeAlert({ "Quit" });
    presenter->answerAlertWithButton("Stay");
    // The macro accepts exactly one failure. If the response were not the abort value, the inner
    // EXPECT_EQ would add a second one and this line would fail.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(alert->runModal(), NSModalResponseAbort), "has no button \"Stay\"");
    // An unexpected request leaves the next answer for the request it was scripted for.
    presenter->cancelPanel();
    EXPECT_NONFATAL_FAILURE(alert->runModal(), "is for a panel, but the alert \"Kind tips\" was presented");
    // Uses up the panel answer that the alert above left in place, so the next alert finds the
    // queue empty.
    EXPECT_EQ(NSOpenPanel::openPanel()->runModal(), NSModalResponseCancel);
    EXPECT_NONFATAL_FAILURE(alert->runModal(), "No scripted answer for the alert");
    // Scripting a check box state for an alert that does not show the box is also a mismatch.
    presenter->answerAlert(NSAlertFirstButtonReturn, true);
    EXPECT_NONFATAL_FAILURE(alert->runModal(), "shows no check box");
}

// Covers a sheet's whole life: nothing is called before the main queue runs, the completion is
// called once, and two sheets without a window keep the order in which they were begun.
TEST_F(AlertPanelTest, SheetCompletionRunsOnceOnTheMainQueue)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled);
    auto alert = makeAlert({ "OK", "Cancel" });
    std::vector<NSModalResponse> responses;
    presenter->answerAlertWithButton("Cancel");
    alert->beginSheetModalForWindow(window, [&](NSModalResponse response) { responses.push_back(response); });
    // Drops the caller's only reference, so the pending sheet has to keep the alert alive until it
    // is answered.
    alert.reset();
    EXPECT_TRUE(responses.empty());
    clock().runUntilIdle();
    // Moves time on after the queue is idle, so that a second call of the completion would show up
    // in the list.
    clock().advance(1);
    EXPECT_EQ(responses, (std::vector<NSModalResponse> { NSAlertSecondButtonReturn }));
    EXPECT_EQ(presenter->alerts().at(0).sheetWindow, window);

    // A second sheet runs after the first and is answered by its own script.
    auto first = makeAlert({ "A" });
    auto second = makeAlert({ "B" });
    presenter->answerAlertWithButton("A");
    presenter->answerAlertWithButton("B");
    responses.clear();
    first->beginSheetModalForWindow(nullptr, [&](NSModalResponse response) { responses.push_back(response); });
    // Subtracting 100 marks the second completion: both alerts answer 1000 for their only button,
    // so the list must read 1000, then 900.
    second->beginSheetModalForWindow(nullptr, [&](NSModalResponse response) { responses.push_back(response - 100); });
    clock().runUntilIdle();
    EXPECT_EQ(responses, (std::vector<NSModalResponse> { 1000, 900 }));
}

// Two sheets are begun on the same window. The first is attached at once and the second waits for
// it to end, yet each completion gets the answer scripted for its own alert.
TEST_F(AlertPanelTest, SheetsOnAWindowWithASheetWaitAndEachGetsItsOwnAnswer)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled);
    window->makeKeyAndOrderFront();
    auto first = makeAlert({ "A" });
    auto second = makeAlert({ "B", "C" });
    presenter->answerAlertWithButton("A");
    presenter->answerAlertWithButton("C");
    std::vector<NSModalResponse> responses;
    first->beginSheetModalForWindow(window, [&](NSModalResponse response) { responses.push_back(response); });
    second->beginSheetModalForWindow(window, [&](NSModalResponse response) { responses.push_back(response - 100); });
    // Checked before the queue runs, while the first sheet is still unanswered.
    EXPECT_EQ(window->attachedSheet(), first->window());
    clock().runUntilIdle();
    // The second value is the response of "C", the second button, less the marker: 1001 - 100 =
    // 901.
    EXPECT_EQ(responses, (std::vector<NSModalResponse> { 1000, 901 }));
    ASSERT_EQ(presenter->alerts().size(), 2u);
    EXPECT_EQ(presenter->alerts()[1].sheetWindow, window);
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// The alert's parts, as found in its window.
std::shared_ptr<NSTextField> labelWithText(NSView& parent, const std::string& text)
{
    // Looks only at direct subviews and returns the first match, so a label nested deeper would
    // not be found.
    for (auto& view : parent.subviews())
        if (auto field = std::dynamic_pointer_cast<NSTextField>(view); field && field->stringValue() == text)
            return field;
    return nullptr;
}

// Checks the layout by comparing frames with each other rather than with fixed positions, so it
// holds for different text sizes. The y axis points up, so a view lower in the window has the
// smaller y.
TEST_F(AlertPanelTest, AlertWindowShowsIconTextsAccessoryCheckBoxAndButtonsFromTheRight)
{
    auto alert = makeAlert({ "Quit", "Cancel", "Don't Save" });
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle("Sync Configuration");
    auto accessory = makeObject<NSView>(NSMakeRect(0, 0, 200, 40));
    alert->setAccessoryView(accessory);
    auto window = alert->window();
    auto content = window->contentView();
    auto title = labelWithText(*content, "Kind tips");
    auto message = labelWithText(*content, "Uninstall Clickora tips");
    ASSERT_TRUE(title && message);
    EXPECT_GE(title->font()->weight(), NSFontWeightBold);
    auto& buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // The check box and the accessory view must belong to the alert's own window, or comparing
    // their frames with the labels' would mean nothing.
    auto check = alert->suppressionButton();
    EXPECT_EQ(check->window(), window);
    EXPECT_EQ(accessory->window(), window);

    // Top down in one column: title, message, accessory view, check box; the buttons below all of it.
    auto column = { title->frame(), message->frame(), accessory->frame(), check->frame() };
    const NSRect* above = nullptr;
    // Each frame must share the title's left edge and end at or below the bottom of the one before
    // it. The first has nothing above it, so only its left edge is compared.
    for (auto& frame : column) {
        EXPECT_EQ(frame.origin.x, title->frame().origin.x);
        if (above) {
            EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMinY(*above));
        }
        above = &frame;
    }
    // The icon sits left of the column; buttons run right to left from the first, at the right edge.
    EXPECT_GT(title->frame().origin.x, 64);
    EXPECT_LE(CGRectGetMaxY(buttons[0]->frame()), CGRectGetMinY(check->frame()));
    // The first button ends 20 points from the window's right edge; the tolerance of half a point
    // allows for fractional widths.
    EXPECT_NEAR(CGRectGetMaxX(buttons[0]->frame()), window->frame().size.width - 20, 0.5);
    EXPECT_LT(CGRectGetMaxX(buttons[1]->frame()), buttons[0]->frame().origin.x);
    EXPECT_LT(CGRectGetMaxX(buttons[2]->frame()), buttons[1]->frame().origin.x);
    // Return presses the first button and Escape the one titled "Cancel", while "Don't Save" gets
    // Command-D.
    EXPECT_EQ(buttons[0]->keyEquivalent(), "\r");
    EXPECT_EQ(buttons[1]->keyEquivalent(), "\x1b");
    EXPECT_EQ(buttons[2]->keyEquivalent(), "d");
    EXPECT_EQ(buttons[2]->keyEquivalentModifierMask(), NSEventModifierFlagCommand);
}

// Answers an alert as a person would: with keys and clicks on its window.
class ActingPresenter : public Presenter {
public:
    // Runs the test's actions while the alert's window is up. Set act before each alert, since
    // calling an empty std::function throws.
    AlertAnswer presentAlert(const AlertPresentation& alert) override
    {
        UIDriver driver(alert.window);
        act(driver);
        // Ignored: the alert ended with what was pressed on its window.
        return { NSModalResponseAbort, false };
    }
    PanelAnswer presentPanel(const PanelPresentation&) override { return {}; }
    MenuAnswer presentMenu(const MenuPresentation&) override { return std::nullopt; }

    std::function<void(UIDriver&)> act;
};

// Shows that an alert can be ended through its window and that the presenter's returned value then
// does not count. The same alert is run twice, first with a click on the box and Escape, then with
// the driver's commit, which answers with the first button.
TEST_F(AlertPanelTest, KeysAndClicksOnTheAlertsWindowAnswerIt)
{
    auto acting = std::make_shared<ActingPresenter>();
    Presenter::setCurrent(acting);
    auto owner = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled);
    owner->makeKeyAndOrderFront();
    auto alert = makeAlert({ "Quit", "Cancel" });
    alert->setShowsSuppressionButton(true);
    acting->act = [&](UIDriver& driver) {
        EXPECT_TRUE(driver.click(*alert->suppressionButton()));
        // Escape ends the alert as "Cancel", but the box ticked just before stays ticked, so the
        // state is kept whichever button ends the alert.
        driver.pressKey(UIDriver::kKeyCodeEscape, "\x1b");
    };
    EXPECT_EQ(alert->runModal(), NSAlertSecondButtonReturn);
    EXPECT_EQ(alert->suppressionButtonState(), NSControlStateValueOn);
    acting->act = [](UIDriver& driver) { driver.commit(); };
    EXPECT_EQ(alert->runModal(), NSAlertFirstButtonReturn);
    // After the run the alert's window is hidden and the owner is key again, so focus goes back to
    // where it was.
    EXPECT_FALSE(alert->window()->isVisible());
    EXPECT_TRUE(owner->isKeyWindow());

    // A sheet answered on its window before the presenter's turn: the presenter is never asked.
    Presenter::setCurrent(presenter);
    auto sheet = makeAlert({ "OK", "Cancel" });
    std::vector<NSModalResponse> responses;
    sheet->beginSheetModalForWindow(owner, [&](NSModalResponse response) { responses.push_back(response); });
    ASSERT_EQ(owner->attachedSheet(), sheet->window());
    // Pressed before the clock runs, so the sheet is already answered when its turn with the
    // presenter would come. The scripted presenter has no answers queued and would report a
    // failure if it were asked.
    UIDriver(sheet->window()).pressKey(UIDriver::kKeyCodeEscape, "\x1b");
    clock().runUntilIdle();
    EXPECT_EQ(responses, std::vector<NSModalResponse> { NSAlertSecondButtonReturn });
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(owner->isKeyWindow());
}

// Follows a selection through the panel: URLs() keeps the order chosen, URL() is the first of
// them, and the presentation carries the options set on the panel.
TEST_F(AlertPanelTest, OpenPanelGivesTheChosenItems)
{
    auto panel = NSOpenPanel::openPanel();
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    panel->setMessage("Choose the folders");
    panel->setDirectoryURL(NSURL::fileURLWithPath(folder.path()));
    presenter->choosePaths({ folder / "Pictures", folder / "notes.txt" });
    EXPECT_EQ(panel->runModal(), NSModalResponseOK);
    ASSERT_EQ(panel->URLs().size(), 2u);
    EXPECT_EQ(panel->URLs()[0]->path(), folder / "Pictures");
    EXPECT_EQ(panel->URL()->path(), folder / "Pictures");

    auto& shown = presenter->panels().at(0);
    EXPECT_EQ(shown.kind, PanelPresentation::Kind::open);
    EXPECT_EQ(shown.message, "Choose the folders");
    EXPECT_TRUE(shown.canChooseFiles && shown.canChooseDirectories && shown.allowsMultipleSelection);
    EXPECT_FALSE(shown.canCreateDirectories);
    EXPECT_EQ(shown.directoryURL->path(), folder.path());

    // Running the same panel again and cancelling must clear the earlier choice, not leave it to
    // be read by mistake.
    presenter->cancelPanel();
    EXPECT_EQ(panel->runModal(), NSModalResponseCancel);
    EXPECT_TRUE(panel->URLs().empty());
    EXPECT_EQ(panel->URL(), nullptr);
}

// Each case breaks a single rule and names the part of the reason expected for it, so a refusal
// for another cause fails the test.
TEST_F(AlertPanelTest, OpenPanelRefusesWhatItCannotChoose)
{
    // One panel setup, the paths answered for it and a fragment of the expected refusal.
    struct Case {
        const char* name;
        bool canChooseFiles;
        bool canChooseDirectories;
        bool multiple;
        std::vector<std::string> types;
        std::vector<std::string> paths;
        const char* reason;
    };
    std::vector<Case> cases {
        { "folder for a files-only panel", true, false, false, {}, { folder / "Pictures" },
            "the panel chooses no folders" },
        { "file for a folders-only panel", false, true, false, {}, { folder / "notes.txt" },
            "the panel chooses no files" },
        { "missing path", true, true, false, {}, { folder / "gone.txt" }, "does not exist" },
        { "two for a single choice", true, false, false, {}, { folder / "notes.txt", folder / "Pictures/photo.png" },
            "chooses one item, not 2" },
        { "type not allowed", true, false, false, { "public.image" }, { folder / "notes.txt" },
            "none of the allowed types" },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto panel = NSOpenPanel::openPanel();
        panel->setCanChooseFiles(test.canChooseFiles);
        panel->setCanChooseDirectories(test.canChooseDirectories);
        panel->setAllowsMultipleSelection(test.multiple);
        panel->setAllowedFileTypes(test.types);
        presenter->choosePaths(test.paths);
        // Starts as OK so that the check for Cancel can only pass if runModal() really returned
        // it.
        NSModalResponse response = NSModalResponseOK;
        EXPECT_NONFATAL_FAILURE(response = panel->runModal(), test.reason);
        EXPECT_EQ(response, NSModalResponseCancel);
        EXPECT_TRUE(panel->URLs().empty());
    }

    // Allowed types match by extension or by conformance.
    for (auto types : { std::vector<std::string> { "png" }, std::vector<std::string> { "public.image" } }) {
        // The same image is accepted through its extension "png" and through "public.image", which
        // its type conforms to.
        auto panel = NSOpenPanel::openPanel();
        panel->setAllowedFileTypes(types);
        presenter->choosePaths({ folder / "Pictures/photo.png" });
        EXPECT_EQ(panel->runModal(), NSModalResponseOK);
    }
}

// A scripted presenter reports a bad answer itself, so this test uses one that checks nothing and
// shows that the panel refuses on its own: it returns Cancel, keeps no URL and logs the reason.
TEST_F(AlertPanelTest, PanelRefusesAnswersOfAnyPresenter)
{
    // A presenter that answers anything; the panel itself refuses what it cannot give.
    class Careless : public Presenter {
    public:
        std::string path;
        AlertAnswer presentAlert(const AlertPresentation&) override { return {}; }
        PanelAnswer presentPanel(const PanelPresentation&) override
        {
            return { std::vector<std::shared_ptr<NSURL>> { NSURL::fileURLWithPath(path) } };
        }
        MenuAnswer presentMenu(const MenuPresentation&) override { return std::nullopt; }
    };
    auto careless = std::make_shared<Careless>();
    // A folder, offered to an open panel left at its defaults, which choose files only.
    careless->path = folder / "Pictures";
    Presenter::setCurrent(careless);
    auto panel = NSOpenPanel::openPanel();
    EXPECT_EQ(panel->runModal(), NSModalResponseCancel);
    EXPECT_EQ(panel->URL(), nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("refuses the answer"), std::string::npos);

    // A save panel does not need the file to exist, but the folder "missing" has to, so this
    // location is refused.
    careless->path = folder / "missing/file.txt";
    auto save = NSSavePanel::savePanel();
    EXPECT_EQ(save->runModal(), NSModalResponseCancel);
    EXPECT_EQ(save->URL(), nullptr);
}

// The chosen file does not exist yet; its folder does, which is enough for saving. Afterwards the
// name field and the directory follow the choice, while the recorded presentation keeps the values
// shown before it.
TEST_F(AlertPanelTest, SavePanelGivesTheChosenLocation)
{
    auto panel = NSSavePanel::savePanel();
    panel->setNameFieldStringValue("Untitled.png");
    panel->setDirectoryURL(NSURL::fileURLWithPath(folder.path()));
    panel->setAllowedContentTypes({ *UTType::typeWithIdentifier(kUTTypePNG) });
    presenter->choosePaths({ folder / "Pictures/cover.png" });
    EXPECT_EQ(panel->runModal(), NSModalResponseOK);
    EXPECT_EQ(panel->URL()->path(), folder / "Pictures/cover.png");
    EXPECT_EQ(panel->nameFieldStringValue(), "cover.png");
    EXPECT_EQ(panel->directoryURL()->path(), folder / "Pictures");
    auto& shown = presenter->panels().at(0);
    EXPECT_EQ(shown.kind, PanelPresentation::Kind::save);
    EXPECT_EQ(shown.nameFieldStringValue, "Untitled.png");
    // A content type reaches the presenter as its identifier, so the allowed list reads
    // "public.png" and not "png".
    EXPECT_EQ(shown.allowedFileTypes, (std::vector<std::string> { "public.png" }));
    EXPECT_TRUE(shown.canCreateDirectories);

    // Two refusals on the panel that has just succeeded: first a wrong extension in an existing
    // folder, then a good extension in a missing one. Either way the earlier URL must be gone.
    presenter->choosePaths({ folder / "Pictures/cover.txt" });
    EXPECT_NONFATAL_FAILURE(panel->runModal(), "none of the allowed types");
    presenter->choosePaths({ folder / "nowhere/cover.png" });
    EXPECT_NONFATAL_FAILURE(panel->runModal(), "does not exist");
    EXPECT_EQ(panel->URL(), nullptr);
}

// Both ways of starting a panel only schedule it. Until the queue runs, no completion is called
// and the presenter has not even been asked.
TEST_F(AlertPanelTest, PanelCompletionsRunOnceLater)
{
    auto open = NSOpenPanel::openPanel();
    auto save = NSSavePanel::savePanel();
    std::vector<std::string> calls;
    // Answers are matched by order, so the open panel, begun first, gets the path and the save
    // panel gets the cancel.
    presenter->choosePaths({ folder / "notes.txt" });
    presenter->cancelPanel();
    open->beginWithCompletionHandler([&](NSModalResponse response) {
        calls.push_back("open " + std::to_string(response) + " " + open->URL()->lastPathComponent());
    });
    save->beginSheetModalForWindow(
        nullptr, [&](NSModalResponse response) { calls.push_back("save " + std::to_string(response)); });
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(presenter->panels().empty());
    clock().runUntilIdle();
    // A further run gives a repeated completion the chance to show up in the list.
    clock().runUntilIdle();
    // The numbers are the raw responses: 1 for OK and 0 for Cancel.
    EXPECT_EQ(calls, (std::vector<std::string> { "open 1 notes.txt", "save 0" }));
}

// Shows an alert when its button is clicked.
class AskingController : public NSObject {
public:
    // Adds "ask:" to the actions inherited from NSObject, which lets a button reach the method by
    // name. The table is static because callers receive a pointer to it.
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(
            NSObject::selectorTable(), { SelectorTable::action("ask:", &AskingController::ask) });
        return &table;
    }
    void ask(const NSObjectRef&)
    {
        auto alert = makeAlert({ "Keep", "Delete" });
        alert->setShowsSuppressionButton(true);
        // Runs inside the button's action, so the click that caused it does not return until the
        // alert has been answered.
        responses.push_back(alert->runModal());
        checked.push_back(alert->suppressionButtonState() == NSControlStateValueOn);
    }
    std::vector<NSModalResponse> responses;
    std::vector<bool> checked;
};

// Separate from the fixture above so that no scripted presenter is installed beforehand; the
// driver brings its own.
class UIDriverPresenterTest : public AppKitTestFixture { };

TEST_F(UIDriverPresenterTest, DriverAnswersTheAlertAClickBringsUp)
{
    auto controller = makeObject<AskingController>();
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskTitled);
    auto button = NSButton::buttonWithTitle("Ask", controller, "ask:");
    button->setFrame(NSMakeRect(20, 20, 80, 30));
    window->contentView()->addSubview(button);
    window->makeKeyAndOrderFront();
    {
        UIDriver driver(window);
        // Must be scripted before the click, since the alert is presented and answered while
        // click() is still running.
        driver.answerNextAlert("Delete", true);
        EXPECT_TRUE(driver.click(*button));
        // Can be checked straight after the click without running the clock, because the modal
        // alert ended within it. "Delete" is the second button, and the box was ticked by the
        // script.
        EXPECT_EQ(controller->responses, std::vector<NSModalResponse> { NSAlertSecondButtonReturn });
        EXPECT_EQ(controller->checked, std::vector<bool> { true });
        EXPECT_EQ(driver.presenter().alerts().at(0).messageText, "Kind tips");
        // While the driver lives, its presenter is the one installed for the process. The inner
        // scope ends the driver so that the check after it can see the presenter removed.
        EXPECT_EQ(dynamic_cast<ScriptedPresenter*>(Presenter::current().get()), &driver.presenter());
    }
    // The driver's presenter is gone with the driver.
    EXPECT_EQ(dynamic_cast<ScriptedPresenter*>(Presenter::current().get()), nullptr);
}

}
