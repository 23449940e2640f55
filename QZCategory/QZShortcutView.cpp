/*
 * Records a key combination through event monitors that are installed when recording starts and
 * removed when it ends. setRecording is the hub: it switches title, image buttons, first responder
 * and monitors together, and button clicks, clicks outside and finished key events lead to it.
 * handleKeyEvent turns a key event into a candidate; one that passes the checks replaces
 * m_shortcut and goes to the changed handler. The old shortcut is paused meanwhile, so that
 * pressing it does not run its action. Views must come from create, because the buttons take the
 * view as target through shared_from_this.
 */
#include "QZShortcutView.h"

#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSProcessInfo.h"
#include "NSSound.h"
#include "NSWindow.h"
#include "QZBundleImage.h"
#include "QZHud.h"
#include "QZShortcutConfig.h"
#include "QZShortcutManager.h"
#include "Selector.h"

#include "Accessibility.h"

namespace {

// Flag changes are watched as well as key presses, so the title can follow the modifiers before a
// key completes the combination.
constexpr NSEventMask kKeyEventsMask = NSEventMaskKeyDown | NSEventMaskFlagsChanged;
// Virtual key codes stand for key positions, not for the characters of the current layout.
constexpr std::uint16_t kKeyCodeQ = 12;
constexpr std::uint16_t kKeyCodeW = 13;
constexpr std::uint16_t kKeyCodeDelete = 51;
constexpr std::uint16_t kKeyCodeEscape = 53;
constexpr std::uint16_t kKeyCodeSpace = 49;
constexpr std::uint16_t kKeyCodeForwardDelete = 117;

std::shared_ptr<NSImage> shortcutBundleImage(const std::string& name)
{
    return componentBundleImage("QZShortcutManager", name);
}

std::shared_ptr<NSButton> imageButton(
    const std::string& imageName, const std::shared_ptr<NSObject>& target, const std::string& action)
{
    // Starts hidden because the view starts out not recording; setRecording shows and hides it.
    // The image given here is provisional, as updateBtnsImage picks the white or black one.
    auto button = NSButton::buttonWithImage(shortcutBundleImage(imageName), target, action);
    button->setBordered(false);
    button->setHidden(true);
    return button;
}

} // namespace

QZShortcutView::QZShortcutView(NSRect frame)
    : NSView(frame)
{
}

// The monitors hold the view only weakly, so it can go away in the middle of recording; this takes
// them down and resumes the paused shortcut.
QZShortcutView::~QZShortcutView() { removeMonitors(); }

std::shared_ptr<QZShortcutView> QZShortcutView::create(NSRect frame)
{
    // Two steps, because shared_from_this, which the buttons need for their target, does not work
    // inside the constructor.
    auto view = makeObject<QZShortcutView>(frame);
    view->initialize();
    return view;
}

void QZShortcutView::initialize()
{
    addSubview(shortcutBtn());
    addSubview(recoverBtn());
    addSubview(clearBtn());
    updateLayer();
}

const SelectorTable* QZShortcutView::selectorTable() const
{
    // One table serves every instance and extends the superclass's. The names must match the
    // action strings given to the buttons below.
    static const SelectorTable table(NSView::selectorTable(),
        { SelectorTable::action("beginEdit:", &QZShortcutView::beginEdit),
            SelectorTable::action("recoverShortcut", &QZShortcutView::recoverShortcut),
            SelectorTable::action("clearShortcut", &QZShortcutView::clearShortcut) });
    return &table;
}

const std::shared_ptr<NSButton>& QZShortcutView::shortcutBtn()
{
    if (!m_shortcutBtn) {
        m_shortcutBtn = NSButton::buttonWithTitle("", shared_from_this(), "beginEdit:");
        m_shortcutBtn->setState(NSControlStateValueOff);
    }
    return m_shortcutBtn;
}

const std::shared_ptr<NSButton>& QZShortcutView::recoverBtn()
{
    if (!m_recoverBtn) {
        m_recoverBtn = imageButton("shortcut_recover_white_icon@2x.png", shared_from_this(), "recoverShortcut");
        m_recoverBtn->setToolTip(QZShortcutManager::localized("End editing"));
    }
    return m_recoverBtn;
}

const std::shared_ptr<NSButton>& QZShortcutView::clearBtn()
{
    if (!m_clearBtn) {
        m_clearBtn = imageButton("shortcut_close_white_icon@2x.png", shared_from_this(), "clearShortcut");
        m_clearBtn->setToolTip(QZShortcutManager::localized("Delete shortcut"));
    }
    return m_clearBtn;
}

// MARK: Properties

void QZShortcutView::setShortcut(QZShortcutRef shortcut)
{
    m_shortcut = std::move(shortcut);
    setNeedsDisplay(true);
    updateLayer();
}

void QZShortcutView::setConfig(std::shared_ptr<QZShortcutConfig> config)
{
    m_config = std::move(config);
    setNeedsDisplay(true);
    updateLayer();
}

const QZShortcutConfig& QZShortcutView::effectiveConfig() const
{
    // The reference is borrowed from this view's configuration or the shared manager's, so use it
    // at once and don't keep it across a change of either.
    return m_config ? *m_config : *QZShortcutManager::shared()->config();
}

void QZShortcutView::setRecording(bool recording)
{
    // The flag comes first because updateBtnTitle reads it to choose both the text and its colour.
    m_recording = recording;
    updateBtnTitle();
    auto window = this->window();
    shortcutBtn()->setState(recording ? NSControlStateValueOn : NSControlStateValueOff);
    clearBtn()->setHidden(!recording);
    recoverBtn()->setHidden(!recording);
    if (recording) {
        if (window)
            window->makeFirstResponder(shortcutBtn());
        addMonitors();
    } else {
        // A null responder makes the window itself first responder, which takes the focus off the
        // button.
        if (window)
            window->makeFirstResponder(nullptr);
        removeMonitors();
    }
}

// MARK: Actions

void QZShortcutView::beginEdit(const NSObjectRef&) { setRecording(!m_recording); }

void QZShortcutView::recoverShortcut() { setRecording(false); }

void QZShortcutView::clearShortcut()
{
    // With no shortcut set, this only ends recording and the handler is not called.
    if (auto old = m_shortcut) {
        QZShortcutManager::shared()->unregister(*old);
        setShortcut(nullptr);
        reportChange(nullptr);
    }
    setRecording(false);
}

void QZShortcutView::reportChange(const QZShortcutRef& shortcut)
{
    // Calls a copy, so a handler that replaces itself through setChangedHandler is not destroyed
    // while it runs.
    if (auto handler = m_changedHandler)
        handler(*this, shortcut);
}

// MARK: Monitors

void QZShortcutView::addMonitors()
{
    std::weak_ptr<QZShortcutView> weak = std::static_pointer_cast<QZShortcutView>(shared_from_this());
    // What a local monitor returns is what the application goes on to dispatch: the event passes
    // it on, null swallows it.
    m_monitorArr.push_back(
        NSEvent::addLocalMonitorForEventsMatchingMask(kKeyEventsMask, [weak](const std::shared_ptr<NSEvent>& event) {
            auto view = weak.lock();
            return view ? view->handleKeyEvent(event) : event;
        }));
    m_monitorArr.push_back(NSEvent::addLocalMonitorForEventsMatchingMask(
        NSEventMaskLeftMouseDown, [weak](const std::shared_ptr<NSEvent>& event) {
            if (auto view = weak.lock())
                view->handleLocalMouseDown(*event);
            return event;
        }));
    // A global monitor sees clicks that go to other applications, which the local one above does
    // not get.
    m_monitorArr.push_back(NSEvent::addGlobalMonitorForEventsMatchingMask(
        NSEventMaskLeftMouseDown, [weak](const std::shared_ptr<NSEvent>&) {
            if (auto view = weak.lock())
                view->setRecording(false);
        }));
    // Only a shortcut that nobody paused before is this recorder's to resume later.
    auto manager = QZShortcutManager::shared();
    if (m_shortcut && !m_pausedShortcut) {
        // The list must be searched before pauseMonitor puts the shortcut on it; afterwards the
        // search would find this recorder's own pause.
        bool pausedByOthers = false;
        for (auto& paused : manager->ignoreHotKeys())
            pausedByOthers |= *paused == *m_shortcut;
        manager->pauseMonitor(*m_shortcut);
        if (!pausedByOthers)
            m_pausedShortcut = m_shortcut->copy();
    }
}

void QZShortcutView::removeMonitors()
{
    // Both the monitors and the paused shortcut are cleared here, so a second call, such as the
    // destructor's after recording has ended, does nothing.
    for (auto& monitor : m_monitorArr) {
        if (monitor)
            NSEvent::removeMonitor(monitor);
    }
    m_monitorArr.clear();
    // Resume only what this recorder paused; another client's pauses stay.
    if (auto paused = std::move(m_pausedShortcut)) {
        m_pausedShortcut = nullptr;
        QZShortcutManager::shared()->continueMonitor(*paused);
    }
}

void QZShortcutView::handleLocalMouseDown(const NSEvent& event)
{
    // Bounds are converted to window coordinates to match the event's location. Clicks inside are
    // left to the buttons: if recording ended here on a click on the shortcut button, its
    // beginEdit would then toggle recording on again.
    auto inWindow = convertRectToView(bounds(), nullptr);
    if (!CGRectContainsPoint(inWindow, event.locationInWindow()))
        setRecording(false);
}

std::shared_ptr<NSEvent> QZShortcutView::handleKeyEvent(const std::shared_ptr<NSEvent>& event)
{
    if (!m_recording)
        return event;
    auto candidate = makeObject<QZShortcut>(event->keyCode(), event->modifierFlags());
    // Without modifiers there is nothing to record. This also runs when the last modifier is
    // released, and puts the normal title back in place of the modifier symbols.
    if (!candidate->modifierFlags()) {
        updateBtnTitle();
        return event;
    }
    auto keyCode = candidate->keyCode();
    // Reached only with a modifier held, since bare keys have left above: Command-Delete clears
    // the shortcut, while plain Delete passes through.
    if (keyCode == kKeyCodeForwardDelete || keyCode == kKeyCodeDelete) {
        if (auto old = m_shortcut) {
            QZShortcutManager::shared()->unregister(*old);
            setShortcut(nullptr);
            reportChange(nullptr);
        }
        setRecording(false);
        return nullptr;
    }
    if (keyCode == kKeyCodeEscape) {
        setRecording(false);
        return nullptr;
    }
    // Command must be the only modifier. Recording ends and the event is passed on, so Command-Q
    // and Command-W keep their usual effect; Command-Shift-W goes on to the checks below.
    if (candidate->modifierFlags() == NSEventModifierFlagCommand && (keyCode == kKeyCodeQ || keyCode == kKeyCodeW)) {
        setRecording(false);
        return event;
    }
    // No key text yet, as when only modifiers are down: the title shows those, and nullopt leaves
    // the tooltip alone.
    if (candidate->keyCodeString().empty()) {
        setShortcutButton(candidate->modifierFlagsString(), std::nullopt);
        return event;
    }
    auto manager = QZShortcutManager::shared();
    // Shift-A, for example, stops here, as Shift alone is not enough for an ordinary key.
    // Recording goes on after this error and the next, so the user can try another combination.
    if (!manager->valid(*candidate)) {
        NSSound::beep();
        QZHud::showError(QZShortcutManager::localized("Control keys are unavailable"), window(), 1.0);
        return event;
    }
    if (manager->alreadyTakenBySystem(*candidate)) {
        NSSound::beep();
        QZHud::showError(QZShortcutManager::localized("Shortcut has been registered by system"), window(), 1.0);
        return nullptr;
    }
    // The alert comes only inside the affected systems, for Option or Option-Shift without Space,
    // and while accessibility is not granted. Recording ends first, so the monitors don't take
    // keys meant for the alert.
    if (manager->optionModifierInvalidInCurrentSystem() && QZShortcutManager::isOptionOnly(*candidate)
        && keyCode != kKeyCodeSpace && !AXIsProcessTrusted()) {
        setRecording(false);
        NSApp()->activate(true);
        QZShortcutManager::showAccessibilityAlert();
        return nullptr;
    }
    // The old registration is dropped before the handler hears of the new shortcut. Entering the
    // same combination again just ends recording: it stays registered and no change is reported. A
    // new one is set after recording has ended, so its title gets the normal colour.
    auto old = m_shortcut;
    if (old && !(*old == *candidate))
        manager->unregister(*old);
    setRecording(false);
    if (old && *old == *candidate)
        return nullptr;
    setShortcut(candidate);
    reportChange(candidate);
    return nullptr;
}

// MARK: Look

void QZShortcutView::updateLayer()
{
    updateBtnsImage();
    updateBtnTitle();
}

void QZShortcutView::viewWillDraw()
{
    NSView::viewWillDraw();
    updateLayer();
}

void QZShortcutView::viewDidChangeEffectiveAppearance()
{
    NSView::viewDidChangeEffectiveAppearance();
    // Marking the view is enough, because viewWillDraw refreshes the icons before the drawing.
    setNeedsDisplay(true);
}

void QZShortcutView::updateBtnTitle()
{
    auto& config = effectiveConfig();
    std::string shortcutText = m_shortcut ? m_shortcut->modifierFlagsString() + m_shortcut->keyCodeString() : "";
    if (!m_recording) {
        setShortcutButton(
            m_shortcut ? shortcutText : config.titleForEmpty, QZShortcutManager::localized("Click to edit"));
        return;
    }
    // While recording, the tooltip repeats the title instead of inviting a click.
    auto title = m_shortcut ? shortcutText : config.titleForEmptyAndEditing;
    setShortcutButton(title, title);
}

void QZShortcutView::setShortcutButton(const std::string& title, const std::optional<std::string>& toolTip)
{
    NSStringAttributes attributes;
    attributes.foregroundColor = m_recording ? NSColor::placeholderTextColor() : NSColor::labelColor();
    if (auto& font = effectiveConfig().titleFont)
        attributes.font = font;
    shortcutBtn()->setAttributedTitle({ title, attributes });
    if (toolTip)
        shortcutBtn()->setToolTip(*toolTip);
}

void QZShortcutView::updateBtnsImage()
{
    bool white = false;
    switch (effectiveConfig().style) {
    case QZShortcutStyle::dark:
        white = true;
        break;
    case QZShortcutStyle::light:
        white = false;
        break;
    case QZShortcutStyle::followSystem: {
        auto appearance = NSApp()->effectiveAppearance();
        auto match = appearance
            ? appearance->bestMatchFromAppearancesWithNames({ NSAppearanceNameDarkAqua, NSAppearanceNameAqua })
            : std::nullopt;
        // Follows the application's appearance, not the view's own. With no appearance or no match
        // the comparison is false, which gives the black icons.
        white = match == NSAppearanceNameDarkAqua;
        break;
    }
    }
    recoverBtn()->setImage(
        shortcutBundleImage(white ? "shortcut_recover_white_icon@2x.png" : "shortcut_recover_black_icon@2x.png"));
    clearBtn()->setImage(
        shortcutBundleImage(white ? "shortcut_close_white_icon@2x.png" : "shortcut_close_black_icon@2x.png"));
}

void QZShortcutView::layout()
{
    NSView::layout();
    auto size = bounds().size;
    // In a view 200 wide and 30 high, this icon spans x 173 to 185 and the next 185 to 197, which
    // leaves 3 points at the right edge; both have y = 7.5.
    recoverBtn()->setFrame({ { size.width - 27, (size.height - 15) / 2 }, { 12, 15 } });
    clearBtn()->setFrame({ { size.width - 15, (size.height - 15) / 2 }, { 12, 15 } });
    // sizeToFit serves only to learn the button's natural height; the width is replaced below.
    shortcutBtn()->sizeToFit();
    CGFloat h = shortcutBtn()->frame().size.height;
    // From system 26 the button fills the width exactly. Before that it reaches 6 points past both
    // edges: for a width of 200, from -6 to 206.
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 }))
        shortcutBtn()->setFrame({ { 0, (size.height - h) / 2 }, { size.width, h } });
    else
        shortcutBtn()->setFrame({ { -6, (size.height - h) / 2 }, { size.width + 12, h } });
}
