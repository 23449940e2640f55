/*
 * Drives a view that records a shortcut: a click starts recording, typed keys are then examined,
 * and a combination is accepted, refused with a beep and a message, or treated as a command such
 * as delete or cancel. Accepted and deleted shortcuts reach the change handler, whose calls the
 * fixture logs. Keys arrive by two routes: type() sends events to the application, where the
 * recorder intercepts them, while press() simulates presses that trigger registered hot keys.
 * Recording has to be started anew for each attempt that ended it.
 */
#include "NSBitmapImageRep.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSDistributedNotificationCenter.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSTextField.h"
#include "QZHud.h"
#include "QZShortcutConfig.h"
#include "QZShortcutView.h"
#include "ShortcutTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A recorder in a key window, driven through the UI driver, with a log of what its handler heard and of the
// system beeps.
class Recorder : public ShortcutTest {
protected:
    void SetUp() override
    {
        ShortcutTest::SetUp();
        window = makeWindow({ 300, 100 });
        view = QZShortcutView::create({ { 20, 30 }, { 200, 30 } });
        window->contentView()->addSubview(view);
        view->layout();
        // Each report is stored as a copy, so that later changes to the shortcut cannot alter the
        // log. A null shortcut means that it was deleted.
        view->setChangedHandler([this](QZShortcutView& sender, const QZShortcutRef& shortcut) {
            EXPECT_EQ(&sender, view.get());
            reported.push_back(shortcut ? shortcut->copy() : nullptr);
        });
        driver = std::make_unique<UIDriver>(window);
        // Beeps are counted on the main queue, so the count is up to date only after the clock has
        // run the pending work, as type() does.
        beepObserver = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
            "com.apple.systemBeep", nullptr, DispatchQueue::main(), [this](const auto&) { ++beeps; });
    }
    void TearDown() override
    {
        // The observer's block writes to this fixture, so it is removed first. The driver goes
        // before the view and the window it works on.
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(beepObserver.get());
        driver.reset();
        view.reset();
        window.reset();
        ShortcutTest::TearDown();
    }

    std::string title() const
    {
        auto& attributed = view->shortcutBtn()->attributedTitle();
        return attributed ? attributed->string : "";
    }
    // Requires the button to have an attributed title, since the result is read without a check;
    // title() in contrast returns an empty string when there is none.
    std::shared_ptr<NSColor> titleColor() const
    {
        return view->shortcutBtn()->attributedTitle()->attributes.foregroundColor;
    }
    void startRecording()
    {
        driver->click(*view->shortcutBtn());
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(view->recording());
    }
    // A key press of the application, as the user types it; true when the recorder let it pass.
    bool type(std::uint16_t keyCode, NSEventModifierFlags flags, std::string characters = "k")
    {
        int passed = 0;
        // Monitors are called in the order they were added, and an event that one of them swallows
        // goes no further. This one is added after the recorder's, so it counts a key press only
        // if the recorder let it through. It must be removed again, as it refers to a local
        // variable.
        auto after = NSEvent::addLocalMonitorForEventsMatchingMask(NSEventMaskKeyDown, [&](const NSEventRef& event) {
            ++passed;
            return event;
        });
        driver->pressKey(keyCode, characters, flags);
        NSEvent::removeMonitor(after);
        clock().runUntilIdle();
        return passed > 0;
    }
    void holdModifiers(NSEventModifierFlags flags)
    {
        // The flags are the full set of modifiers held after the change, not the one just pressed;
        // 0 means that all are released.
        driver->sendEvent({ .type = NSEventType::flagsChanged, .modifierFlags = flags, .keyCode = 58 });
    }
    // The text of the overlay message on screen, if any.
    static std::string hudText()
    {
        // The message is found by looking through the application's windows for a visible overlay.
        // If its tree holds several text fields, the last one visited wins.
        for (auto& candidate : NSApp()->windows()) {
            if (!std::dynamic_pointer_cast<QZHud>(candidate) || !candidate->isVisible())
                continue;
            std::string text;
            candidate->contentView()->forEachViewInTree([&](NSView& v) {
                if (auto* field = dynamic_cast<NSTextField*>(&v))
                    text = field->stringValue();
            });
            return text;
        }
        return "";
    }
    static bool isWhite(const NSButton& button)
    {
        auto& reps = button.image()->representations();
        EXPECT_FALSE(reps.empty());
        if (reps.empty())
            return false;
        // A point of both icons' artwork: on the ring, left of the middle.
        auto color = reps.front()->colorAt(2, reps.front()->pixelsHigh() / 2);
        // The opacity check proves that the sampled point lies on the artwork. A transparent point
        // could otherwise pass for a dark icon.
        EXPECT_GT(color.alpha, 0.5);
        return color.red > 0.5;
    }

    std::shared_ptr<NSWindow> window;
    std::shared_ptr<QZShortcutView> view;
    std::unique_ptr<UIDriver> driver;
    std::vector<QZShortcutRef> reported;
    NSObjectRef beepObserver;
    int beeps = 0;
};

TEST_F(Recorder, ClickingTheButtonTogglesRecordingAndItsLook)
{
    EXPECT_EQ(title(), "Set shortcut keys");
    EXPECT_EQ(titleColor(), NSColor::labelColor());
    EXPECT_EQ(view->shortcutBtn()->toolTip(), "Click to edit");
    EXPECT_TRUE(view->recoverBtn()->isHidden());
    EXPECT_TRUE(view->clearBtn()->isHidden());
    EXPECT_EQ(view->recoverBtn()->toolTip(), "End editing");
    EXPECT_EQ(view->clearBtn()->toolTip(), "Delete shortcut");

    startRecording();
    EXPECT_EQ(title(), "Enter shortcut keys");
    EXPECT_EQ(view->shortcutBtn()->toolTip(), "Enter shortcut keys");
    EXPECT_EQ(titleColor(), NSColor::placeholderTextColor());
    EXPECT_EQ(view->shortcutBtn()->state(), NSControlStateValueOn);
    EXPECT_FALSE(view->recoverBtn()->isHidden());
    EXPECT_FALSE(view->clearBtn()->isHidden());
    // The monitors exist only for the duration of a recording: three are held now, and the list is
    // empty once it ends. One left behind would go on intercepting the application's events.
    EXPECT_EQ(view->monitorArr().size(), 3u);

    driver->click(*view->shortcutBtn());
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(title(), "Set shortcut keys");
    EXPECT_EQ(titleColor(), NSColor::labelColor());
    EXPECT_TRUE(view->clearBtn()->isHidden());
    EXPECT_TRUE(view->monitorArr().empty());

    // The end-editing button and a click outside the view end recording too.
    startRecording();
    driver->click(*view->recoverBtn());
    EXPECT_FALSE(view->recording());
    startRecording();
    // The view covers 20 to 220 across and 30 to 60 upwards, so this point is in the window but
    // outside the view.
    driver->clickAt({ 290, 90 });
    EXPECT_FALSE(view->recording());
    startRecording();
    // A global event stands for a click in another application, which does not pass through this
    // window and so cannot be sent by the driver.
    NSEvent::deliverGlobalEvent(NSEvent::event({ .type = NSEventType::leftMouseDown }));
    EXPECT_FALSE(view->recording());
    // None of the four ways to stop has called the handler, because the shortcut did not change.
    EXPECT_TRUE(reported.empty());
}

TEST_F(Recorder, HeldModifiersShowTheirSymbolsUntilReleased)
{
    startRecording();
    holdModifiers(kControl);
    // The second event carries both modifiers, and the title is built from that set rather than by
    // adding a symbol to the previous one.
    holdModifiers(kControl | kOption);
    EXPECT_EQ(title(), "⌃⌥");
    holdModifiers(0);
    EXPECT_EQ(title(), "Enter shortcut keys");
    EXPECT_TRUE(view->recording());
}

TEST_F(Recorder, AnAcceptedCombinationReplacesAndUnregistersTheOldShortcut)
{
    auto old = shortcut(kKeyJ, kCommand | kOption);
    ASSERT_TRUE(manager().registerShortcut(old, [] {}));
    view->setShortcut(old.copy());
    // The symbols have a fixed order: Option comes before Command whichever order the flags are
    // written in.
    EXPECT_EQ(title(), "⌥⌘J");

    startRecording();
    EXPECT_FALSE(type(kKeyK, kControl | kOption)); // swallowed
    EXPECT_FALSE(view->recording());
    ASSERT_EQ(reported.size(), 1u);
    ASSERT_TRUE(reported[0]);
    EXPECT_TRUE(*reported[0] == shortcut(kKeyK, kControl | kOption));
    EXPECT_TRUE(*view->shortcut() == shortcut(kKeyK, kControl | kOption));
    EXPECT_EQ(title(), "⌃⌥K");
    // Taking the new combination also drops the old hot key, which would otherwise keep firing
    // although the view no longer shows it.
    EXPECT_FALSE(manager().isRegisterd(old));

    // The same combination again ends recording without a report.
    startRecording();
    EXPECT_FALSE(type(kKeyK, kControl | kOption));
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(reported.size(), 1u);

    // A function key needs no modifier, but a key pressed without one only refreshes the title.
    startRecording();
    EXPECT_TRUE(type(kF5, 0));
    EXPECT_TRUE(view->recording());
    // The Function flag counts as a modifier here, so the key is now examined and accepted. The
    // title leaves the flag out and shows just the key.
    EXPECT_FALSE(type(kF5, NSEventModifierFlagFunction));
    EXPECT_EQ(title(), "F5");
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(Recorder, RefusedCombinationsBeepShowWhyAndKeepRecording)
{
    auto menu = makeObject<NSMenu>("Main");
    auto item = makeObject<NSMenuItem>("Find", "find:", "f");
    item->setKeyEquivalentModifierMask(kCommand | kOption);
    menu->addItem(item);
    NSApp()->setMainMenu(menu);
    struct Case {
        std::string name;
        std::uint16_t keyCode;
        NSEventModifierFlags flags;
        std::string message;
        bool passes;
    };
    // A combination with too few modifiers is passed on to the application, while one that is
    // already taken is swallowed, so that the recorder does not set off the menu item or system
    // function it belongs to.
    for (auto& c : std::vector<Case> { { "too few modifiers", kKeyK, kShift, "Control keys are unavailable", true },
             { "system shortcut", kSpace, kCommand, "Shortcut has been registered by system", false },
             { "main menu", 3, kCommand | kOption, "Shortcut has been registered by system", false } }) {
        SCOPED_TRACE(c.name);
        // The count runs on through all cases, so each one is compared with its own starting
        // value.
        int before = beeps;
        startRecording();
        EXPECT_EQ(type(c.keyCode, c.flags), c.passes);
        EXPECT_TRUE(view->recording());
        EXPECT_EQ(beeps, before + 1);
        EXPECT_EQ(hudText(), c.message);
        // The message disappears by itself within this time; recording goes on regardless.
        clock().advance(1.5);
        EXPECT_EQ(hudText(), "");
        // Recording is still active, and a click on the shortcut button in the next round would
        // end it instead of starting it.
        driver->click(*view->recoverBtn());
    }
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(view->shortcut());
}

TEST_F(Recorder, DeleteEscapeAndTheQuitAndCloseKeys)
{
    auto current = shortcut(kKeyJ, kControl | kOption);
    ASSERT_TRUE(manager().registerShortcut(current, [] {}));
    view->setShortcut(current.copy());

    // Without a modifier Delete and Escape only refresh the title, and pass on.
    startRecording();
    EXPECT_TRUE(type(51, 0, "\x7f"));
    EXPECT_TRUE(type(53, 0, "\x1b"));
    EXPECT_TRUE(view->recording());
    // Escape with a modifier ends recording; nothing changes.
    EXPECT_FALSE(type(53, kShift, "\x1b"));
    EXPECT_FALSE(view->recording());
    // The shortcut set before is still there after the cancelled recording.
    EXPECT_TRUE(view->shortcut());
    // Command-Q ends recording and still reaches the application.
    startRecording();
    // The key is let through so that the application can still be quit from the keyboard while a
    // recording is active.
    EXPECT_TRUE(type(kKeyQ, kCommand, "q"));
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(reported.empty());

    // Command-Delete deletes the shortcut and tells the handler.
    startRecording();
    EXPECT_FALSE(type(51, kCommand, "\x7f"));
    EXPECT_FALSE(view->recording());
    EXPECT_FALSE(view->shortcut());
    ASSERT_EQ(reported.size(), 1u);
    // The report is present but null, which is how the handler tells a deletion from a new
    // shortcut. The hot key is unregistered along with it.
    EXPECT_FALSE(reported[0]);
    EXPECT_FALSE(manager().isRegisterd(current));
    EXPECT_EQ(title(), "Set shortcut keys");

    // The delete button does the same for a shortcut set again.
    view->setShortcut(shortcut(kKeyK, kCommand).copy());
    startRecording();
    driver->click(*view->clearBtn());
    EXPECT_FALSE(view->shortcut());
    EXPECT_FALSE(view->recording());
    // There are two reports for two deletions: setting the shortcut from code in between did not
    // call the handler.
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(Recorder, RecordingPausesItsHotKeyAndResumesOnlyWhatItPaused)
{
    int runs = 0;
    auto mine = shortcut(kKeyJ, kControl | kOption);
    ASSERT_TRUE(manager().registerShortcut(mine, [&] { ++runs; }));
    view->setShortcut(mine.copy());
    auto someoneElses = shortcut(kKeyQ, kControl | kOption);
    // This pause belongs to another client and covers a shortcut that the view does not show. It
    // must still be in place after the recording.
    manager().pauseMonitor(someoneElses);

    startRecording();
    press(kKeyJ, kCGEventFlagMaskControl | kCGEventFlagMaskAlternate);
    // The hot key is paused while recording, so pressing the current shortcut again can be
    // recorded without running its action.
    EXPECT_EQ(runs, 0);
    driver->click(*view->recoverBtn());
    press(kKeyJ, kCGEventFlagMaskControl | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(manager().ignoreHotKeys().size(), 1u);
    // Only the other client's pause is left; the recorder has taken back its own.
    EXPECT_TRUE(*manager().ignoreHotKeys()[0] == someoneElses);

    // Paused by another client before recording began: it stays paused afterwards.
    manager().pauseMonitor(mine);
    startRecording();
    driver->click(*view->recoverBtn());
    // Both pauses are present, because the recorder did not set this one and so does not lift it.
    // The action therefore stays silent after recording has ended.
    EXPECT_EQ(manager().ignoreHotKeys().size(), 2u);
    press(kKeyJ, kCGEventFlagMaskControl | kCGEventFlagMaskAlternate);
    EXPECT_EQ(runs, 1);
}

TEST_F(Recorder, OptionOnlyWithoutPermissionInsideTheWindowEndsWithTheAlert)
{
    setSystemVersion("15.2");
    presenter->answerAlertWithButton("Cancel");
    startRecording();
    EXPECT_FALSE(type(kKeyK, kOption));
    // A missing permission ends the recording, unlike the other refusals, which beep and keep
    // waiting for another combination.
    EXPECT_FALSE(view->recording());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->alerts()[0].buttons, (std::vector<std::string> { "To Authorize", "Cancel" }));
    EXPECT_TRUE(reported.empty());

    // Option-Space needs no permission.
    startRecording();
    EXPECT_FALSE(type(kSpace, kOption, " "));
    // This is the first report of the test, as the attempt that ended with the alert left none.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(title(), "⌥Space");
}

TEST_F(Recorder, IconsFollowTheStyleAndTheAppearanceAndTheConfigurationSetsTheLook)
{
    EXPECT_FALSE(isWhite(*view->recoverBtn()));
    EXPECT_FALSE(isWhite(*view->clearBtn()));
    NSAppearance::setSystemAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    // Setting the system appearance is followed by telling the application about it, and the view
    // picks its icons anew in updateLayer. White icons belong to the dark look.
    NSApp()->systemAppearanceDidChange();
    view->updateLayer();
    EXPECT_TRUE(isWhite(*view->recoverBtn()));
    EXPECT_TRUE(isWhite(*view->clearBtn()));

    // A recorder's own configuration wins over the manager's.
    auto config = std::make_shared<QZShortcutConfig>();
    config->style = QZShortcutStyle::light;
    config->titleForEmpty = "Press to set";
    config->titleFont = NSFont::boldSystemFontOfSize(15);
    view->setConfig(config);
    // The system is still dark at this point, so the dark icons come from the light style of the
    // view's own configuration, which outranks the appearance.
    EXPECT_FALSE(isWhite(*view->clearBtn()));
    EXPECT_EQ(title(), "Press to set");
    EXPECT_EQ(view->shortcutBtn()->attributedTitle()->attributes.font, config->titleFont);
    // Changing the shared configuration has no effect as long as the view has its own. Setting
    // that to null below makes the view fall back to the shared one, whose dark style turns the
    // icons white.
    manager().config()->style = QZShortcutStyle::dark;
    view->updateLayer();
    EXPECT_FALSE(isWhite(*view->clearBtn()));
    view->setConfig(nullptr);
    EXPECT_TRUE(isWhite(*view->clearBtn()));

    EXPECT_EQ(fromRaw<QZShortcutStyle>(2), QZShortcutStyle::dark);
    // A raw number without a matching style gives no value instead of an invalid one.
    EXPECT_EQ(fromRaw<QZShortcutStyle>(3), std::nullopt);
}

TEST_F(Recorder, LayoutPutsTheSmallButtonsAtTheRightEnd)
{
    view->setFrameSize({ 180, 40 });
    // The frames are checked after an explicit layout pass, which places the buttons for the new
    // size.
    view->layout();
    // The delete button ends at 165 + 12 = 177, three points before the right edge of 180, and the
    // end-editing button touches it on the left at 153 + 12 = 165. Both are centred upright: (40 -
    // 15) / 2 = 12.5.
    EXPECT_EQ(view->recoverBtn()->frame(), (NSRect { { 153, 12.5 }, { 12, 15 } }));
    EXPECT_EQ(view->clearBtn()->frame(), (NSRect { { 165, 12.5 }, { 12, 15 } }));
    auto button = view->shortcutBtn()->frame();
    // The main button sticks out of the view by six points on each side, so its width is 180 + 2 *
    // 6 = 192. Its height is its own, and it is centred in the view.
    EXPECT_EQ(button.origin.x, -6);
    EXPECT_EQ(button.size.width, 192);
    EXPECT_EQ(button.origin.y, (40 - button.size.height) / 2);
}

} // namespace
