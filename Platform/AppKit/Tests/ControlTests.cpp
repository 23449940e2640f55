/*
 * Tests the controls mostly from the outside: mouse and key events go into a small borderless
 * window, which delivers them to the control under the pointer or to the first responder. The
 * control updates its own state and then sends its action to an ActionRecorder, which stores the
 * value it sees at that moment, so the tests can check the order of the two. Editing and tab tests
 * log their delegate calls in sequence instead. Layout tests need no events: they size or lay out
 * views directly and compare frames with widths measured from the same text.
 */
#include "ControlTestSupport.h"
#include "NSButton.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSNotificationCenter.h"
#include "NSPopUpButton.h"
#include "NSProgressIndicator.h"
#include "NSScrollView.h"
#include "NSStackView.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NSTextView.h"
#include "NSViewController.h"
#include "ScriptedPresenter.h"
#include "TextLayout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class ControlTest : public AppKitTestFixture { };

// Expected widths are measured rather than written as constants, so they follow the font in use.
// The result is rounded up to whole points. The default size suits controls whose font was not
// changed; a test that sets another font must pass its size.
CGFloat textWidth(const std::string& text, CGFloat size = 13)
{
    return std::ceil(TextLayout(text, { .font = NSFont::systemFontOfSize(size) }).size().width);
}

TEST_F(ControlTest, ClickThroughTheWindowReachesTheTargetOnlyWhenEnabledAndVisible)
{
    auto window = makeTestWindow({ 300, 200 });
    auto recorder = makeObject<ActionRecorder>();
    auto button = NSButton::buttonWithTitle("Save", recorder, "clicked:");
    button->setFrameOrigin({ 20, 20 });
    window->contentView()->addSubview(button);

    clickView(window, *button);
    // An assertion rather than an expectation, because the next line reads the first entry.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].sender, button);

    button->setEnabled(false);
    clickView(window, *button);
    // A click made in code is ignored by a disabled button just as a mouse click is.
    button->performClick();
    EXPECT_EQ(recorder->calls.size(), 1u);

    button->setEnabled(true);
    button->setHidden(true);
    clickView(window, *button);
    EXPECT_EQ(recorder->calls.size(), 1u);

    // A press inside and a release outside is no click.
    button->setHidden(false);
    sendMouse(window, NSEventType::leftMouseDown, windowPoint(*button, { 5, 5 }));
    // The button is 21 points high, so y 200 in its own coordinates is far outside it.
    sendMouse(window, NSEventType::leftMouseUp, windowPoint(*button, { 5, 200 }));
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(ControlTest, CheckBoxAndRadioStatesMoveBeforeTheAction)
{
    auto window = makeTestWindow({ 300, 200 });
    auto recorder = makeObject<ActionRecorder>();
    auto box = NSButton::checkboxWithTitle("Show Icon", recorder, "clicked:");
    box->setFrameOrigin({ 10, 10 });
    window->contentView()->addSubview(box);

    clickView(window, *box);
    clickView(window, *box);
    ASSERT_EQ(recorder->calls.size(), 2u);
    // The recorder read the value while the action was arriving: On for the first click and Off
    // for the second, so the state had already moved both times.
    EXPECT_EQ(recorder->calls[0].integerValue, NSControlStateValueOn);
    EXPECT_EQ(recorder->calls[1].integerValue, NSControlStateValueOff);

    // Once the mixed state is allowed, a click on a box that is On leads to Mixed instead of Off.
    box->setAllowsMixedState(true);
    box->setState(NSControlStateValueOn);
    box->performClick();
    EXPECT_EQ(box->state(), NSControlStateValueMixed);

    // Radio buttons with one action in one superview are exclusive; clicking the chosen one keeps it on.
    auto first = NSButton::radioButtonWithTitle("One", recorder, "clicked:");
    auto second = NSButton::radioButtonWithTitle("Two", recorder, "clicked:");
    first->setFrameOrigin({ 10, 50 });
    second->setFrameOrigin({ 10, 80 });
    window->contentView()->addSubview(first);
    window->contentView()->addSubview(second);
    clickView(window, *first);
    clickView(window, *second);
    // Nothing in the test turns the first button off; choosing the second one does it.
    EXPECT_EQ(first->state(), NSControlStateValueOff);
    EXPECT_EQ(second->state(), NSControlStateValueOn);
    clickView(window, *second);
    EXPECT_EQ(second->state(), NSControlStateValueOn);

    // A momentary push button keeps its state.
    auto push = NSButton::buttonWithTitle("Go", recorder, "clicked:");
    // This button was never added to a window, so performClick needs no view hierarchy.
    push->performClick();
    EXPECT_EQ(push->state(), NSControlStateValueOff);
}

TEST_F(ControlTest, ButtonSizesFollowTheMeasuredTitle)
{
    // No target and no action: only the size is of interest here.
    auto push = NSButton::buttonWithTitle("Request Other Features", nullptr, std::nullopt);
    EXPECT_EQ(push->frame().size.width, textWidth("Request Other Features") + 24);
    EXPECT_EQ(push->frame().size.height, 21);

    auto box = NSButton::checkboxWithTitle("Merge open in app context menu", nullptr, std::nullopt);
    // The title's width plus 18 points, written as 14 + 4; the smaller check box below adds the
    // same 18.
    EXPECT_EQ(box->frame().size.width, textWidth("Merge open in app context menu") + 14 + 4);

    auto small = NSButton::checkboxWithTitle("Enable", nullptr, std::nullopt);
    small->setFont(NSFont::systemFontOfSize(11.5));
    // Fits the frame again after the font change, so the width below is the text measured at 11.5
    // plus 18.
    small->sizeToFit();
    EXPECT_EQ(small->frame().size.width, textWidth("Enable", 11.5) + 18);

    // A borderless title button is as wide as its text; a help button is a circle.
    auto link = NSButton::buttonWithTitle("View usage guide >>", nullptr, std::nullopt);
    link->setBordered(false);
    link->sizeToFit();
    EXPECT_EQ(link->frame().size.width, textWidth("View usage guide >>"));
    auto help = NSButton::buttonWithTitle("", nullptr, std::nullopt);
    help->setBezelStyle(NSBezelStyle::helpButton);
    help->setControlSize(NSControlSize::mini);
    help->sizeToFit();
    EXPECT_EQ(help->frame().size, (NSSize { 15, 15 }));
}

// Records the delegate's calls of an editing session, with the field's text at each.
class EditingDelegate : public NSObject, public NSTextFieldDelegate {
public:
    void controlTextDidBeginEditing(const std::shared_ptr<NSNotification>& note) override { record("begin", note); }
    void controlTextDidChange(const std::shared_ptr<NSNotification>& note) override { record("change", note); }
    void controlTextDidEndEditing(const std::shared_ptr<NSNotification>& note) override
    {
        record("end", note);
        // Keeps what ended the session; -1 stands for a value that does not read as an integer.
        movement = note->userInfo()->at("NSTextMovement").toInt64().value_or(-1);
    }
    bool controlTextViewDoCommandBySelector(NSControl&, NSTextView*, const std::string& selector) override
    {
        commands.push_back(selector);
        // True tells the field that the command was dealt with, so it does not act on it; false
        // lets the field carry on, which for Return means committing.
        return swallowCommands;
    }
    void record(const char* what, const std::shared_ptr<NSNotification>& note)
    {
        // The cast is unchecked, so this delegate may only be attached to text fields.
        events.push_back(
            std::string(what) + ":" + std::static_pointer_cast<NSTextField>(note->object())->stringValue());
    }
    std::vector<std::string> events;
    std::vector<std::string> commands;
    // Stays -1 until a session has ended.
    long movement { -1 };
    bool swallowCommands { false };
};

TEST_F(ControlTest, TextFieldEditingSessionTellsTheDelegateInOrderAndReturnCommits)
{
    auto window = makeTestWindow({ 300, 200 });
    auto recorder = makeObject<ActionRecorder>();
    auto delegate = makeObject<EditingDelegate>();
    auto field = NSTextField::textFieldWithString("ab");
    field->setFrame({ { 10, 10 }, { 200, 22 } });
    field->setTarget(recorder);
    field->setAction("clicked:");
    field->setDelegate(delegate);
    window->contentView()->addSubview(field);

    // The click starts the session and puts the insertion point where typing appends: "c" turns
    // "ab" into "abc".
    clickView(window, *field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(delegate->events.empty()); // begin comes with the first change

    pressKey(window, "c");
    // Key code 51 with the delete character removes the character before the insertion point.
    pressKey(window, "\x7f", 51);
    pressKey(window, "é");
    EXPECT_TRUE(recorder->calls.empty());
    pressKey(window, "\r", 36);

    // Begin already shows "abc" because it is sent together with the first change and not before
    // it. Each key then gives one change, and Return gives a single end without another change.
    EXPECT_EQ(delegate->events,
        (std::vector<std::string> { "begin:abc", "change:abc", "change:ab", "change:abé", "end:abé" }));
    EXPECT_EQ(delegate->movement, long(NSTextMovement::returnKey));
    // The action is sent once, by Return; the check before it showed that typing alone sends none.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(field->stringValue(), "abé");
    EXPECT_FALSE(field->isEditing());

    // Losing first responder ends a session without changes too; no action then.
    delegate->events.clear();
    // The field still receives keys after Return, so this one opens a new session and begin is
    // reported again.
    pressKey(window, "!");
    // Ends the session by taking the focus away. The text is kept and end is sent, but the action
    // count stays at 1.
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "begin:abé!", "change:abé!", "end:abé!" }));
    EXPECT_EQ(recorder->calls.size(), 1u);

    // A delegate that takes over Return keeps the session going.
    delegate->events.clear();
    delegate->swallowCommands = true;
    clickView(window, *field);
    // The delegate is offered Return as a command and claims it, so the session neither ends nor
    // sends the action.
    pressKey(window, "\r", 36);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(delegate->commands.back(), "insertNewline:");
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(ControlTest, LabelsAndDisabledFieldsDoNotEdit)
{
    auto window = makeTestWindow({ 300, 200 });
    auto label = NSTextField::labelWithString("Language：");
    label->setFrameOrigin({ 10, 10 });
    window->contentView()->addSubview(label);
    auto field = NSTextField::textFieldWithString("x");
    field->setFrame({ { 10, 50 }, { 100, 22 } });
    field->setEnabled(false);
    window->contentView()->addSubview(field);

    clickView(window, *label);
    clickView(window, *field);
    // Sent after both clicks: had either one started a session, the letter would show up in a text
    // below.
    pressKey(window, "y");
    EXPECT_FALSE(label->isEditing());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(label->stringValue(), "Language：");
    EXPECT_EQ(field->stringValue(), "x");

    // A label is as wide as its text plus the two-point insets, as high as a line.
    EXPECT_EQ(label->frame().size.width, textWidth("Language：") + 4);
    EXPECT_EQ(label->frame().size.height, std::ceil(NSFont::systemFontOfSize(13)->lineHeight()));
}

TEST_F(ControlTest, WrappingLabelMeasuresAtThePreferredWidth)
{
    auto label = NSTextField::wrappingLabelWithString(
        "The iCloud-folder menu needs the accessibility permission to see your clicks in Finder.");
    // Measured before a preferred width is set, as the height to compare the wrapped text with.
    NSSize single = label->intrinsicContentSize();
    label->setPreferredMaxLayoutWidth(150);
    NSSize wrapped = label->intrinsicContentSize();
    // An upper bound and not an equality, since wrapped lines may all end short of the limit.
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GT(wrapped.height, 2 * single.height);
    // Asking for a fit in the same width by the other route must give the same height, or the two
    // measurements would disagree in a layout.
    NSSize fitted = label->sizeThatFits({ 150, 1000 });
    EXPECT_EQ(fitted.height, wrapped.height);
}

TEST_F(ControlTest, PopUpChoiceComesThroughThePresenterAndSendsTheAction)
{
    auto presenter = std::make_shared<ScriptedPresenter>();
    // The installed presenter is shared by the whole process, so the test takes it out again at
    // its end.
    Presenter::setCurrent(presenter);
    auto window = makeTestWindow({ 300, 200 });
    auto recorder = makeObject<ActionRecorder>();
    auto popUp = NSPopUpButton::popUpButtonWithTitle("", recorder, "clicked:");
    popUp->addItemsWithTitles({ "Shift", "Control", "Option", "Command" });
    popUp->setFrame({ { 10, 10 }, { 100, 21 } });
    window->contentView()->addSubview(popUp);
    // The first title added becomes the selection without any call to select it.
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);

    // Selecting in code sends nothing.
    popUp->selectItemAtIndex(3);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Command");
    EXPECT_TRUE(recorder->calls.empty());

    // The answer has to be lined up before the click, because the click opens the menu and asks
    // the presenter at once.
    presenter->chooseMenuItem({ "Option" });
    clickView(window, *popUp);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].integerValue, 2); // already selected when the action arrives
    EXPECT_EQ(popUp->selectedItem()->title(), "Option");
    ASSERT_EQ(presenter->menus().size(), 1u);
    // The menu was positioned on the item selected when it opened, "Command", and not on the one
    // chosen from it.
    EXPECT_EQ(presenter->menus()[0].positioningItemTitle, "Command");

    // A dismissed menu leaves the selection at index 2 and sends no action.
    presenter->dismissMenu();
    clickView(window, *popUp);
    EXPECT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);

    // Adding a title that exists moves it; removing the selected item selects the first.
    popUp->addItemWithTitle("Shift");
    EXPECT_EQ(popUp->itemTitles(), (std::vector<std::string> { "Control", "Option", "Command", "Shift" }));
    // "Option" is the selected item at this point; with it gone the first of the remaining titles,
    // "Control", takes over.
    popUp->removeItemWithTitle("Option");
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Control");
    // An index of -1 clears the selection, and the title then reads as an empty string.
    popUp->selectItemAtIndex(-1);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "");
    Presenter::setCurrent(nullptr);
}

TEST_F(ControlTest, ScrollWheelMovesTheClipViewWithinTheDocumentAndPostsNotifications)
{
    auto window = makeTestWindow({ 300, 300 });
    auto scrollView = makeObject<NSScrollView>(NSRect { { 0, 0 }, { 200, 100 } });
    // The document is 400 points high in a view that shows 100, so the origin can move between 0
    // and 300.
    auto document = makeObject<FlippedContainer>(NSRect { { 0, 0 }, { 200, 400 } });
    scrollView->setDocumentView(document);
    window->contentView()->addSubview(scrollView);
    auto clip = scrollView->contentView();
    // The clip view is asked to post its bounds changes, which the first counter below relies on.
    clip->setPostsBoundsChangedNotifications(true);

    int boundsChanges = 0, liveScrolls = 0;
    auto center = NSNotificationCenter::defaultCenter();
    auto boundsToken
        = center->addObserverForName(NSViewBoundsDidChangeNotification, clip, nullptr, [&](auto&) { ++boundsChanges; });
    auto liveToken = center->addObserverForName(
        NSScrollViewDidLiveScrollNotification, scrollView, nullptr, [&](auto&) { ++liveScrolls; });

    // The pointer is placed 50 points below the current scroll origin, so it stays over the
    // visible part of the document however far it has scrolled.
    auto wheel = [&](CGFloat dy, bool precise) {
        window->sendEvent(NSEvent::event({ .type = NSEventType::scrollWheel,
            .locationInWindow = windowPoint(*document, { 50, clip->bounds().origin.y + 50 }),
            .window = window,
            .deltaY = dy,
            .hasPreciseScrollingDeltas = precise }));
    };
    // A coarse wheel step counts lines of ten points: -3 moves the origin from 0 to 30. The
    // precise step after it counts points: 30 + 25 = 55.
    wheel(-3, false); // three lines down
    EXPECT_EQ(clip->bounds().origin.y, 30);
    wheel(-25, true);
    EXPECT_EQ(clip->bounds().origin.y, 55);
    // A hundred lines would lead to 1055; the origin stops at 400 - 100 = 300.
    wheel(-100, false); // stops at the document's end
    EXPECT_EQ(clip->bounds().origin.y, 300);
    wheel(100, false);
    EXPECT_EQ(clip->bounds().origin.y, 0);
    // Four wheel events, each of which moved the view, give four notifications of each kind; the
    // two moves that were cut short count once like the others.
    EXPECT_EQ(boundsChanges, 4);
    EXPECT_EQ(liveScrolls, 4);
    EXPECT_EQ(scrollView->documentVisibleRect(), (NSRect { { 0, 0 }, { 200, 100 } }));
    // The handlers refer to local counters, so they must be removed before the test returns.
    center->removeObserver(boundsToken.get());
    center->removeObserver(liveToken.get());
}

TEST_F(ControlTest, StackViewPlacesMeasuredLabelsByDistributionAndAlignment)
{
    auto a = NSTextField::labelWithString("General");
    auto b = NSTextField::labelWithString("Send to...");
    auto c = NSTextField::labelWithString("Contact us");
    // The natural sizes are taken first, since every expected position below is built from them.
    CGFloat wa = a->intrinsicContentSize().width, wb = b->intrinsicContentSize().width,
            wc = c->intrinsicContentSize().width;
    CGFloat h = a->intrinsicContentSize().height;
    auto stack = NSStackView::stackViewWithViews({ a, b, c });
    stack->setSpacing(6);
    stack->setEdgeInsets(NSEdgeInsetsMake(4, 10, 4, 10));
    // Across: both side insets, three widths and two gaps of 6. Down: one line plus the insets of
    // 4 above and below.
    EXPECT_EQ(stack->fittingSize(), (NSSize { 10 + wa + 6 + wb + 6 + wc + 10, h + 8 }));

    stack->setFrame({ { 0, 0 }, { 400, 60 } });
    // Layout is run by hand after each change, so that the frames are up to date when they are
    // read.
    stack->layout();
    // Gravity areas: packed from the leading edge, centred across.
    EXPECT_EQ(a->frame(), (NSRect { { 10, (60 - h) / 2 }, { wa, h } }));
    EXPECT_EQ(b->frame().origin.x, 10 + wa + 6);

    stack->setDistribution(NSStackViewDistribution::fillEqually);
    stack->setAlignment(NSLayoutAttribute::top);
    stack->layout();
    // The width left after both insets and two gaps, in three parts: (400 - 20 - 12) / 3, about
    // 122.67.
    CGFloat each = (400 - 20 - 12) / 3.0;
    // Top alignment puts the view at the inset of 4 and keeps its natural height; only the width
    // is made equal.
    EXPECT_EQ(b->frame(), (NSRect { { 10 + each + 6, 4 }, { each, h } }));

    stack->setDistribution(NSStackViewDistribution::equalSpacing);
    stack->layout();
    EXPECT_EQ(a->frame().origin.x, 10);
    // The last view ends at the right inset, 400 - 10 = 390. Equal spacing then widens the gaps
    // and leaves them alike.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(c->frame()), 390);
    EXPECT_DOUBLE_EQ(b->frame().origin.x - CGRectGetMaxX(a->frame()), c->frame().origin.x - CGRectGetMaxX(b->frame()));

    // Fill stretches the last view; a hidden view takes no room.
    stack->setDistribution(NSStackViewDistribution::fill);
    b->setHidden(true);
    stack->layout();
    // Only one gap lies between the first and the third view: the hidden one takes neither width
    // nor spacing.
    EXPECT_EQ(c->frame().origin.x, 10 + wa + 6);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(c->frame()), 390);

    // A column: views top to bottom, custom spacing after the first, trailing alignment.
    b->setHidden(false);
    stack->setOrientation(NSUserInterfaceLayoutOrientation::vertical);
    stack->setDistribution(NSStackViewDistribution::gravityAreas);
    stack->setAlignment(NSLayoutAttribute::trailing);
    // Replaces the usual spacing after the first view instead of adding to it: the second view
    // starts at 4 + h + 20, and the third follows after the ordinary 6.
    stack->setCustomSpacing(20, a);
    stack->layout();
    // The frame is still 400 wide, so trailing alignment puts each right edge at 390 and x is 390
    // minus the view's own width.
    EXPECT_EQ(a->frame(), (NSRect { { 390 - wa, 4 }, { wa, h } }));
    EXPECT_EQ(b->frame().origin.y, 4 + h + 20);
    EXPECT_EQ(c->frame().origin.y, 4 + h + 20 + h + 6);
}

// Too little room: the view that resists compression least gives up its room first, in both filling
// distributions; among equals the last view gives it up first.
TEST_F(ControlTest, StackViewTooNarrowCompressesTheLowestPriorityFirst)
{
    auto text = NSTextField::labelWithString("Official Website User Support:");
    auto link = NSTextField::labelWithString("Manual support >>");
    CGFloat wt = text->intrinsicContentSize().width, wl = link->intrinsicContentSize().width;
    auto stack = NSStackView::stackViewWithViews({ text, link });
    stack->setSpacing(5);
    for (auto distribution : { NSStackViewDistribution::fill, NSStackViewDistribution::fillProportionally }) {
        stack->setDistribution(distribution);
        // Set again on each pass, because the second half of the loop body lowers it.
        text->setContentCompressionResistancePriority(
            NSLayoutPriorityDefaultHigh, NSLayoutConstraintOrientation::horizontal);
        // Room for the whole text, the gap and 20 points more, so the link has to shrink to those
        // 20.
        stack->setFrame({ { 0, 0 }, { wt + 5 + 20, 30 } });
        stack->layout();
        EXPECT_EQ(text->frame().size.width, wt);
        EXPECT_EQ(link->frame().size.width, 20);

        // With the text now at low priority the roles swap: the first view shrinks to 20 and the
        // link keeps its full width, starting at 20 + 5 = 25.
        text->setContentCompressionResistancePriority(
            NSLayoutPriorityDefaultLow, NSLayoutConstraintOrientation::horizontal);
        stack->setFrame({ { 0, 0 }, { wl + 5 + 20, 30 } });
        stack->layout();
        EXPECT_EQ(text->frame().size.width, 20);
        EXPECT_EQ(link->frame(), (NSRect { { 25, link->frame().origin.y }, { wl, link->frame().size.height } }));
    }
    // The loop changed the horizontal priority only; the vertical one still has its default.
    EXPECT_EQ(text->contentCompressionResistancePriorityForOrientation(NSLayoutConstraintOrientation::vertical),
        NSLayoutPriorityDefaultHigh);
}

// Writes each appearance call to a log shared with the tab delegate, so that the order between
// controllers and delegate can be checked in one list.
class RecordingController : public NSViewController {
public:
    RecordingController(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void viewWillAppear() override { m_log.push_back(m_name + " willAppear"); }
    void viewDidAppear() override { m_log.push_back(m_name + " didAppear"); }
    void viewWillDisappear() override { m_log.push_back(m_name + " willDisappear"); }
    void viewDidDisappear() override { m_log.push_back(m_name + " didDisappear"); }

private:
    std::string m_name;
    // A reference to the caller's list, which must outlive the controller.
    std::vector<std::string>& m_log;
};

class TabLog : public NSObject, public NSTabViewDelegate {
public:
    bool tabViewShouldSelectTabViewItem(NSTabView& tabView, const NSTabViewItemRef& item) override
    {
        // Refuses a single index; the initial -1 matches no item's position, so everything is
        // allowed. The question itself is not logged, which lets a refused selection leave the log
        // empty.
        return tabView.indexOfTabViewItem(item) != refused;
    }
    void tabViewWillSelectTabViewItem(NSTabView& tabView, const NSTabViewItemRef& item) override
    {
        log.push_back("will " + std::to_string(tabView.indexOfTabViewItem(item)));
    }
    void tabViewDidSelectTabViewItem(NSTabView& tabView, const NSTabViewItemRef& item) override
    {
        log.push_back("did " + std::to_string(tabView.indexOfTabViewItem(item)));
    }
    std::vector<std::string>& log;
    long refused { -1 };
    explicit TabLog(std::vector<std::string>& log)
        : log(log)
    {
    }
};

TEST_F(ControlTest, TabSelectionAsksTheDelegateAndSwapsPagesWithAppearanceCalls)
{
    // Declared first and so destroyed last: the delegate and both controllers hold references to
    // it.
    std::vector<std::string> log;
    auto window = makeTestWindow({ 700, 700 });
    auto tabs = makeObject<NSTabView>(NSRect { { 200, 0 }, { 500, 700 } });
    // Without tabs and border the page gets the whole 500 by 700. Its frame starts at 0, 0 because
    // it is given in the tab view's own coordinates.
    tabs->setTabPosition(NSTabPosition::none);
    tabs->setTabViewBorderType(NSTabViewBorderType::none);
    auto delegate = makeObject<TabLog>(log);
    tabs->setDelegate(delegate);
    auto general = makeObject<RecordingController>("general", log);
    auto toolbox = makeObject<RecordingController>("toolbox", log);
    tabs->addTabViewItem(NSTabViewItem::tabViewItemWithViewController(general));
    tabs->addTabViewItem(NSTabViewItem::tabViewItemWithViewController(toolbox));
    window->contentView()->addSubview(tabs);
    // The first item added is selected without being asked for.
    EXPECT_EQ(tabs->selectedTabViewItem()->viewController(), general);
    EXPECT_EQ(general->view()->frame(), (NSRect { { 0, 0 }, { 500, 700 } }));
    // Drops the calls made while setting up, so the next check sees one selection only.
    log.clear();

    tabs->selectTabViewItemAtIndex(1);
    // The old page has gone completely before the new one begins to appear, and the delegate's two
    // calls enclose the whole swap.
    EXPECT_EQ(log,
        (std::vector<std::string> { "will 1", "general willDisappear", "general didDisappear", "toolbox willAppear",
            "toolbox didAppear", "did 1" }));
    EXPECT_EQ(general->view()->superview(), nullptr);
    EXPECT_EQ(toolbox->view()->superview(), tabs);

    log.clear();
    delegate->refused = 0;
    tabs->selectTabViewItemAtIndex(0);
    // There are only two items, so index 7 is ignored, just like the refused index 0.
    tabs->selectTabViewItemAtIndex(7);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tabs->indexOfTabViewItem(tabs->selectedTabViewItem()), 1);
}

TEST_F(ControlTest, TextViewTypesAtTheInsertionPointAndGrowsWithItsText)
{
    auto window = makeTestWindow({ 300, 300 });
    auto scrollView = makeObject<NSScrollView>(NSRect { { 0, 0 }, { 200, 100 } });
    auto text = makeObject<NSTextView>(NSRect { { 0, 0 }, { 200, 100 } });
    scrollView->setDocumentView(text);
    window->contentView()->addSubview(scrollView);
    text->setString("a😀c");
    // Setting the string moves the insertion point to its end: 1 + 2 + 1 = 4.
    EXPECT_EQ(text->selectedRange(), (NSRange { 4, 0 })); // UTF-16 units: the emoji counts two
    // Selects exactly the emoji, which starts at 1 and is two units long; typing then replaces it.
    text->setSelectedRange({ 1, 2 });
    window->makeFirstResponder(text);
    pressKey(window, "b");
    EXPECT_EQ(text->string(), "abc");
    // The insertion point sits after the typed "b", so the two deletions remove "b" and then "a",
    // and "c" remains.
    pressKey(window, "\x7f", 51);
    pressKey(window, "\x7f", 51);
    EXPECT_EQ(text->string(), "c");
    EXPECT_EQ(text->frame().size.height, 100); // at least the visible height

    std::string longText;
    for (int line = 0; line < 12; ++line)
        longText += "Line " + std::to_string(line) + "\n";
    // Twelve lines need more than the 100 visible points, so the text view has to grow beyond its
    // scroll view.
    text->setString(longText);
    EXPECT_GT(text->frame().size.height, 100);
    // Blocks typing only: the text was still set from code before, and the key below changes
    // nothing.
    text->setEditable(false);
    pressKey(window, "x");
    EXPECT_EQ(text->string(), longText);
}

TEST_F(ControlTest, ImageViewScalesAndAlignsItsImage)
{
    // Twice as wide as the view: scaling down in proportion gives 100 by 50 and leaves 50 points
    // of height, so centring starts at y 25 and bottom alignment at y 50.
    auto image = std::make_shared<NSImage>(NSSize { 200, 100 });
    auto view = makeObject<NSImageView>(NSRect { { 0, 0 }, { 100, 100 } });
    view->setImage(image);
    struct Case {
        NSImageScaling scaling;
        NSImageAlignment alignment;
        NSRect expected;
    };
    // Image views are flipped controls: "top" is the low y.
    const Case cases[] = {
        { NSImageScaling::proportionallyDown, NSImageAlignment::center, { { 0, 25 }, { 100, 50 } } },
        { NSImageScaling::proportionallyDown, NSImageAlignment::top, { { 0, 0 }, { 100, 50 } } },
        { NSImageScaling::proportionallyDown, NSImageAlignment::bottom, { { 0, 50 }, { 100, 50 } } },
        { NSImageScaling::axesIndependently, NSImageAlignment::center, { { 0, 0 }, { 100, 100 } } },
        { NSImageScaling::none, NSImageAlignment::left, { { 0, 0 }, { 200, 100 } } },
    };
    for (auto& each : cases) {
        // Joins both settings into one number for the failure message, with the scaling in the
        // tens.
        SCOPED_TRACE(int(each.scaling) * 10 + int(each.alignment));
        view->setImageScaling(each.scaling);
        view->setImageAlignment(each.alignment);
        EXPECT_EQ(view->imageRect(), each.expected);
    }
    view->setImage(nullptr);
    // Without an image the rectangle is empty, whatever scaling and alignment were set last.
    EXPECT_EQ(view->imageRect(), NSRect {});
}

TEST_F(ControlTest, ProgressIndicatorKeepsItsValueInRangeAndRecordsAnimation)
{
    auto progress = makeObject<NSProgressIndicator>();
    progress->setIndeterminate(false);
    // Above the default maximum of 100, so the value is cut to 100.
    progress->setDoubleValue(150);
    EXPECT_EQ(progress->doubleValue(), 100);
    // Lowering the maximum also pulls the current value down, from 100 to 50.
    progress->setMaxValue(50);
    EXPECT_EQ(progress->doubleValue(), 50);
    // NaN compares false with both limits, so it needs its own treatment; it is stored as 0.
    progress->setDoubleValue(std::nan(""));
    EXPECT_EQ(progress->doubleValue(), 0);
    // From 0 to 12.5 in a range that now ends at 50, which is a fraction of 0.25.
    progress->incrementBy(12.5);
    EXPECT_DOUBLE_EQ(progress->fraction(), 0.25);
    progress->startAnimation();
    EXPECT_TRUE(progress->isAnimating());
    progress->stopAnimation();
    EXPECT_FALSE(progress->isAnimating());
}

} // namespace
