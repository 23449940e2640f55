/*
 * Drives the console presenter with scripted lines and checks both the answer it returns and the
 * text it prints. PipedConsole puts the whole input into a pipe before the presenter exists, so
 * each question reads the next line and meets end of input once the lines run out. Answers that
 * are not acceptable are printed as refused and the question is asked again, which is why some
 * scripts hold more lines than there are questions. The last test uses no console and checks what
 * happens when no presenter is installed.
 */
#include "ConsolePresenter.h"
#include "NSMenu.h"
#include "TemporaryDirectory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// A console presenter reading the given input through a pipe, writing to a string.
class PipedConsole {
public:
    explicit PipedConsole(const std::string& input)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // Nobody reads the pipe yet, so the input must fit in the pipe's buffer or this write
        // would block; the scripts here are a few bytes long.
        EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        // With the write end closed, the reader gets end of file after the last line instead of
        // waiting for more.
        close(fds[1]);
        m_readEnd = fds[0];
        presenter = std::make_unique<ConsolePresenter>(ConsolePresenter::Options { m_readEnd, &output });
    }
    ~PipedConsole() { close(m_readEnd); }

    // Declared before the presenter, which holds its address: members are destroyed in reverse
    // order, so the stream outlives its user.
    std::ostringstream output;
    std::unique_ptr<ConsolePresenter> presenter;

private:
    int m_readEnd { -1 };
};

AlertPresentation sampleAlert()
{
    AlertPresentation alert;
    alert.messageText = "Kind tips";
    alert.informativeText = "Uninstall Clickora tips";
    alert.buttons = { "Quit", "View uninstall method" };
    alert.showsSuppressionButton = true;
    alert.suppressionTitle = "Sync Configuration";
    // Starts checked, so an "off" read from the input can be told from an untouched box.
    alert.suppressionChecked = true;
    return alert;
}

TEST(ConsolePresenter, AlertReadsButtonAndCheckBoxFromInput)
{
    // The 7 is outside the two buttons and is asked again, 2 picks the second button, and "off"
    // clears the check box.
    PipedConsole console("7\n2\noff\n");
    auto answer = console.presenter->presentAlert(sampleAlert());
    EXPECT_EQ(answer.response, NSAlertSecondButtonReturn);
    EXPECT_FALSE(answer.suppressionChecked);
    auto text = console.output.str();
    for (auto* expected : { "Kind tips", "Uninstall Clickora tips", "1) Quit", "2) View uninstall method",
             "Please answer a number from 1 to 2", "Check box \"Sync Configuration\" is on" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

TEST(ConsolePresenter, WithoutInputTakesTheDefaultAndSaysSo)
{
    PipedConsole console("");
    auto answer = console.presenter->presentAlert(sampleAlert());
    EXPECT_EQ(answer.response, NSAlertFirstButtonReturn);
    // Without input the check box keeps the state it was presented with.
    EXPECT_TRUE(answer.suppressionChecked);
    EXPECT_NE(console.output.str().find("No input: taking the default button \"Quit\""), std::string::npos);

    // An absent url list means the panel was cancelled, which differs from an empty list.
    EXPECT_FALSE(console.presenter->presentPanel({}).urls);
    EXPECT_NE(console.output.str().find("No input: cancelling the panel"), std::string::npos);
    auto menu = makeObject<NSMenu>("Status");
    menu->addItemWithTitle("Quit", "quit");
    MenuPresentation presentation;
    presentation.menu = menu;
    EXPECT_FALSE(console.presenter->presentMenu(presentation));
}

TEST(ConsolePresenter, PanelRefusesAndAsksAgain)
{
    TemporaryDirectory folder;
    auto file = folder.writeFile("notes.txt", "text");
    // Three answers to one panel: a name that does not exist, a folder where only files may be
    // chosen, and a file that is accepted. Bare names are taken relative to the panel's directory.
    PipedConsole console("missing.txt\n" + folder.path() + "\nnotes.txt\n");
    PanelPresentation panel;
    panel.directoryURL = NSURL::fileURLWithPath(folder.path());
    auto answer = console.presenter->presentPanel(panel);
    ASSERT_TRUE(answer.urls);
    ASSERT_EQ(answer.urls->size(), 1u);
    EXPECT_EQ(answer.urls->front()->path(), file);
    auto text = console.output.str();
    EXPECT_NE(text.find("Refused: " + folder.path() + "/missing.txt does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("the panel chooses no folders"), std::string::npos) << text;
}

TEST(ConsolePresenter, SavePanelTakesTheProposedNameOnAnEmptyLine)
{
    TemporaryDirectory folder;
    PanelPresentation panel;
    panel.kind = PanelPresentation::Kind::save;
    panel.directoryURL = NSURL::fileURLWithPath(folder.path());
    panel.nameFieldStringValue = "Untitled.txt";
    // The empty line answers the first panel with the proposed name; the "-" cancels the second
    // one.
    PipedConsole console("\n-\n");
    auto answer = console.presenter->presentPanel(panel);
    ASSERT_TRUE(answer.urls);
    // The chosen file was never created: a save panel accepts a path that does not exist yet.
    EXPECT_EQ(answer.urls->at(0)->path(), folder / "Untitled.txt");
    EXPECT_FALSE(console.presenter->presentPanel(panel).urls);
}

TEST(ConsolePresenter, MenuChoiceByNumberPath)
{
    auto menu = makeObject<NSMenu>("Context");
    menu->addItemWithTitle("Copy path", "toolbox:");
    menu->addItem(NSMenuItem::separatorItem());
    auto disabled = menu->addItemWithTitle("Dissolve", "toolbox:");
    disabled->setEnabled(false);
    auto info = menu->addItemWithTitle("File information", "toolbox:");
    auto hashes = makeObject<NSMenu>();
    hashes->addItemWithTitle("MD5", "fileInfo:");
    hashes->addItemWithTitle("SHA1", "fileInfo:");
    info->setSubmenu(hashes);

    // Separators count in the numbering: 1 is Copy path, 2 the separator, 3 Dissolve, 4 File
    // information, and 4.2 the second entry of its submenu. Only the last line names an item that
    // can be chosen.
    PipedConsole console("2\n3\n4\n9.1\n4.2\n");
    MenuPresentation presentation;
    presentation.menu = menu;
    presentation.location = NSMakePoint(10, 20);
    auto answer = console.presenter->presentMenu(presentation);
    // The answer is the path of titles from the top menu down to the chosen item.
    EXPECT_EQ(answer, (std::vector<std::string> { "File information", "SHA1" }));
    auto text = console.output.str();
    EXPECT_NE(text.find("Menu \"Context\" at (10, 20)"), std::string::npos) << text;
    EXPECT_NE(text.find("3  Dissolve (disabled)"), std::string::npos) << text;
    EXPECT_NE(text.find("  4.2  SHA1"), std::string::npos) << text;
    // The separator, the disabled item, the submenu itself and a missing number are each refused.
    size_t refusals = 0;
    // Searching again from one character past each hit counts every refusal in the text.
    for (auto at = text.find("That is no item"); at != std::string::npos; at = text.find("That is no item", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 4u);
}

TEST(ConsolePresenter, WithNothingInstalledDialogsTakeTheirDefaultAtOnce)
{
    // Null removes the installed presenter, yet current() below still returns one that answers
    // without asking.
    Presenter::setCurrent(nullptr);
    auto menu = makeObject<NSMenu>();
    menu->addItemWithTitle("Quit", "terminate:");
    EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, {}, nullptr));
    AlertPresentation alert;
    alert.buttons = { "Continue", "Stop" };
    EXPECT_EQ(Presenter::current()->presentAlert(alert).response, NSAlertFirstButtonReturn);
}

}
