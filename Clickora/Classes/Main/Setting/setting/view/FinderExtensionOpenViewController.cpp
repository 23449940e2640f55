/*
 * Shows a prompt that makes the user wait before either button works, then hands over a shell
 * command by way of the pasteboard. viewDidLoad() adds the views and starts a one-second timer;
 * each tick() lowers m_second and rewrites the button title, and the one that reaches zero stops
 * the timer and enables both buttons. Both buttons finish in endSheet(). The accessors create
 * their view on first use, so layout, ticks and loading can call them in any order, but the button
 * accessors need the controller to be owned by a shared_ptr already.
 */
#include "FinderExtensionOpenViewController.h"

#include "AppInfo.h"
#include "Async.h"
#include "ColorMacro.h"
#include "CommandMacro.h"
#include "FontMacro.h"
#include "NSButton+Extensions.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSPasteboard.h"
#include "NSResponder+Theme.h"
#include "NSRunLoop.h"
#include "NSTextField.h"
#include "NSTimer.h"
#include "NSView+Extensions.h"
#include "NSView+Frame.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "QZFlipView.h"
#include "StringLocal.h"
#include "ThemeMacro.h"

#include "TextFormat.h"

using namespace ViewFrame;

namespace {

constexpr CGFloat kPictureHeight = 240;
constexpr NSSize kButtonSize { 140, 34 };
constexpr const char* kOpenTerminalCommand = "open -b com.apple.Terminal";

// The number replaces "%d" in the translated text, so a translation may put it anywhere; 6 gives
// "Open Terminal (6s)" with the English text.
std::string countdownTitle(std::int32_t second)
{
    return replacingOccurrences(String::local("Open Terminal (%ds)"), "%d", std::to_string(second));
}

} // namespace

FinderExtensionOpenViewController::~FinderExtensionOpenViewController()
{
    // Stops a countdown that is still running when the prompt goes away early. After a full
    // countdown tick() has already invalidated the timer, and doing it again changes nothing.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

std::string FinderExtensionOpenViewController::enableCommand()
{
    // The ";" runs killall whether or not pluginkit succeeded, so the Finder restarts either way.
    return "pluginkit -e \"use\" -i " + kBundle_Id() + ".Extension;killall Finder";
}

void FinderExtensionOpenViewController::loadView()
{
    setView(makeObject<QZFlipView>(NSRect { {}, { kWidth, kHeight } }));
}

void FinderExtensionOpenViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(visualEffectView());
    root->addSubview(guideView());
    root->addSubview(titleLabel());
    root->addSubview(commandLabel());
    root->addSubview(closeBtn());
    root->addSubview(terminalBtn());

    // The block holds the controller weakly, so it does not keep the controller alive itself, and
    // a tick that finds it gone does nothing.
    std::weak_ptr<FinderExtensionOpenViewController> weakSelf
        = std::static_pointer_cast<FinderExtensionOpenViewController>(shared_from_this());
    m_timer = Async::timer(1.0, shared_from_this(), Value(), true, [weakSelf](const std::shared_ptr<NSTimer>&) {
        if (auto self = weakSelf.lock())
            self->tick();
    });
    // The timer is added for the default mode only, so the countdown stands still while the main
    // run loop is in another mode.
    NSRunLoop::mainRunLoop()->addTimer(m_timer, NSDefaultRunLoopMode);
}

const std::shared_ptr<NSVisualEffectView>& FinderExtensionOpenViewController::visualEffectView()
{
    if (!m_visualEffectView) {
        m_visualEffectView = makeObject<NSVisualEffectView>();
        m_visualEffectView->setMaterial(NSVisualEffectMaterial::underWindowBackground);
        m_visualEffectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
    }
    return m_visualEffectView;
}

const std::shared_ptr<NSImageView>& FinderExtensionOpenViewController::guideView()
{
    if (!m_guideView) {
        m_guideView = makeObject<NSImageView>();
        m_guideView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
        m_guideView->setImage(NSImage::imageNamed("terminal_guide"));
    }
    return m_guideView;
}

const std::shared_ptr<NSTextField>& FinderExtensionOpenViewController::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = NSTextField::wrappingLabelWithString(
            String::local("Your current system requires enabling the Finder extension via a terminal command:\nPlease "
                          "click the 'Open Terminal' button, press Command+V to paste the command, then press Enter to "
                          "enable it."));
        m_titleLabel->setFont(Font(13));
    }
    return m_titleLabel;
}

const std::shared_ptr<NSTextField>& FinderExtensionOpenViewController::commandLabel()
{
    if (!m_commandLabel) {
        m_commandLabel = NSTextField::wrappingLabelWithString(
            enableCommand() + "\n" + String::local("The command turns the extension on and then restarts Finder."));
        m_commandLabel->setFont(NSFont::monospacedSystemFontOfSize(11));
        m_commandLabel->setSelectable(true);
    }
    return m_commandLabel;
}

const std::shared_ptr<NSButton>& FinderExtensionOpenViewController::closeBtn()
{
    if (!m_closeBtn) {
        std::weak_ptr<FinderExtensionOpenViewController> weakSelf
            = std::static_pointer_cast<FinderExtensionOpenViewController>(shared_from_this());
        // The controller owns the button and the button keeps this handler, so a strong capture
        // would make a cycle that is never released.
        m_closeBtn = NSButtonWithTitle(String::local("Close"), [weakSelf](NSControl&) {
            if (auto self = weakSelf.lock())
                self->endSheet();
        });
        m_closeBtn->setBordered(false);
        m_closeBtn->setEnabled(false);
        setCornerRadius(*m_closeBtn, 5);
        auto applyTheme = [](NSResponder& responder, bool isDark) {
            setBackgroundColor(
                static_cast<NSView&>(responder), isDark ? NSColor::grayColor() : NSColor::lightGrayColor());
        };
        // The colour is set once for the present theme and again from the handler when the theme
        // changes. The button comes in as an argument, so the function captures nothing.
        applyTheme(*m_closeBtn, kAppIsDarkTheme());
        setAppThemeChangedHandler(*m_closeBtn, applyTheme);
    }
    return m_closeBtn;
}

const std::shared_ptr<NSButton>& FinderExtensionOpenViewController::terminalBtn()
{
    if (!m_terminalBtn) {
        std::weak_ptr<FinderExtensionOpenViewController> weakSelf
            = std::static_pointer_cast<FinderExtensionOpenViewController>(shared_from_this());
        // The title starts from the current m_second, so a button made before the first tick shows
        // the full six seconds.
        m_terminalBtn
            = NSButtonWithTitle(countdownTitle(m_second), nullptr, NSColor::whiteColor(), [weakSelf](NSControl&) {
                  if (auto self = weakSelf.lock())
                      self->openTerminal();
              });
        m_terminalBtn->setEnabled(false);
        setCornerRadius(*m_terminalBtn, 5);
        setBackgroundColor(*m_terminalBtn, NSColor::controlAccentColor());
    }
    return m_terminalBtn;
}

void FinderExtensionOpenViewController::tick()
{
    // Starting from 6, the first five ticks show 5, 4, 3, 2 and 1. The sixth reaches 0, passes the
    // test below and has its "(0s)" title replaced at once by the plain one.
    --m_second;
    terminalBtn()->setTitle(countdownTitle(m_second));
    if (m_second >= 1)
        return;
    if (m_timer)
        m_timer->invalidate();
    closeBtn()->setEnabled(true);
    terminalBtn()->setEnabled(true);
    terminalBtn()->setAttributedTitle(
        { String::local("Open Terminal"), NSStringAttributes { .foregroundColor = NSColor::whiteColor() } });
}

void FinderExtensionOpenViewController::openTerminal()
{
    ExecuteCMD(kOpenTerminalCommand);
    auto pasteboard = NSPasteboard::generalPasteboard();
    // The pasteboard must be cleared before a write for this text to become its content. The
    // command is only copied here; it runs when the user pastes it into Terminal and presses
    // Enter.
    pasteboard->clearContents();
    pasteboard->setString(enableCommand(), NSPasteboardTypeString);
    endSheet();
}

void FinderExtensionOpenViewController::endSheet()
{
    // Without a window, or when the window is not attached as a sheet, there is no parent to end
    // it on and the call does nothing.
    auto window = view()->window();
    if (auto parent = window ? window->sheetParent() : nullptr)
        parent->endSheet(window);
}

void FinderExtensionOpenViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    visualEffectView()->setFrame(bounds);
    guideView()->setFrame({ {}, { bounds.size.width, kPictureHeight } });
    CGFloat textWidth = bounds.size.width - 60;
    // The height of a wrapping label depends on where its lines break, so the width is limited
    // before fitting. The title is placed before the command, whose position starts from the
    // title's lower edge.
    titleLabel()->setPreferredMaxLayoutWidth(textWidth);
    fitSize(*titleLabel(), textWidth);
    setCenterX(*titleLabel(), bounds.size.width / 2);
    setY(*titleLabel(), kPictureHeight + 20);
    commandLabel()->setPreferredMaxLayoutWidth(textWidth);
    fitSize(*commandLabel(), textWidth);
    setX(*commandLabel(), 30);
    setY(*commandLabel(), maxY(*titleLabel()) + 12);
    // The buttons stand 40 points either side of the middle: at 500 by 500 "Close" begins at x =
    // 250 - 40 - 140 = 70 and y = 500 - 20 - 34 = 446. It ends at 210, so the terminal button
    // begins at 290 and leaves the same 70 points on the right.
    closeBtn()->setFrame(
        { { bounds.size.width / 2 - 40 - kButtonSize.width, bounds.size.height - 20 - kButtonSize.height },
            kButtonSize });
    terminalBtn()->setFrame({ { maxX(*closeBtn()) + 80, y(*closeBtn()) }, kButtonSize });
}
