#pragma once

#include "CGGeometry.h"
#include "NSModalResponse.h"
#include "NSNotification.h"
#include "NSResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSAppearance;
class NSColor;
class NSScreen;
class NSGestureRecognizer;
class NSThemeFrame;
class NSTitlebarButton;
class NSView;
class NSViewController;
class NSWindow;
class NSWindowController;

using NSWindowStyleMask = std::uint64_t;
inline constexpr NSWindowStyleMask NSWindowStyleMaskBorderless = 0;
inline constexpr NSWindowStyleMask NSWindowStyleMaskTitled = 1 << 0;
inline constexpr NSWindowStyleMask NSWindowStyleMaskClosable = 1 << 1;
inline constexpr NSWindowStyleMask NSWindowStyleMaskMiniaturizable = 1 << 2;
inline constexpr NSWindowStyleMask NSWindowStyleMaskResizable = 1 << 3;
inline constexpr NSWindowStyleMask NSWindowStyleMaskUtilityWindow = 1 << 4;
inline constexpr NSWindowStyleMask NSWindowStyleMaskDocModalWindow = 1 << 6;
inline constexpr NSWindowStyleMask NSWindowStyleMaskNonactivatingPanel = 1 << 7;
inline constexpr NSWindowStyleMask NSWindowStyleMaskUnifiedTitleAndToolbar = 1 << 12;
inline constexpr NSWindowStyleMask NSWindowStyleMaskHUDWindow = 1 << 13;
inline constexpr NSWindowStyleMask NSWindowStyleMaskFullScreen = 1 << 14;
inline constexpr NSWindowStyleMask NSWindowStyleMaskFullSizeContentView = 1 << 15;

enum class NSBackingStoreType : std::uint64_t { retained = 0, nonretained = 1, buffered = 2 };
enum class NSWindowButton { closeButton = 0, miniaturizeButton = 1, zoomButton = 2 };
enum class NSWindowTitleVisibility { visible = 0, hidden = 1 };

using NSWindowLevel = std::int64_t;
inline constexpr NSWindowLevel NSNormalWindowLevel = 0;
inline constexpr NSWindowLevel NSFloatingWindowLevel = 3;
inline constexpr NSWindowLevel NSModalPanelWindowLevel = 8;
inline constexpr NSWindowLevel NSStatusWindowLevel = 25;
inline constexpr NSWindowLevel NSPopUpMenuWindowLevel = 101;

inline const NSNotificationName NSWindowDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
inline const NSNotificationName NSWindowDidResignKeyNotification = "NSWindowDidResignKeyNotification";
inline const NSNotificationName NSWindowDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
inline const NSNotificationName NSWindowDidResignMainNotification = "NSWindowDidResignMainNotification";
inline const NSNotificationName NSWindowWillCloseNotification = "NSWindowWillCloseNotification";
inline const NSNotificationName NSWindowDidResizeNotification = "NSWindowDidResizeNotification";
inline const NSNotificationName NSWindowDidMoveNotification = "NSWindowDidMoveNotification";
inline const NSNotificationName NSWindowWillEnterFullScreenNotification = "NSWindowWillEnterFullScreenNotification";
inline const NSNotificationName NSWindowDidEnterFullScreenNotification = "NSWindowDidEnterFullScreenNotification";
inline const NSNotificationName NSWindowWillExitFullScreenNotification = "NSWindowWillExitFullScreenNotification";
inline const NSNotificationName NSWindowDidExitFullScreenNotification = "NSWindowDidExitFullScreenNotification";
inline const NSNotificationName NSWindowWillMiniaturizeNotification = "NSWindowWillMiniaturizeNotification";
inline const NSNotificationName NSWindowDidMiniaturizeNotification = "NSWindowDidMiniaturizeNotification";
inline const NSNotificationName NSWindowDidDeminiaturizeNotification = "NSWindowDidDeminiaturizeNotification";
inline const NSNotificationName NSWindowWillBeginSheetNotification = "NSWindowWillBeginSheetNotification";
inline const NSNotificationName NSWindowDidEndSheetNotification = "NSWindowDidEndSheetNotification";
inline const NSNotificationName NSWindowDidChangeOcclusionStateNotification
    = "NSWindowDidChangeOcclusionStateNotification";

// What a window asks of and tells its delegate. The window holds the delegate weakly; it also receives the
// window's notifications through these methods.
class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    virtual bool windowShouldClose(NSWindow&) { return true; }
    virtual void windowWillClose(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidBecomeKey(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidResignKey(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidBecomeMain(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidResignMain(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidResize(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidMove(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidEnterFullScreen(const std::shared_ptr<NSNotification>&) { }
    virtual void windowDidExitFullScreen(const std::shared_ptr<NSNotification>&) { }
};

// A window: a frame on screen (global coordinates, origin bottom left), a frame view holding the title-bar
// buttons and the content view, key and main status, sheets and child windows, and the dispatch of events to
// its views. The application lists it (weakly) from its creation; whoever shows it keeps it alive. Main thread.
class NSWindow : public NSResponder {
public:
    static constexpr CGFloat kTitlebarHeight = 28;

    NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing = NSBackingStoreType::buffered,
        bool defer = false);
    ~NSWindow() override;

    static NSRect frameRectForContentRect(const NSRect&, NSWindowStyleMask);
    static NSRect contentRectForFrameRect(const NSRect&, NSWindowStyleMask);
    NSRect frameRectForContentRect(const NSRect&) const;
    NSRect contentRectForFrameRect(const NSRect&) const;

    NSWindowStyleMask styleMask() const { return m_styleMask; }
    void setStyleMask(NSWindowStyleMask);
    NSBackingStoreType backingType() const { return m_backing; }
    std::int64_t windowNumber() const { return m_windowNumber; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    NSWindowTitleVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(NSWindowTitleVisibility visibility) { m_titleVisibility = visibility; }
    bool titlebarAppearsTransparent() const { return m_titlebarAppearsTransparent; }
    void setTitlebarAppearsTransparent(bool transparent) { m_titlebarAppearsTransparent = transparent; }

    NSRect frame() const { return m_frame; }
    void setFrame(const NSRect&, bool display = true);
    void setFrameOrigin(NSPoint);
    void setContentSize(NSSize);
    void center();
    NSSize minSize() const { return m_minSize; }
    void setMinSize(NSSize size) { m_minSize = size; }
    NSSize maxSize() const { return m_maxSize; }
    void setMaxSize(NSSize size) { m_maxSize = size; }

    // The screen holding the largest part of the frame; nullptr when the window is on no screen.
    std::shared_ptr<NSScreen> screen() const;
    // Pixels per point of the window's screen, else of the main screen, else 1.
    CGFloat backingScaleFactor() const;

    // The top view (the frame view) and the content view inside it.
    std::shared_ptr<NSView> frameView();
    std::shared_ptr<NSView> contentView();
    void setContentView(const std::shared_ptr<NSView>&);
    std::shared_ptr<NSViewController> contentViewController() const { return m_contentViewController; }
    void setContentViewController(const std::shared_ptr<NSViewController>&);
    std::shared_ptr<NSWindowController> windowController() const { return m_windowController.lock(); }
    void setWindowController(const std::shared_ptr<NSWindowController>&);
    std::shared_ptr<NSWindowDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSWindowDelegate>& delegate) { m_delegate = delegate; }

    // The close, miniaturize and zoom buttons of a titled window with the matching style; nullptr otherwise.
    std::shared_ptr<NSTitlebarButton> standardWindowButton(NSWindowButton);

    const std::shared_ptr<NSColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<NSColor>);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow) { m_hasShadow = shadow; }
    CGFloat alphaValue() const { return m_alphaValue; }
    void setAlphaValue(CGFloat alpha) { m_alphaValue = alpha; }
    bool isMovableByWindowBackground() const { return m_movableByWindowBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByWindowBackground = movable; }
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isReleasedWhenClosed() const { return m_releasedWhenClosed; }
    void setReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores) { m_ignoresMouseEvents = ignores; }
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMovedEvents; }
    void setAcceptsMouseMovedEvents(bool accepts) { m_acceptsMouseMovedEvents = accepts; }
    NSWindowLevel level() const { return m_level; }
    void setLevel(NSWindowLevel level) { m_level = level; }

    // Appearance: the window's own, else the application's effective one.
    const std::shared_ptr<NSAppearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<NSAppearance>);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;

    // Ordering and visibility.
    bool isVisible() const { return m_visible; }
    void orderFront(const NSObjectRef& sender = nullptr);
    void orderFrontRegardless() { orderFront(); }
    void orderOut(const NSObjectRef& sender = nullptr);
    void makeKeyAndOrderFront(const NSObjectRef& sender = nullptr);
    bool isMiniaturized() const { return m_miniaturized; }
    void miniaturize(const NSObjectRef& sender = nullptr);
    void deminiaturize(const NSObjectRef& sender = nullptr);
    bool isZoomed() const { return m_zoomed; }
    void zoom(const NSObjectRef& sender = nullptr);
    void toggleFullScreen(const NSObjectRef& sender = nullptr);

    // Closing: performClose asks the delegate (and needs a close button); close does not ask.
    void performClose(const NSObjectRef& sender = nullptr);
    void performMiniaturize(const NSObjectRef& sender = nullptr);
    void performZoom(const NSObjectRef& sender = nullptr);
    void close();

    // Key and main status.
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    bool isKeyWindow() const;
    bool isMainWindow() const;
    void makeKeyWindow();
    void makeMainWindow();
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();

    // The first responder (the window itself when no view holds it).
    std::shared_ptr<NSResponder> firstResponder();
    // False when the current one refuses to resign or the new one refuses to become first responder (then the
    // window itself is first responder). nullptr makes the window first responder.
    bool makeFirstResponder(const std::shared_ptr<NSResponder>&);

    // Sheets and child windows. A sheet begun while another is shown (or waiting) waits its turn and is shown
    // when the ones before it ended; each completion runs once, with the response its own sheet ended with.
    // Ending a waiting sheet takes it out of the queue. Closing the window ends them all with
    // NSModalResponseAbort.
    using SheetCompletion = std::function<void(NSModalResponse)>;
    void beginSheet(const std::shared_ptr<NSWindow>& sheet, SheetCompletion completion = nullptr);
    void endSheet(const std::shared_ptr<NSWindow>& sheet, NSModalResponse response = NSModalResponseStop);
    std::shared_ptr<NSWindow> attachedSheet() const { return m_attachedSheet; }
    std::shared_ptr<NSWindow> sheetParent() const { return m_sheetParent.lock(); }
    bool isSheet() const { return !m_sheetParent.expired(); }
    void addChildWindow(const std::shared_ptr<NSWindow>& child, NSInteger ordered = 1);
    void removeChildWindow(const std::shared_ptr<NSWindow>& child);
    std::vector<std::shared_ptr<NSWindow>> childWindows() const;
    std::shared_ptr<NSWindow> parentWindow() const { return m_parentWindow.lock(); }

    // Events: mouse events go to the view under the pointer (drags and the release to the view that took the
    // press), key events to the first responder; tracking areas hear the pointer move.
    virtual void sendEvent(const NSEventRef&);
    // Offers a key equivalent to the view tree (buttons whose key equivalent it is click); true when taken.
    virtual bool performKeyEquivalent(const NSEventRef&);
    // The end of the responder chain for keys: Return (or Enter) and Escape without Command go to the button
    // with that key equivalent (the default and the cancel button); other keys go on to the next responder.
    void keyDown(const NSEventRef&) override;
    // The deepest view at a point in window base coordinates that takes the mouse.
    std::shared_ptr<NSView> hitTestWindowPoint(NSPoint);
    // Brings the tracking areas up to date with the pointer at the window point.
    void updateTracking(NSPoint, const NSEventRef& cause);

    // Runs the layout and display pass of the tree (layout where needed, viewWillDraw).
    void layoutIfNeeded();
    void displayIfNeeded();

    // The window controller, when one owns the window.
    std::shared_ptr<NSResponder> nextResponder() const override;
    // Tries the chain from the window, then the delegate.
    bool tryToPerform(std::string_view action, const NSObjectRef& sender) override;

    // Called by views leaving the tree (or hiding): drops them as first responder or pressed view.
    void viewWillLeaveWindow(NSView&);

private:
    void offerToRecognizers(const NSEventRef&);
    void ensureFrameView();
    void layoutFrameView();
    void post(const NSNotificationName&);
    void deliverToDelegate(const NSNotificationName&, const std::shared_ptr<NSNotification>&);
    void setVisible(bool);
    void attachSheet(const std::shared_ptr<NSWindow>& sheet, SheetCompletion);

    NSWindowStyleMask m_styleMask;
    NSBackingStoreType m_backing;
    std::int64_t m_windowNumber;
    std::string m_title;
    NSWindowTitleVisibility m_titleVisibility { NSWindowTitleVisibility::visible };
    bool m_titlebarAppearsTransparent { false };
    NSRect m_frame;
    NSRect m_frameBeforeFullScreen {};
    NSRect m_frameBeforeZoom {};
    NSSize m_minSize {};
    NSSize m_maxSize { 10000, 10000 };
    std::shared_ptr<NSThemeFrame> m_frameView;
    std::shared_ptr<NSView> m_contentView;
    std::shared_ptr<NSViewController> m_contentViewController;
    std::weak_ptr<NSWindowController> m_windowController;
    std::weak_ptr<NSWindowDelegate> m_delegate;
    std::shared_ptr<NSColor> m_backgroundColor;
    bool m_opaque { true };
    bool m_hasShadow { true };
    CGFloat m_alphaValue { 1 };
    bool m_movableByWindowBackground { false };
    bool m_movable { true };
    bool m_releasedWhenClosed { true };
    bool m_ignoresMouseEvents { false };
    bool m_acceptsMouseMovedEvents { false };
    NSWindowLevel m_level { NSNormalWindowLevel };
    std::shared_ptr<NSAppearance> m_appearance;
    bool m_visible { false };
    bool m_miniaturized { false };
    bool m_zoomed { false };
    std::weak_ptr<NSResponder> m_firstResponder;
    std::weak_ptr<NSView> m_mouseDownView;
    // The gesture recognisers of the pressed view and its ancestors, until the release.
    std::vector<std::weak_ptr<NSGestureRecognizer>> m_trackingRecognizers;
    std::shared_ptr<NSWindow> m_attachedSheet;
    SheetCompletion m_sheetCompletion;
    struct WaitingSheet {
        std::shared_ptr<NSWindow> sheet;
        SheetCompletion completion;
    };
    std::vector<WaitingSheet> m_waitingSheets;
    std::weak_ptr<NSWindow> m_sheetParent;
    std::vector<std::weak_ptr<NSWindow>> m_childWindows;
    std::weak_ptr<NSWindow> m_parentWindow;
};

using NSWindowRef = std::shared_ptr<NSWindow>;
