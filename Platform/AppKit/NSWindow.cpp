/*
 * Keeps a window's frame, view tree, key and main status, sheets and child windows, and routes
 * events to its views. The view tree is built on first need by ensureFrameView, which also
 * registers the window with the application, so the window must already be owned by a shared_ptr
 * by then. Geometry changes funnel through setFrame, which lays out the frame view, moves child
 * windows and posts notifications to the delegate first and the notification centre second. Key
 * and main status are held by the application and only queried here. Callbacks can close the
 * window or change its lists, so the code works on copies and holds strong references across them.
 */
#include "NSWindow.h"

#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSColor.h"
#include "NSGestureRecognizer.h"
#include "NSNotificationCenter.h"
#include "NSScreen.h"
#include "NSThemeFrame.h"
#include "NSTitlebarButton.h"
#include "NSTrackingArea.h"
#include "NSViewController.h"
#include "NSWindowController.h"

#include <algorithm>
#include <atomic>

namespace {

// The pre-increment makes the first window number 1, so 0 is not handed out, and the atomic keeps
// numbers distinct even if windows are created on several threads.
std::int64_t nextWindowNumber()
{
    static std::atomic<std::int64_t> number { 0 };
    return ++number;
}

// Tells whether the title bar takes room away from the content. With a full-size content view it
// does not, although ensureFrameView still creates the buttons, which then lie over the content.
bool hasTitlebar(NSWindowStyleMask style)
{
    return (style & NSWindowStyleMaskTitled) && !(style & NSWindowStyleMaskFullSizeContentView);
}

// With the 7-point gap used in layoutFrameView this fills the 28-point title bar: 7 + 14 + 7.
// Change the two together to keep the buttons centred.
constexpr CGFloat kButtonSize = 14;

} // namespace

// The rectangle passed in is the content area; the stored frame includes the title bar. No views
// are made here because shared_from_this() cannot be used inside a constructor.
NSWindow::NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, bool)
    : m_styleMask(style)
    , m_backing(backing)
    , m_windowNumber(nextWindowNumber())
    , m_frame(frameRectForContentRect(contentRect, style))
{
}

NSWindow::~NSWindow() = default;

// The origin is the bottom left corner, so adding height puts the title bar above the content and
// leaves the origin alone: titled content of 400 x 300 gives a frame of 400 x 328.
NSRect NSWindow::frameRectForContentRect(const NSRect& rect, NSWindowStyleMask style)
{
    NSRect frame = rect;
    if (hasTitlebar(style))
        frame.size.height += kTitlebarHeight;
    return frame;
}

// The clamp keeps a very low frame from yielding a negative height: a titled frame 20 high gives
// content 0 high, not -8. Below 28 points the conversion back to a frame therefore does not
// restore the original height.
NSRect NSWindow::contentRectForFrameRect(const NSRect& rect, NSWindowStyleMask style)
{
    NSRect content = rect;
    if (hasTitlebar(style))
        content.size.height = std::max(content.size.height - kTitlebarHeight, CGFloat(0));
    return content;
}

NSRect NSWindow::frameRectForContentRect(const NSRect& rect) const
{
    return frameRectForContentRect(rect, m_styleMask);
}
NSRect NSWindow::contentRectForFrameRect(const NSRect& rect) const
{
    return contentRectForFrameRect(rect, m_styleMask);
}

// The outer frame stays as it is; when the new mask adds or removes title bar room, the content
// view absorbs the difference in the layout.
void NSWindow::setStyleMask(NSWindowStyleMask style)
{
    m_styleMask = style;
    if (m_frameView)
        layoutFrameView();
}

// Builds the view tree once. shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns
// the window, so this and the methods that call it cannot be used on a window on the stack.
void NSWindow::ensureFrameView()
{
    if (m_frameView)
        return;
    auto self = std::static_pointer_cast<NSWindow>(shared_from_this());
    NSApplication::sharedApplication()->addWindow(self);
    // Set before any subview is added, so a call that comes back into ensureFrameView from here on
    // returns at once instead of building a second tree.
    m_frameView = makeObject<NSThemeFrame>(NSRect { {}, m_frame.size });
    // layoutFrameView places each subview itself; automatic resizing would compete with it.
    m_frameView->setAutoresizesSubviews(false);
    if (!m_contentView)
        m_contentView = makeObject<NSView>();
    // Added before the buttons, so that they lie in front of it.
    m_frameView->addSubview(m_contentView);
    if (m_styleMask & NSWindowStyleMaskTitled) {
        for (auto kind : { NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton })
            m_frameView->addSubview(makeObject<NSTitlebarButton>(kind, NSRect {}));
    }
    m_frameView->moveToWindow(self);
    layoutFrameView();
}

// Positions everything from m_frame and the style mask. The caller must make sure that m_frameView
// exists.
void NSWindow::layoutFrameView()
{
    m_frameView->setFrame({ {}, m_frame.size });
    NSRect content = contentRectForFrameRect({ {}, m_frame.size });
    if (m_contentView)
        m_contentView->setFrame({ {}, content.size });
    int index = 0;
    for (auto& view : m_frameView->subviews()) {
        auto button = std::dynamic_pointer_cast<NSTitlebarButton>(view);
        if (!button)
            continue;
        // The index advances only for buttons, so the content view uses up no slot: the buttons
        // start at x = 8, 28 and 48. In a frame 328 high y is 328 - 7 - 14 = 307, leaving 7 points
        // above and below within the title bar.
        button->setFrame(
            { { 8 + 20.0 * index++, m_frame.size.height - 7 - kButtonSize }, { kButtonSize, kButtonSize } });
        // A button whose style bit is missing stays in place but is disabled, so the others keep
        // their positions.
        switch (button->kind()) {
        case NSWindowButton::closeButton:
            button->setEnabled(m_styleMask & NSWindowStyleMaskClosable);
            break;
        case NSWindowButton::miniaturizeButton:
            button->setEnabled(m_styleMask & NSWindowStyleMaskMiniaturizable);
            break;
        case NSWindowButton::zoomButton:
            button->setEnabled(m_styleMask & NSWindowStyleMaskResizable);
            break;
        }
    }
}

std::shared_ptr<NSView> NSWindow::frameView()
{
    ensureFrameView();
    return m_frameView;
}

std::shared_ptr<NSView> NSWindow::contentView()
{
    ensureFrameView();
    return m_contentView;
}

// Passing nullptr installs a fresh empty view, so m_contentView is not null once the tree is
// built.
void NSWindow::setContentView(const std::shared_ptr<NSView>& view)
{
    ensureFrameView();
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = view ? view : makeObject<NSView>();
    // Placed below its siblings, since a plain add would put the new view in front of the title
    // bar buttons.
    m_frameView->addSubview(m_contentView, NSWindowOrderingMode::below, nullptr);
    layoutFrameView();
}

// Passing nullptr only drops the controller; the current content view stays installed.
void NSWindow::setContentViewController(const std::shared_ptr<NSViewController>& controller)
{
    if (controller == m_contentViewController)
        return;
    m_contentViewController = controller;
    if (controller) {
        auto view = controller->view();
        // The window takes the controller's view size as its content size.
        if (view && view->frame().size.width > 0 && view->frame().size.height > 0)
            setContentSize(view->frame().size);
        // This must follow the resize: its layout overwrites the view's frame with the window's
        // content size, and the size the controller's view asked for would be lost.
        setContentView(view);
    }
}

void NSWindow::setWindowController(const std::shared_ptr<NSWindowController>& controller)
{
    m_windowController = controller;
}

std::shared_ptr<NSTitlebarButton> NSWindow::standardWindowButton(NSWindowButton kind)
{
    ensureFrameView();
    for (auto& view : m_frameView->subviews())
        if (auto button = std::dynamic_pointer_cast<NSTitlebarButton>(view); button && button->kind() == kind)
            return button;
    return nullptr;
}

void NSWindow::setBackgroundColor(std::shared_ptr<NSColor> color)
{
    m_backgroundColor = std::move(color);
    if (m_frameView)
        m_frameView->setNeedsDisplay(true);
}

// Standardizing turns negative sizes into positive ones with a shifted origin: x 200 with width
// -100 becomes x 100 with width 100. m_frame is updated and laid out before anything is posted, so
// observers read the new geometry.
void NSWindow::setFrame(const NSRect& rect, bool)
{
    NSRect frame = CGRectStandardize(rect);
    NSRect old = m_frame;
    m_frame = frame;
    if (m_frameView)
        layoutFrameView();
    if (old.origin != frame.origin) {
        // Children shift by the same distance: a move from (100, 100) to (150, 80) adds 50 to x
        // and takes 20 from y. Each child's own setFrame carries its children along.
        // childWindows() returns a copy, so a handler may add or remove children meanwhile.
        for (auto& child : childWindows()) {
            NSRect childFrame = child->frame();
            childFrame.origin.x += frame.origin.x - old.origin.x;
            childFrame.origin.y += frame.origin.y - old.origin.y;
            child->setFrame(childFrame);
        }
        post(NSWindowDidMoveNotification);
    }
    // Compares the local values rather than m_frame, because a handler of the move notification
    // may already have set another frame.
    if (old.size != frame.size)
        post(NSWindowDidResizeNotification);
}

void NSWindow::setFrameOrigin(NSPoint origin) { setFrame({ origin, m_frame.size }); }

// With a titled frame at y 100 and 328 high the top is at 428. A content height of 200 makes the
// frame 228 high, so y becomes 428 - 228 = 200 and the window shrinks from below.
void NSWindow::setContentSize(NSSize size)
{
    NSRect frame = frameRectForContentRect({ m_frame.origin, size });
    // Keep the top edge where it is, as the platform does.
    frame.origin.y = m_frame.origin.y + m_frame.size.height - frame.size.height;
    setFrame(frame);
}

// Horizontally the space is split evenly, vertically two thirds go below the window: in an area
// 900 high, a window 300 high leaves 600, of which 400 lie below and 200 above.
void NSWindow::center()
{
    auto screen = NSScreen::mainScreen();
    if (!screen)
        return;
    NSRect area = screen->visibleFrame();
    setFrameOrigin({ area.origin.x + (area.size.width - m_frame.size.width) / 2,
        area.origin.y + (area.size.height - m_frame.size.height) * 2 / 3 });
}

void NSWindow::setAppearance(std::shared_ptr<NSAppearance> appearance)
{
    m_appearance = std::move(appearance);
    if (m_frameView)
        m_frameView->noteEffectiveAppearanceMayHaveChanged();
}

std::shared_ptr<NSAppearance> NSWindow::effectiveAppearance() const
{
    return m_appearance ? m_appearance : NSApplication::sharedApplication()->effectiveAppearance();
}

// The views hear of the change twice, with false as the second argument before m_visible flips and
// true after it. The early return keeps a repeated call from sending the pair again.
void NSWindow::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    ensureFrameView();
    m_frameView->sendAppearanceTransition(visible, false);
    m_visible = visible;
    m_frameView->sendAppearanceTransition(visible, true);
}

// A window that is already visible still moves to the front; only the appearance transition is
// skipped then.
void NSWindow::orderFront(const NSObjectRef&)
{
    ensureFrameView();
    NSApplication::sharedApplication()->bringToFront(std::static_pointer_cast<NSWindow>(shared_from_this()));
    setVisible(true);
}

// Key and main status are given up while the window still counts as visible, and the application
// is told last, after m_visible is false. For a hidden window nothing happens at all.
void NSWindow::orderOut(const NSObjectRef&)
{
    if (!m_visible)
        return;
    auto app = NSApplication::sharedApplication();
    if (isKeyWindow())
        resignKeyWindow();
    if (isMainWindow())
        resignMainWindow();
    setVisible(false);
    app->windowDidOrderOut(*this);
}

// Showing comes first. The two status calls decline quietly when the window cannot take that
// status, so a borderless window that is not a sheet just comes to the front under the base class
// rules.
void NSWindow::makeKeyAndOrderFront(const NSObjectRef& sender)
{
    orderFront(sender);
    makeKeyWindow();
    makeMainWindow();
}

// Only key status is given up; m_visible and main status stay as they are. The flag flips between
// the two notifications, so observers of the first still see the old state.
void NSWindow::miniaturize(const NSObjectRef&)
{
    if (m_miniaturized)
        return;
    post(NSWindowWillMiniaturizeNotification);
    m_miniaturized = true;
    if (isKeyWindow())
        resignKeyWindow();
    post(NSWindowDidMiniaturizeNotification);
}

void NSWindow::deminiaturize(const NSObjectRef&)
{
    if (!m_miniaturized)
        return;
    m_miniaturized = false;
    post(NSWindowDidDeminiaturizeNotification);
}

// A toggle between the screen's visible frame and the frame saved on the way in. The flag changes
// before setFrame so that move and resize handlers see the new state. Zooming back needs no
// screen; zooming in without one does nothing.
void NSWindow::zoom(const NSObjectRef&)
{
    auto screen = NSScreen::mainScreen();
    if (m_zoomed) {
        m_zoomed = false;
        setFrame(m_frameBeforeZoom);
    } else if (screen) {
        m_frameBeforeZoom = m_frame;
        m_zoomed = true;
        setFrame(screen->visibleFrame());
    }
}

// The style bit itself is the full-screen state. It is written directly because the setFrame that
// follows lays out the views anyway, and before that call so that move and resize handlers see the
// new state. Without a screen the bit still toggles and the frame stays.
void NSWindow::toggleFullScreen(const NSObjectRef&)
{
    auto screen = NSScreen::mainScreen();
    if (m_styleMask & NSWindowStyleMaskFullScreen) {
        post(NSWindowWillExitFullScreenNotification);
        m_styleMask &= ~NSWindowStyleMaskFullScreen;
        setFrame(m_frameBeforeFullScreen);
        post(NSWindowDidExitFullScreenNotification);
    } else {
        post(NSWindowWillEnterFullScreenNotification);
        m_frameBeforeFullScreen = m_frame;
        m_styleMask |= NSWindowStyleMaskFullScreen;
        if (screen)
            setFrame(screen->frame());
        post(NSWindowDidEnterFullScreenNotification);
    }
}

// Without a delegate nobody is asked and the close goes ahead.
void NSWindow::performClose(const NSObjectRef&)
{
    if (!(m_styleMask & NSWindowStyleMaskClosable))
        return;
    if (auto delegate = this->delegate(); delegate && !delegate->windowShouldClose(*this))
        return;
    close();
}

// The style bit is checked only on this route; miniaturize() itself works on a window without it.
// performZoom and zoom() are related in the same way.
void NSWindow::performMiniaturize(const NSObjectRef& sender)
{
    if (m_styleMask & NSWindowStyleMaskMiniaturizable)
        miniaturize(sender);
}

void NSWindow::performZoom(const NSObjectRef& sender)
{
    if (m_styleMask & NSWindowStyleMaskResizable)
        zoom(sender);
}

void NSWindow::close()
{
    // Completions, observers and the delegate may drop the last outside reference; this one keeps
    // the window alive until the method returns.
    auto keep = shared_from_this();
    // The queue is emptied before endSheet runs, which would otherwise attach the next waiting
    // sheet to a closing window. The clear() is needed because a moved-from vector has unspecified
    // contents.
    auto waiting = std::move(m_waitingSheets);
    m_waitingSheets.clear();
    if (m_attachedSheet)
        endSheet(m_attachedSheet, NSModalResponseAbort);
    for (auto& each : waiting)
        if (each.completion)
            each.completion(NSModalResponseAbort);
    // Posted while the window is still ordered in and linked to its parent and children, so
    // handlers can still inspect them.
    post(NSWindowWillCloseNotification);
    orderOut();
    // Each child's close takes it out of m_childWindows through its parent link, which is harmless
    // here because the loop runs over a copy.
    for (auto& child : childWindows())
        child->close();
    if (auto parent = parentWindow())
        parent->removeChildWindow(std::static_pointer_cast<NSWindow>(shared_from_this()));
}

// A sheet may take key status even without a title bar, so that it can receive typing.
bool NSWindow::canBecomeKeyWindow() const { return (m_styleMask & NSWindowStyleMaskTitled) || isSheet(); }

// A sheet is refused main status, so its parent can stay main while the sheet is key.
bool NSWindow::canBecomeMainWindow() const { return (m_styleMask & NSWindowStyleMaskTitled) && !isSheet(); }

// The application holds a single key window pointer, so at most one window answers true and no
// flag here can go stale.
bool NSWindow::isKeyWindow() const { return NSApplication::sharedApplication()->keyWindow().get() == this; }

bool NSWindow::isMainWindow() const { return NSApplication::sharedApplication()->mainWindow().get() == this; }

// The order matters to observers: the old window resigns first and clears the application's
// pointer, then the pointer is set, and only then is the new status announced, so a handler
// already finds this window as key. makeMainWindow follows the same steps.
void NSWindow::makeKeyWindow()
{
    if (!canBecomeKeyWindow() || isKeyWindow())
        return;
    auto app = NSApplication::sharedApplication();
    if (auto previous = app->keyWindow())
        previous->resignKeyWindow();
    app->setKeyWindow(std::static_pointer_cast<NSWindow>(shared_from_this()));
    becomeKeyWindow();
}

void NSWindow::makeMainWindow()
{
    if (!canBecomeMainWindow() || isMainWindow())
        return;
    auto app = NSApplication::sharedApplication();
    if (auto previous = app->mainWindow())
        previous->resignMainWindow();
    app->setMainWindow(std::static_pointer_cast<NSWindow>(shared_from_this()));
    becomeMainWindow();
}

void NSWindow::becomeKeyWindow() { post(NSWindowDidBecomeKeyNotification); }

void NSWindow::resignKeyWindow()
{
    auto app = NSApplication::sharedApplication();
    // Clears the pointer only while it still names this window, so a late call cannot take key
    // status from another one. The notification is posted either way.
    if (app->keyWindow().get() == this)
        app->setKeyWindow(nullptr);
    post(NSWindowDidResignKeyNotification);
}

void NSWindow::becomeMainWindow() { post(NSWindowDidBecomeMainNotification); }

void NSWindow::resignMainWindow()
{
    auto app = NSApplication::sharedApplication();
    if (app->mainWindow().get() == this)
        app->setMainWindow(nullptr);
    post(NSWindowDidResignMainNotification);
}

// An empty or expired m_firstResponder stands for the window itself, so the result is not null and
// sendEvent can call it unchecked. The weak reference means a destroyed view gives up the role by
// itself.
std::shared_ptr<NSResponder> NSWindow::firstResponder()
{
    if (auto responder = m_firstResponder.lock())
        return responder;
    return std::static_pointer_cast<NSResponder>(shared_from_this());
}

bool NSWindow::makeFirstResponder(const std::shared_ptr<NSResponder>& responder)
{
    auto current = m_firstResponder.lock();
    // These are the requests that need no new responder. Naming the window itself still has to ask
    // a current view to resign, since the window holds the role only when m_firstResponder is
    // empty.
    if (responder == current || (!responder && !current) || responder.get() == this) {
        if (responder.get() == this && current) {
            if (!current->resignFirstResponder())
                return false;
            m_firstResponder.reset();
        }
        return true;
    }
    if (current && !current->resignFirstResponder())
        return false;
    // Emptied before the new responder is asked, so if it refuses the window is left as first
    // responder rather than the one that has already resigned.
    m_firstResponder.reset();
    if (!responder)
        return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;
    m_firstResponder = responder;
    return true;
}

// A request for a null sheet, the window itself, a sheet already attached somewhere or one already
// waiting here is ignored, and its completion does not run.
void NSWindow::beginSheet(const std::shared_ptr<NSWindow>& sheet, SheetCompletion completion)
{
    if (!sheet || sheet.get() == this || sheet->isSheet() || sheet == m_attachedSheet)
        return;
    // A waiting sheet has no sheet parent yet, so isSheet() does not reveal it and the queue must
    // be searched.
    for (auto& waiting : m_waitingSheets)
        if (waiting.sheet == sheet)
            return;
    // The queue is tested as well because endSheet runs a completion while nothing is attached; a
    // sheet begun from there must not overtake those already waiting.
    if (m_attachedSheet || !m_waitingSheets.empty()) {
        m_waitingSheets.push_back({ sheet, std::move(completion) });
        return;
    }
    attachSheet(sheet, std::move(completion));
}

void NSWindow::attachSheet(const std::shared_ptr<NSWindow>& sheet, SheetCompletion completion)
{
    m_attachedSheet = sheet;
    m_sheetCompletion = std::move(completion);
    // Set before the sheet is shown, because isSheet() lets it become key and keeps it from
    // becoming main.
    sheet->m_sheetParent = std::static_pointer_cast<NSWindow>(shared_from_this());
    post(NSWindowWillBeginSheetNotification);
    NSRect frame = sheet->frame();
    // Centres the sheet with its top edge just under the title bar: for a parent at (100, 100) of
    // 800 x 628 and a sheet of 400 x 200, x is 100 + 200 = 300 and y is 100 + 628 - 28 - 200 =
    // 500.
    sheet->setFrameOrigin({ m_frame.origin.x + (m_frame.size.width - frame.size.width) / 2,
        m_frame.origin.y + m_frame.size.height - kTitlebarHeight - frame.size.height });
    sheet->makeKeyAndOrderFront();
}

void NSWindow::endSheet(const std::shared_ptr<NSWindow>& endedSheet, NSModalResponse response)
{
    // A copy: the argument may be m_attachedSheet itself, which is cleared below.
    auto sheet = endedSheet;
    if (!sheet)
        return;
    auto keep = shared_from_this();
    // A waiting sheet was not shown by this window, so it is only taken from the queue and its
    // completion called, with no ordering out or notification. The completion is moved out first
    // because it may change the queue. An unknown sheet is ignored.
    if (sheet != m_attachedSheet) {
        auto waiting = std::find_if(
            m_waitingSheets.begin(), m_waitingSheets.end(), [&](auto& each) { return each.sheet == sheet; });
        if (waiting == m_waitingSheets.end())
            return;
        auto completion = std::move(waiting->completion);
        m_waitingSheets.erase(waiting);
        if (completion)
            completion(response);
        return;
    }
    // The state is cleared before any callback runs. A second endSheet for the same sheet then
    // finds nothing, so the completion runs once, and a callback is free to begin another sheet.
    auto completion = std::move(m_sheetCompletion);
    m_sheetCompletion = nullptr;
    m_attachedSheet.reset();
    sheet->orderOut();
    sheet->m_sheetParent.reset();
    post(NSWindowDidEndSheetNotification);
    // With another sheet waiting, key status is not taken back here, since that sheet will ask for
    // it on being attached.
    if (m_visible && m_waitingSheets.empty())
        makeKeyWindow();
    if (completion)
        completion(response);
    // The completion may have begun a sheet; it waits behind those already waiting.
    if (!m_attachedSheet && !m_waitingSheets.empty()) {
        auto next = std::move(m_waitingSheets.front());
        m_waitingSheets.erase(m_waitingSheets.begin());
        attachSheet(next.sheet, std::move(next.completion));
    }
}

// Leaving the old parent first gives a child one parent at a time, and also prevents a duplicate
// entry when it is added here again. The links are weak in both directions, so a parent does not
// keep its children alive.
void NSWindow::addChildWindow(const std::shared_ptr<NSWindow>& child, NSInteger)
{
    if (!child || child.get() == this)
        return;
    if (auto oldParent = child->parentWindow())
        oldParent->removeChildWindow(child);
    m_childWindows.push_back(child);
    child->m_parentWindow = std::static_pointer_cast<NSWindow>(shared_from_this());
    if (m_visible)
        child->orderFront();
}

// Also sweeps out entries whose window is gone. The child's back link is reset only if it points
// here, so a window belonging to another parent keeps its link.
void NSWindow::removeChildWindow(const std::shared_ptr<NSWindow>& child)
{
    if (!child)
        return;
    std::erase_if(m_childWindows, [&](auto& weak) {
        auto window = weak.lock();
        return !window || window == child;
    });
    if (child->parentWindow().get() == this)
        child->m_parentWindow.reset();
}

std::vector<std::shared_ptr<NSWindow>> NSWindow::childWindows() const
{
    std::vector<std::shared_ptr<NSWindow>> children;
    for (auto& weak : m_childWindows)
        if (auto child = weak.lock())
            children.push_back(child);
    return children;
}

std::shared_ptr<NSView> NSWindow::hitTestWindowPoint(NSPoint point)
{
    ensureFrameView();
    return m_frameView->hitTest(point);
}

// Every live recogniser collected at the press gets the event, those of the deepest view first.
// None of them can consume it: sendEvent passes it on to the view as well.
void NSWindow::offerToRecognizers(const NSEventRef& event)
{
    // A copy: an action may add or remove recognisers.
    auto recognizers = m_trackingRecognizers;
    for (auto& weak : recognizers) {
        auto recognizer = weak.lock();
        if (!recognizer)
            continue;
        switch (event->type()) {
        case NSEventType::leftMouseDown:
            recognizer->handleMouseDown(event);
            break;
        case NSEventType::leftMouseDragged:
            recognizer->handleMouseDragged(event);
            break;
        case NSEventType::leftMouseUp:
            recognizer->handleMouseUp(event);
            break;
        default:
            break;
        }
    }
}

void NSWindow::sendEvent(const NSEventRef& event)
{
    if (!event)
        return;
    ensureFrameView();
    // A handler may close the window and release it; this reference keeps the members valid until
    // dispatch ends.
    auto keep = shared_from_this();
    NSPoint point = event->locationInWindow();
    switch (event->type()) {
    case NSEventType::leftMouseDown:
    case NSEventType::rightMouseDown:
    case NSEventType::otherMouseDown: {
        // An attached sheet blocks new presses only. Drags still reach a view that was pressed
        // before the sheet appeared, and so does the release.
        if (m_ignoresMouseEvents || m_attachedSheet)
            return;
        auto view = hitTestWindowPoint(point);
        updateTracking(point, event);
        if (!view)
            return;
        if (event->type() == NSEventType::leftMouseDown) {
            // A click on a visible window that is not key first activates it; it reaches the view only when
            // the view accepts the first mouse.
            if (m_visible && !isKeyWindow() && canBecomeKeyWindow()) {
                makeKeyAndOrderFront();
                if (!view->acceptsFirstMouse(event))
                    return;
            }
            // The result is not used: if the current responder refuses to resign, the view still
            // gets the click.
            if (view->acceptsFirstResponder())
                makeFirstResponder(view);
            m_mouseDownView = view;
            m_trackingRecognizers.clear();
            // Walks from the pressed view up to the root, so the recognisers of enclosing views
            // follow the same press.
            for (auto each = view; each; each = each->superview()) {
                for (auto& recognizer : each->gestureRecognizers())
                    m_trackingRecognizers.push_back(recognizer);
            }
            offerToRecognizers(event);
            view->mouseDown(event);
        } else if (event->type() == NSEventType::rightMouseDown) {
            m_mouseDownView = view;
            view->rightMouseDown(event);
        } else {
            m_mouseDownView = view;
            view->otherMouseDown(event);
        }
        return;
    }
    case NSEventType::leftMouseUp:
    case NSEventType::rightMouseUp:
    case NSEventType::otherMouseUp:
    case NSEventType::leftMouseDragged:
    case NSEventType::rightMouseDragged:
    case NSEventType::otherMouseDragged: {
        if (m_ignoresMouseEvents)
            return;
        // Drags go to the pressed view even when the pointer has left it. The reference is weak,
        // so a view destroyed in between gets nothing more.
        auto view = m_mouseDownView.lock();
        bool release = event->type() == NSEventType::leftMouseUp || event->type() == NSEventType::rightMouseUp
            || event->type() == NSEventType::otherMouseUp;
        if (release) {
            // Cleared before the handler is called, so that a press dispatched from inside it is
            // not wiped afterwards.
            m_mouseDownView.reset();
            // A release without a press this window saw goes to the view under the pointer.
            if (!view && !m_attachedSheet)
                view = hitTestWindowPoint(point);
        }
        updateTracking(point, event);
        if (!view)
            return;
        switch (event->type()) {
        case NSEventType::leftMouseUp:
            offerToRecognizers(event);
            m_trackingRecognizers.clear();
            view->mouseUp(event);
            break;
        case NSEventType::rightMouseUp:
            view->rightMouseUp(event);
            break;
        case NSEventType::otherMouseUp:
            view->otherMouseUp(event);
            break;
        // Drags of all three buttons arrive as mouseDragged, but recognisers are offered only
        // those of the left one.
        default:
            if (event->type() == NSEventType::leftMouseDragged)
                offerToRecognizers(event);
            view->mouseDragged(event);
            break;
        }
        return;
    }
    case NSEventType::mouseMoved:
        if (m_ignoresMouseEvents)
            return;
        // Tracking areas are updated on every move handled here; the first responder hears of it
        // only when the window has opted in.
        updateTracking(point, event);
        if (m_acceptsMouseMovedEvents)
            firstResponder()->mouseMoved(event);
        return;
    case NSEventType::scrollWheel:
        if (auto view = hitTestWindowPoint(point))
            view->scrollWheel(event);
        return;
    case NSEventType::keyDown:
        firstResponder()->keyDown(event);
        return;
    case NSEventType::keyUp:
        firstResponder()->keyUp(event);
        return;
    case NSEventType::flagsChanged:
        firstResponder()->flagsChanged(event);
        return;
    default:
        return;
    }
}

bool NSWindow::performKeyEquivalent(const NSEventRef& event)
{
    if (!event || event->type() != NSEventType::keyDown)
        return false;
    ensureFrameView();
    auto keep = shared_from_this();
    return m_frameView->performKeyEquivalent(event);
}

void NSWindow::keyDown(const NSEventRef& event)
{
    if (event && !(event->modifierFlags() & NSEventModifierFlagCommand)) {
        const std::string& key = event->charactersIgnoringModifiers();
        bool returnOrEscape = key == "\r" || key == "\x03" || key == "\x1b";
        if (returnOrEscape && performKeyEquivalent(event))
            return;
    }
    NSResponder::keyDown(event);
}

// Works in two passes. The walk only updates the inside flags and records what to report; owners
// are called afterwards, because their handlers may change views or tracking areas and must not
// disturb the walk.
void NSWindow::updateTracking(NSPoint point, const NSEventRef& cause)
{
    ensureFrameView();
    auto app = NSApplication::sharedApplication();
    bool dragging = cause
        && (cause->type() == NSEventType::leftMouseDragged || cause->type() == NSEventType::rightMouseDragged
            || cause->type() == NSEventType::otherMouseDragged);
    struct Change {
        std::shared_ptr<NSTrackingArea> area;
        bool entered;
    };
    std::vector<Change> changes;
    std::vector<std::shared_ptr<NSTrackingArea>> moved;
    auto first = m_firstResponder.lock();
    m_frameView->forEachViewInTree([&](NSView& view) {
        bool shown = !view.isHiddenOrHasHiddenAncestor();
        for (auto& area : view.trackingAreas()) {
            auto options = area->options();
            // One matching option is enough to make an area active.
            bool active = (options & NSTrackingActiveAlways)
                || ((options & NSTrackingActiveInKeyWindow) && isKeyWindow())
                || ((options & NSTrackingActiveInActiveApp) && app->isActive())
                || ((options & NSTrackingActiveWhenFirstResponder) && first.get() == &view);
            // Areas not enabled for drags keep their old inside flag during one; the update made
            // on the release catches up and reports the change.
            if (dragging && !(options & NSTrackingEnabledDuringMouseDrag))
                continue;
            NSRect rect = (options & NSTrackingInVisibleRect) ? view.visibleRect() : area->rect();
            NSPoint local = view.convertPointFromView(point, nullptr);
            // A hidden view or an inactive area counts as outside, so after hiding a view or
            // losing key status the next update reports an exit even if the pointer has not moved.
            bool inside = active && shown && CGRectContainsPoint(rect, local);
            if (inside != area->isInside()) {
                // Kept up to date even when entries and exits are not wanted, because the
                // mouseMoved branch relies on it. The move that enters an area only flips the
                // flag; the next one inside is reported as mouseMoved.
                area->setInside(inside);
                if (options & NSTrackingMouseEnteredAndExited)
                    changes.push_back({ area, inside });
            } else if (inside && (options & NSTrackingMouseMoved) && cause && cause->type() == NSEventType::mouseMoved)
                moved.push_back(area);
        }
    });
    auto self = std::static_pointer_cast<NSWindow>(shared_from_this());
    auto makeEvent = [&](NSEventType type, const std::shared_ptr<NSTrackingArea>& area) {
        return NSEvent::event({ .type = type,
            .locationInWindow = point,
            .modifierFlags = cause ? cause->modifierFlags() : 0,
            .window = self,
            .trackingArea = area });
    };
    // Exits before entries, as the pointer leaves one area before it reaches the next.
    for (auto& change : changes)
        if (!change.entered)
            if (auto owner = change.area->owner())
                owner->mouseExited(makeEvent(NSEventType::mouseExited, change.area));
    for (auto& change : changes)
        if (change.entered)
            if (auto owner = change.area->owner())
                owner->mouseEntered(makeEvent(NSEventType::mouseEntered, change.area));
    // These owners get the original event; the list is filled only when there is a cause, so it is
    // not null here.
    for (auto& area : moved)
        if (auto owner = area->owner())
            owner->mouseMoved(cause);
}

void NSWindow::layoutIfNeeded()
{
    ensureFrameView();
    m_frameView->layoutSubtreeIfNeeded();
}

// Layout runs first so that viewWillDraw sees settled frames.
void NSWindow::displayIfNeeded()
{
    layoutIfNeeded();
    m_frameView->forEachViewInTree([](NSView& view) {
        if (!view.isHidden())
            view.viewWillDraw();
    });
}

// An explicitly set next responder takes precedence over the window controller, which is held
// weakly and may be gone.
std::shared_ptr<NSResponder> NSWindow::nextResponder() const
{
    if (auto next = NSResponder::nextResponder())
        return next;
    return m_windowController.lock();
}

// The window itself is tried first, then the delegate if it is also an NSObject, and last the next
// responder, which carries on the search.
bool NSWindow::tryToPerform(std::string_view action, const NSObjectRef& sender)
{
    if (respondsToSelector(action))
        return performSelector(action, sender);
    if (auto delegate = dynamic_cast<NSObject*>(m_delegate.lock().get());
        delegate && delegate->respondsToSelector(action))
        return delegate->performSelector(action, sender);
    if (auto next = nextResponder())
        return next->tryToPerform(action, sender);
    return false;
}

// The leaving view is not asked to resign, as it has no say in the matter. firstResponder() then
// falls back to the window, and a later release goes to whatever view lies under the pointer.
void NSWindow::viewWillLeaveWindow(NSView& view)
{
    if (auto first = std::dynamic_pointer_cast<NSView>(m_firstResponder.lock()); first && first->isDescendantOf(&view))
        m_firstResponder.reset();
    if (auto pressed = m_mouseDownView.lock(); pressed && pressed->isDescendantOf(&view))
        m_mouseDownView.reset();
}

void NSWindow::post(const NSNotificationName& name)
{
    auto notification = makeObject<NSNotification>(name, shared_from_this());
    deliverToDelegate(name, notification);
    NSNotificationCenter::defaultCenter()->postNotification(notification);
}

// Notifications without a branch here, such as those for sheets, miniaturizing and the start of a
// full-screen change, reach observers only through the notification centre.
void NSWindow::deliverToDelegate(const NSNotificationName& name, const std::shared_ptr<NSNotification>& notification)
{
    auto delegate = this->delegate();
    if (!delegate)
        return;
    if (name == NSWindowWillCloseNotification)
        delegate->windowWillClose(notification);
    else if (name == NSWindowDidBecomeKeyNotification)
        delegate->windowDidBecomeKey(notification);
    else if (name == NSWindowDidResignKeyNotification)
        delegate->windowDidResignKey(notification);
    else if (name == NSWindowDidBecomeMainNotification)
        delegate->windowDidBecomeMain(notification);
    else if (name == NSWindowDidResignMainNotification)
        delegate->windowDidResignMain(notification);
    else if (name == NSWindowDidResizeNotification)
        delegate->windowDidResize(notification);
    else if (name == NSWindowDidMoveNotification)
        delegate->windowDidMove(notification);
    else if (name == NSWindowDidEnterFullScreenNotification)
        delegate->windowDidEnterFullScreen(notification);
    else if (name == NSWindowDidExitFullScreenNotification)
        delegate->windowDidExitFullScreen(notification);
}

// Compares overlap areas: a window 600 high with 300 points of its width on one screen and 500 on
// another scores 180000 against 300000. The strict comparison from 0 rules out a screen it merely
// touches and leaves a tie with the screen listed first.
std::shared_ptr<NSScreen> NSWindow::screen() const
{
    std::shared_ptr<NSScreen> best;
    CGFloat bestArea = 0;
    for (auto& screen : NSScreen::screens()) {
        auto overlap = CGRectIntersection(screen->frame(), m_frame);
        CGFloat area = CGRectIsNull(overlap) ? 0 : overlap.size.width * overlap.size.height;
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

CGFloat NSWindow::backingScaleFactor() const
{
    if (auto screen = this->screen())
        return screen->backingScaleFactor();
    if (auto main = NSScreen::mainScreen())
        return main->backingScaleFactor();
    return 1;
}
