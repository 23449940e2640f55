/*
 * Drives alerts, open panels and save panels without a user: a test hands the fixture's presenter
 * an answer, makes the call, then compares the result with what the presenter recorded as shown.
 * The answer has to come first because forms without a handler give their result as the return
 * value. The sheet alert and the panel forms with a handler report once the clock has run until
 * idle, so their results are read after that step.
 */
#include "InterfaceTestSupport.h"
#include "NSAlert+Extensions.h"
#include "NSOpenPanel+Extensions.h"
#include "NSSavePanel+Extensions.h"
#include "NSURL.h"
#include "TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class AlertsAndPanels : public InterfaceTest { };

// One button more than the mapping has indexes for, so the last one exercises the -1 result.
const AlertContent kFourButtons { .title = "Delete?", .message = "It goes.", .buttons = { "A", "B", "C", "D" } };

TEST_F(AlertsAndPanels, ReturningAlertsMapResponsesToIndexes)
{
    struct Case {
        NSModalResponse response;
        long index;
    };
    // The index is the distance from the first response, 1000: 1002 gives 2. The fourth button's
    // 1003 would give 3 by that rule but is reported as -1.
    for (auto c : { Case { 1000, 0 }, Case { 1001, 1 }, Case { 1002, 2 }, Case { 1003, -1 } }) {
        SCOPED_TRACE(c.response);
        presenter->answerAlert(c.response);
        EXPECT_EQ(NSAlertShow(kFourButtons), c.index);
    }
    auto& shown = presenter->alerts().back();
    EXPECT_EQ(shown.messageText, "Delete?");
    EXPECT_EQ(shown.informativeText, "It goes.");
    EXPECT_EQ(shown.style, NSAlertStyle::warning);

    // No buttons: the platform's single default button.
    presenter->answerAlert(NSAlertFirstButtonReturn);
    EXPECT_EQ(NSAlertShow({ .title = "Note" }), 0);

    // The check box's final state comes with every index, -1 too.
    presenter->answerAlert(1003, true);
    EXPECT_EQ(NSAlertShow(kFourButtons, "Don't ask"), std::make_pair(-1L, true));
    EXPECT_EQ(presenter->alerts().back().suppressionTitle, "Don't ask");
}

TEST_F(AlertsAndPanels, HandlerAlertsRunOnceAlsoForUnmappedButtons)
{
    std::vector<long> indexes;
    // Without a window the call blocks until the alert closed.
    presenter->answerAlert(1001);
    // A null window selects the blocking form, so the handler has already run when the next line
    // looks.
    NSAlertShow(nullptr, kFourButtons, [&](long index) { indexes.push_back(index); });
    EXPECT_EQ(indexes, (std::vector<long> { 1 }));
    presenter->answerAlert(1003);
    NSAlertShow(nullptr, kFourButtons, [&](long index) { indexes.push_back(index); });
    EXPECT_EQ(indexes, (std::vector<long> { 1, -1 })) << "the fourth button still reaches the handler";

    // As a sheet the handler runs later, once.
    auto window = makeWindow();
    std::vector<std::pair<long, bool>> checked;
    presenter->answerAlert(1000, true);
    NSAlertShow(window, kFourButtons, "Remember", [&](long index, bool on) { checked.emplace_back(index, on); });
    // The answer is queued, yet the sheet reports nothing until the clock runs.
    EXPECT_TRUE(checked.empty());
    clock().runUntilIdle();
    EXPECT_EQ(checked, (std::vector<std::pair<long, bool>> { { 0, true } }));
}

TEST_F(AlertsAndPanels, OpenPanelsReportChoicesAndCancels)
{
    TemporaryDirectory folder;
    auto file = folder.path() + "/a.txt";
    std::ofstream(file) << "x";

    presenter->choosePaths({ file });
    auto [response, urls] = NSOpenPanelOpen(OpenPanelOptions { .title = "Pick", .allowedFileTypes = { { "txt" } } });
    EXPECT_EQ(response, NSModalResponseOK);
    // An assertion, not an expectation, because the following lines dereference the list.
    ASSERT_TRUE(urls);
    ASSERT_EQ(urls->size(), 1u);
    EXPECT_EQ(urls->front()->path(), file);
    auto& shown = presenter->panels().back();
    EXPECT_EQ(shown.title, "Pick");

    presenter->cancelPanel();
    auto cancelled = NSOpenPanelOpen(OpenPanelOptions {});
    EXPECT_EQ(cancelled.first, NSModalResponseCancel);
    // A cancelled panel yields no list at all, which differs from an empty list.
    EXPECT_FALSE(cancelled.second);

    // The handler form returns the panel at once and reports later.
    std::vector<OpenPanelResult> reports;
    presenter->cancelPanel();
    auto panel = NSOpenPanelOpen(nullptr, OpenPanelOptions { .canChooseDirectories = true },
        [&](NSModalResponse r, auto chosen) { reports.emplace_back(r, chosen); });
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->canChooseDirectories());
    EXPECT_TRUE(reports.empty());
    clock().runUntilIdle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, NSModalResponseCancel);
    EXPECT_FALSE(reports[0].second);
}

TEST_F(AlertsAndPanels, SavePanelsReportTheirURL)
{
    TemporaryDirectory folder;
    auto target = folder.path() + "/out.png";
    presenter->choosePaths({ target });
    auto window = makeWindow();
    std::vector<std::pair<NSModalResponse, std::string>> reports;
    // The URL may be null, so the handler turns that into an empty path instead of dereferencing
    // it.
    NSSavePanelSave(window, { .nameFieldLabel = "Name:", .nameFieldStringValue = "out.png" },
        [&](NSModalResponse r, const std::shared_ptr<NSURL>& url) { reports.emplace_back(r, url ? url->path() : ""); });
    clock().runUntilIdle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(NSModalResponseOK, target));
    EXPECT_EQ(presenter->panels().back().nameFieldStringValue, "out.png");

    presenter->cancelPanel();
    // The form without a window returns its pair directly; cancelling leaves the URL null even
    // though a file name was suggested.
    auto [response, url] = NSSavePanelSave({ .nameFieldStringValue = "x" });
    EXPECT_EQ(response, NSModalResponseCancel);
    EXPECT_EQ(url, nullptr);
}

}
