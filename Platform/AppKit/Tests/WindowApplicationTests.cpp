/*
 * Exercises windows, responders, sheets, modal sessions and application lifecycle in one process.
 * Tests build objects with makeObject, drive them through NSApp() or a window, and compare
 * recorded logs, counters or window state with what is expected. Order is the main subject, so
 * several helpers append to a log that is then compared as a whole. Waiting is simulated: the run
 * loop follows the fixture's manual clock, and a run with nothing scheduled returns instead of
 * blocking. Callbacks often capture test locals by reference, so observers and timers are taken
 * down before their test ends.
 */
#include "AppKitTestFixture.h"
#include "DispatchQueue.h"
#include "NSNotificationCenter.h"
#include "NSRunLoop.h"
#include "NSTimer.h"
#include "NSTitlebarButton.h"
#include "NSView.h"
#include "NSViewController.h"
#include "NSWindow.h"
#include "NSWindowController.h"
#include "Selector.h"

#include <gtest/gtest.h>
#include <map>

namespace {

class WindowApplicationTest : public AppKitTestFixture { };

// Usable as application delegate and, through WindowDelegate below, as window delegate. Senders
// are kept as bare pointers for comparison only, so a sender must stay alive until the checks are
// done.
struct ActionReceiver : NSObject, NSApplicationDelegate {
    const SelectorTable* selectorTable() const override
    {
        // Built on the first call and returned by address, so it needs static lifetime. NSObject's
        // table is passed as the base, and the string key is what lets sendAction reach toolbox
        // without knowing this type.
        static const SelectorTable table(
            NSObject::selectorTable(), { SelectorTable::action("toolbox:", &ActionReceiver::toolbox) });
        return &table;
    }
    void toolbox(const NSObjectRef& sender) { senders.push_back(sender.get()); }
    std::vector<const NSObject*> senders;
};

// A plain NSView declines first responder status, so without this override makeFirstResponder
// would fail and the search would not start at the field.
struct FocusView : NSView {
    bool acceptsFirstResponder() const override { return true; }
};

TEST_F(WindowApplicationTest, NilTargetActionClimbsTheResponderChainToTheApplicationDelegate)
{
    auto delegate = makeObject<ActionReceiver>();
    NSApp()->setDelegate(delegate);
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 100), NSWindowStyleMaskTitled);
    auto field = makeObject<FocusView>();
    field->setFrame(NSMakeRect(0, 0, 50, 20));
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    // An assertion that stops the test, since every search below is meant to begin at this field.
    ASSERT_TRUE(window->makeFirstResponder(field));

    auto sender = makeObject<NSObject>();
    // With a null target the action is looked up along the chain. Neither the field, its
    // superviews nor the window answers "toolbox:" yet, so it ends at the application delegate.
    EXPECT_TRUE(NSApp()->sendAction("toolbox:", nullptr, sender));
    EXPECT_EQ(delegate->senders, std::vector<const NSObject*> { sender.get() });
    // The same walk finds no taker, and false is how the caller learns it.
    EXPECT_FALSE(NSApp()->sendAction("nobodyAnswers:", nullptr, sender));

    // A responder on the way answers first: the window's delegate here.
    struct WindowDelegate : ActionReceiver, NSWindowDelegate { };
    auto receiver = makeObject<WindowDelegate>();
    window->setDelegate(receiver);
    EXPECT_TRUE(NSApp()->sendAction("toolbox:", nullptr, sender));
    EXPECT_EQ(receiver->senders.size(), 1u);
    // Still 1 from the first action: the search stops at the first object that answers, so the
    // application delegate does not hear this one.
    EXPECT_EQ(delegate->senders.size(), 1u);
    // The chain passes through the window: tryToPerform from the field reaches the window delegate too.
    EXPECT_TRUE(field->tryToPerform("toolbox:", sender));
    EXPECT_EQ(receiver->senders.size(), 2u);
}

// Writes each callback into a log shared by several controllers, with the controller's name in
// front, so the order between parent and child shows. The log is held by reference and must
// outlive the controllers; the test declares it first for that reason.
class RecordingController : public NSViewController {
public:
    RecordingController(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void loadView() override
    {
        m_log.push_back(m_name + " loadView");
        // The window's content takes on this 300 x 200 size when the controller becomes its
        // content view controller.
        setView(makeObject<NSView>(NSMakeRect(0, 0, 300, 200)));
    }
    void viewDidLoad() override { m_log.push_back(m_name + " viewDidLoad"); }
    void viewWillAppear() override { m_log.push_back(m_name + " viewWillAppear"); }
    void viewDidAppear() override { m_log.push_back(m_name + " viewDidAppear"); }
    void viewWillDisappear() override { m_log.push_back(m_name + " viewWillDisappear"); }
    void viewDidDisappear() override { m_log.push_back(m_name + " viewDidDisappear"); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST_F(WindowApplicationTest, ViewControllersHearAppearanceInThePlatformsOrder)
{
    std::vector<std::string> log;
    auto parent = makeObject<RecordingController>("parent", log);
    auto tabA = makeObject<RecordingController>("a", log);
    auto tabB = makeObject<RecordingController>("b", log);
    // Adding a child does not load its view. Loading waits for the first call of view(), which is
    // why "b loadView" comes so late in the expected log.
    parent->addChildViewController(tabA);
    parent->addChildViewController(tabB);
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 10, 10), NSWindowStyleMaskTitled);
    // Loads the parent's view and resizes the content from 10 x 10 to the view's 300 x 200.
    window->setContentViewController(parent);
    // The child's view joins while the window is still off screen, so it is loaded here but hears
    // nothing about appearing until the window is ordered front.
    parent->view()->addSubview(tabA->view());
    EXPECT_EQ(window->contentView()->frame().size, NSMakeSize(300, 200));

    window->makeKeyAndOrderFront();
    // A tab change: the old tab's view leaves, the new one's joins the visible window.
    tabA->view()->removeFromSuperview();
    parent->view()->addSubview(tabB->view());
    window->close();
    // When the window shows or closes, the "will" step runs through parent and child before the
    // "did" step starts. In the tab change, a finishes disappearing before b loads, because
    // removeFromSuperview completes before tabB->view() is first called.
    EXPECT_EQ(log,
        (std::vector<std::string> { "parent loadView", "parent viewDidLoad", "a loadView", "a viewDidLoad",
            "parent viewWillAppear", "a viewWillAppear", "parent viewDidAppear", "a viewDidAppear",
            "a viewWillDisappear", "a viewDidDisappear", "b loadView", "b viewDidLoad", "b viewWillAppear",
            "b viewDidAppear", "parent viewWillDisappear", "b viewWillDisappear", "parent viewDidDisappear",
            "b viewDidDisappear" }));
}

TEST_F(WindowApplicationTest, KeyWindowChangesAndCloseAreAnnounced)
{
    std::vector<std::string> names;
    // No name and no object are given, so the observer hears notifications of other kinds too and
    // has to filter them itself.
    auto token
        = NSNotificationCenter::defaultCenter()->addObserverForName(std::nullopt, nullptr, nullptr, [&](auto& note) {
              // Searching backwards from position 0 can match only at the start, which makes this
              // a prefix test.
              if (note->name().rfind("NSWindow", 0) == 0)
                  names.push_back(note->name());
          });
    auto first = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    auto second = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskTitled);
    first->makeKeyAndOrderFront();
    second->makeKeyAndOrderFront();
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    // Drops what showing the two windows posted, so the final comparison covers the close attempts
    // alone.
    names.clear();

    // Refuses to close until allow is set, so one delegate serves both attempts.
    struct Refuser : NSObject, NSWindowDelegate {
        bool allow { false };
        bool windowShouldClose(NSWindow&) override { return allow; }
    };
    auto refuser = makeObject<Refuser>();
    first->setDelegate(refuser);
    // The click goes through windowShouldClose. A refusal leaves the window visible and posts no
    // close notification.
    first->standardWindowButton(NSWindowButton::closeButton)->performClick();
    EXPECT_TRUE(first->isVisible());
    refuser->allow = true;
    first->standardWindowButton(NSWindowButton::closeButton)->performClick();
    EXPECT_FALSE(first->isVisible());
    // One entry in all: the refused attempt added nothing, and since first was not the key window,
    // closing it changed no key status.
    EXPECT_EQ(names, std::vector<std::string> { NSWindowWillCloseNotification });

    // A window without the closable style has a disabled close button and ignores performClose.
    auto close = second->standardWindowButton(NSWindowButton::closeButton);
    // The button exists on a titled window even when it cannot close; only its enabled state
    // differs. The pointer is dereferenced next, hence the assertion.
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->isEnabled());
    second->performClose();
    EXPECT_TRUE(second->isVisible());
    // A borderless window has no title bar and so no standard buttons at all.
    EXPECT_EQ(makeObject<NSWindow>(NSMakeRect(0, 0, 1, 1), NSWindowStyleMaskBorderless)
                  ->standardWindowButton(NSWindowButton::zoomButton),
        nullptr);
    // The callback writes to a local vector, so it must be gone before that vector is destroyed.
    NSNotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(WindowApplicationTest, SheetsEndWithTheirResponseAndBlockClicksOnTheParent)
{
    auto parent = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled);
    auto sheet = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 100), NSWindowStyleMaskTitled);
    parent->makeKeyAndOrderFront();
    std::vector<NSModalResponse> responses;
    // No other sheet is attached, so this one shows at once and takes key status from the parent.
    parent->beginSheet(sheet, [&](NSModalResponse response) { responses.push_back(response); });
    EXPECT_EQ(parent->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), parent);
    EXPECT_TRUE(sheet->isKeyWindow());

    struct Clicks : NSView {
        int downs { 0 };
        void mouseDown(const NSEventRef&) override { ++downs; }
    };
    auto target = makeObject<Clicks>();
    // Covers the point (10, 10) clicked below, so a count of 0 means the click was held back and
    // did not simply miss the view.
    target->setFrame(NSMakeRect(0, 0, 400, 272));
    parent->contentView()->addSubview(target);
    // Handed straight to the parent, so it is the window's own event handling that must stop it
    // while a sheet is attached.
    parent->sendEvent(
        NSEvent::event({ .type = NSEventType::leftMouseDown, .locationInWindow = { 10, 10 }, .window = parent }));
    EXPECT_EQ(target->downs, 0);

    parent->endSheet(sheet, NSModalResponseOK);
    parent->endSheet(sheet, NSModalResponseCancel); // no longer attached: nothing
    // One response shows that the completion ran for the first endSheet and not for the second.
    EXPECT_EQ(responses, std::vector<NSModalResponse> { NSModalResponseOK });
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(parent->isKeyWindow());
}

TEST_F(WindowApplicationTest, ASheetBegunWhileAnotherShowsWaitsItsTurnAndKeepsItsCompletion)
{
    auto parent = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled);
    parent->makeKeyAndOrderFront();
    std::map<std::string, std::shared_ptr<NSWindow>> sheets;
    std::vector<std::string> log;
    for (auto name : { "a", "b", "c", "d" }) {
        sheets[name] = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 100), NSWindowStyleMaskTitled);
        // The name is copied into a std::string owned by the completion, because completions run
        // long after this loop step. The log is captured by reference and outlives them.
        parent->beginSheet(sheets[name], [&log, name = std::string(name)](NSModalResponse response) {
            log.push_back(name + " " + std::to_string(response));
        });
    }
    // The repeated request is dropped along with its completion: the final log holds "b 0" from
    // the first request and no "b again".
    parent->beginSheet(sheets["b"], [&](NSModalResponse) { log.push_back("b again"); }); // already waiting
    EXPECT_EQ(parent->attachedSheet(), sheets["a"]);
    EXPECT_FALSE(sheets["b"]->isVisible());

    // The completion of b runs although the sheet never showed, which gives "b 0" as the first log
    // entry.
    parent->endSheet(sheets["b"], NSModalResponseCancel); // a waiting sheet leaves the queue
    // With b gone from the queue, the next in line is c, which is shown and made key right away.
    parent->endSheet(sheets["a"], NSModalResponseOK);
    EXPECT_EQ(parent->attachedSheet(), sheets["c"]);
    EXPECT_TRUE(sheets["c"]->isVisible());
    EXPECT_TRUE(sheets["c"]->isKeyWindow());
    parent->close(); // ends the shown and the waiting sheet
    // Closing the parent answers the shown sheet before the waiting one, both with the same code.
    EXPECT_EQ(log, (std::vector<std::string> { "b 0", "a 1", "c -1001", "d -1001" }));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
}

TEST_F(WindowApplicationTest, ModalSessionKeepsCommonModeTimersFiringOnTheManualClock)
{
    auto panel = makeObject<NSWindow>(NSMakeRect(0, 0, 200, 100), NSWindowStyleMaskTitled);
    int commonTicks = 0, defaultTicks = 0;
    // The two timers differ only in the mode they are added for, so any difference in ticks comes
    // from the mode.
    auto common = NSTimer::timerWithTimeInterval(1.0, true, [&](auto&) { ++commonTicks; });
    auto plain = NSTimer::timerWithTimeInterval(1.0, true, [&](auto&) { ++defaultTicks; });
    NSRunLoop::mainRunLoop()->addTimer(common, NSRunLoopCommonModes);
    NSRunLoop::mainRunLoop()->addTimer(plain, NSDefaultRunLoopMode);
    // Stays empty if the block never runs, which the comparison below would then reveal.
    std::optional<NSRunLoopMode> modeDuringSession;
    // Posted before the session starts; runs inside it and drives the clock from there.
    DispatchQueue::main()->async([&] {
        modeDuringSession = NSRunLoop::mainRunLoop()->currentMode();
        // Timers of 1.0 fall due at 1, 2 and 3 within 3.5, giving three common ticks. The session
        // runs in the modal panel mode, so the default-mode timer gets none.
        clock().advance(3.5);
        // Must be called from inside the session; the code becomes the return value of
        // runModalForWindow.
        NSApp()->stopModalWithCode(42);
    });
    EXPECT_EQ(NSApp()->runModalForWindow(panel), 42);
    EXPECT_EQ(modeDuringSession, NSModalPanelRunLoopMode);
    EXPECT_EQ(commonTicks, 3);
    EXPECT_EQ(defaultTicks, 0);
    EXPECT_FALSE(panel->isVisible());
    // The timers repeat and write to locals. Left in place, the common one would also give the
    // next session something to run, and that session is meant to have nothing.
    common->invalidate();
    plain->invalidate();

    // A session with nothing to run on the manual clock ends instead of hanging.
    EXPECT_EQ(NSApp()->runModalForWindow(panel), NSModalResponseAbort);
}

TEST_F(WindowApplicationTest, LaunchAndTerminationFollowTheDelegate)
{
    // Starts out refusing termination; the test changes reply between attempts.
    struct Delegate : NSObject, NSApplicationDelegate {
        std::vector<std::string> log;
        NSApplicationTerminateReply reply { NSApplicationTerminateReply::terminateCancel };
        void applicationWillFinishLaunching(const std::shared_ptr<NSNotification>&) override { log.push_back("will"); }
        void applicationDidFinishLaunching(const std::shared_ptr<NSNotification>&) override { log.push_back("did"); }
        NSApplicationTerminateReply applicationShouldTerminate(NSApplication&) override
        {
            log.push_back("should");
            return reply;
        }
        void applicationWillTerminate(const std::shared_ptr<NSNotification>&) override { log.push_back("terminate"); }
    };
    auto delegate = makeObject<Delegate>();
    NSApp()->setDelegate(delegate);
    NSApp()->run(); // nothing scheduled on the manual clock: returns
    // run() has already finished launching, so this second request adds nothing: "will" and "did"
    // each appear once in the log.
    NSApp()->finishLaunching();
    // The delegate is asked and cancels, so only "should" is logged and the exit counter stays 0.
    NSApp()->terminate();
    EXPECT_EQ(exits, 0);
    delegate->reply = NSApplicationTerminateReply::terminateLater;
    // Asks again and then waits. The exit comes only with the reply that follows, which logs
    // "terminate" and raises the counter to 1.
    NSApp()->terminate();
    NSApp()->replyToApplicationShouldTerminate(true);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "will", "did", "should", "should", "terminate" }));

    // The policy itself is accepted, but under it activate() has no effect; the accessory policy
    // lets the same call succeed.
    EXPECT_TRUE(NSApp()->setActivationPolicy(NSApplicationActivationPolicy::prohibited));
    NSApp()->activate();
    EXPECT_FALSE(NSApp()->isActive());
    NSApp()->setActivationPolicy(NSApplicationActivationPolicy::accessory);
    NSApp()->activate();
    EXPECT_TRUE(NSApp()->isActive());
}

TEST_F(WindowApplicationTest, WindowControllerLoadsOnceAndIsTheWindowsNextResponder)
{
    // Supplies its window in loadWindow and counts windowDidLoad, which shows how often loading
    // really happens.
    struct Controller : NSWindowController {
        int loads { 0 };
        void loadWindow() override
        {
            setWindow(makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskTitled));
        }
        void windowDidLoad() override { ++loads; }
    };
    auto controller = makeObject<Controller>();
    auto window = controller->window();
    // The first call loaded the window; this one finds it in place, so the count stays at 1.
    controller->window();
    EXPECT_EQ(controller->loads, 1);
    // Puts the controller behind its window in the responder chain, so actions the window does not
    // answer can go on to it.
    EXPECT_EQ(window->nextResponder(), controller);
    controller->showWindow();
    EXPECT_TRUE(window->isKeyWindow());
    controller->close();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
