#pragma once

#include "CGGeometry.h"
#include "NSResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CALayer;
class CIFilter;
class NSAppearance;
class NSBitmapImageRep;
class NSColor;
class NSGestureRecognizer;
class NSGraphicsContext;
class NSTrackingArea;
class NSViewController;
class NSWindow;

using NSAutoresizingMaskOptions = std::uint64_t;
inline constexpr NSAutoresizingMaskOptions NSViewNotSizable = 0;
inline constexpr NSAutoresizingMaskOptions NSViewMinXMargin = 1;
inline constexpr NSAutoresizingMaskOptions NSViewWidthSizable = 2;
inline constexpr NSAutoresizingMaskOptions NSViewMaxXMargin = 4;
inline constexpr NSAutoresizingMaskOptions NSViewMinYMargin = 8;
inline constexpr NSAutoresizingMaskOptions NSViewHeightSizable = 16;
inline constexpr NSAutoresizingMaskOptions NSViewMaxYMargin = 32;

inline const std::string NSViewBoundsDidChangeNotification = "NSViewBoundsDidChangeNotification";

enum class NSWindowOrderingMode { below = -1, out = 0, above = 1 };

inline constexpr CGFloat NSViewNoIntrinsicMetric = -1;

// How strongly a view keeps its intrinsic size where a stack view has too little room (higher keeps it longer).
using NSLayoutPriority = float;
inline constexpr NSLayoutPriority NSLayoutPriorityDefaultHigh = 750;
inline constexpr NSLayoutPriority NSLayoutPriorityDefaultLow = 250;
enum class NSLayoutConstraintOrientation { horizontal = 0, vertical = 1 };

// The base view methods that code may extend process-wide (the platform's method exchange): hooks installed
// for one of them run at the end of NSView's own implementation, in installation order, for every view whose
// call reaches the base implementation. A subclass that overrides without calling the base skips them.
enum class NSViewHookedMethod { viewDidChangeEffectiveAppearance, setFrameSize, layout, viewWillDraw };

// A rectangle of a window's view tree: a frame in its superview's coordinates, bounds in its own (the origin
// scrolls the content), flipped or not, subviews drawn above it in order. Owns its subviews; the superview and
// the window are held weakly. Optionally backed by a layer that mirrors its geometry. Main thread.
class NSView : public NSResponder {
public:
    explicit NSView(NSRect frame = {});
    ~NSView() override;

    using MethodHook = std::function<void(NSView&)>;
    // Installed once, never removed.
    static void addMethodHook(NSViewHookedMethod, MethodHook);

    // Geometry.
    NSRect frame() const { return m_frame; }
    void setFrame(const NSRect&);
    void setFrameOrigin(NSPoint);
    virtual void setFrameSize(NSSize);
    NSRect bounds() const { return m_bounds; }
    void setBoundsOrigin(NSPoint);
    // When on, every change of the bounds (origin or size) posts NSViewBoundsDidChangeNotification in the
    // default centre with the view as object.
    bool postsBoundsChangedNotifications() const { return m_postsBoundsChangedNotifications; }
    void setPostsBoundsChangedNotifications(bool posts) { m_postsBoundsChangedNotifications = posts; }
    virtual bool isFlipped() const { return false; }
    // The part of the bounds not clipped by the ancestors; empty outside a window's tree.
    NSRect visibleRect() const;

    NSAutoresizingMaskOptions autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(NSAutoresizingMaskOptions mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool value) { m_autoresizesSubviews = value; }
    virtual void resizeSubviewsWithOldSize(NSSize oldSize);
    virtual void resizeWithOldSuperviewSize(NSSize oldSize);

    // Hierarchy.
    std::shared_ptr<NSView> superview() const { return m_superview.lock(); }
    std::shared_ptr<NSWindow> window() const { return m_window.lock(); }
    const std::vector<std::shared_ptr<NSView>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<NSView>&);
    void addSubview(const std::shared_ptr<NSView>&, NSWindowOrderingMode, const std::shared_ptr<NSView>& relativeTo);
    void removeFromSuperview();
    void setSubviews(const std::vector<std::shared_ptr<NSView>>&);
    bool isDescendantOf(const NSView* view) const;
    virtual void viewWillMoveToSuperview(const std::shared_ptr<NSView>&) { }
    virtual void viewDidMoveToSuperview() { }
    virtual void viewWillMoveToWindow(const std::shared_ptr<NSWindow>&) { }
    virtual void viewDidMoveToWindow() { }
    virtual void didAddSubview(const std::shared_ptr<NSView>&) { }
    virtual void willRemoveSubview(const std::shared_ptr<NSView>&) { }

    // Visibility.
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool);
    bool isHiddenOrHasHiddenAncestor() const;
    CGFloat alphaValue() const { return m_alphaValue; }
    void setAlphaValue(CGFloat alpha) { m_alphaValue = alpha; }
    virtual bool isOpaque() const { return false; }

    // Layers. Asking for a layer makes one that follows the view's frame and masks to its bounds.
    bool wantsLayer() const { return m_wantsLayer; }
    void setWantsLayer(bool);
    const std::shared_ptr<CALayer>& layer() const { return m_layer; }
    void setLayer(std::shared_ptr<CALayer>);
    virtual std::shared_ptr<CALayer> makeBackingLayer();
    // Filters applied, in order, to what the view and its subviews draw.
    const std::vector<std::shared_ptr<CIFilter>>& contentFilters() const { return m_contentFilters; }
    void setContentFilters(std::vector<std::shared_ptr<CIFilter>>);

    // Layout and display.
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout(bool);
    virtual void layout();
    // Lays out this view and its subviews (top down) where marked.
    void layoutSubtreeIfNeeded();
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool);
    void setNeedsDisplayInRect(const NSRect&) { setNeedsDisplay(true); }
    virtual void viewWillDraw();
    virtual void drawRect(const NSRect& dirtyRect);
    // Runs viewWillDraw over the tree and draws it into the current graphics context, if there is one.
    void display();
    // Draws this view (its layer or drawRect) and its visible subviews into the context, whose current transform
    // places this view's superview coordinates (window base coordinates for a window's top view).
    void displayInContext(NSGraphicsContext&);
    // A transparent bitmap for caching the display of the rectangle (the view's coordinates) at the window's
    // scale, else the main screen's; nullptr for an empty rectangle.
    std::shared_ptr<NSBitmapImageRep> bitmapImageRepForCachingDisplayInRect(const NSRect&) const;
    // Draws the view and its subviews over the rectangle into the bitmap, scaled to its pixels.
    void cacheDisplayInRect(const NSRect&, NSBitmapImageRep&);
    virtual NSSize intrinsicContentSize() const { return { NSViewNoIntrinsicMetric, NSViewNoIntrinsicMetric }; }
    // Default: NSLayoutPriorityDefaultHigh on both axes.
    NSLayoutPriority contentCompressionResistancePriorityForOrientation(NSLayoutConstraintOrientation) const;
    void setContentCompressionResistancePriority(NSLayoutPriority, NSLayoutConstraintOrientation);

    // Coordinate conversion; a null view means the window's base coordinates.
    NSPoint convertPointToView(NSPoint, const NSView* view) const;
    NSPoint convertPointFromView(NSPoint, const NSView* view) const;
    NSRect convertRectToView(const NSRect&, const NSView* view) const;
    NSRect convertRectFromView(const NSRect&, const NSView* view) const;

    // The deepest visible view at the point (in the superview's coordinates) that takes the mouse, or nullptr.
    virtual std::shared_ptr<NSView> hitTest(NSPoint);
    virtual bool acceptsFirstMouse(const NSEventRef&) { return false; }
    // Offers a key equivalent to the subviews in order until one takes it; a hidden view and its subviews
    // take none.
    virtual bool performKeyEquivalent(const NSEventRef&);

    // What assistive technology reads of the view (NSAccessibility.h): its role ("AXButton", "AXCheckBox", ...;
    // empty when the view is no element of its own), title, value, and whether it can be used.
    virtual std::string accessibilityRole() const { return {}; }
    virtual std::string accessibilityTitle() const { return {}; }
    virtual std::string accessibilityValue() const { return {}; }
    virtual bool isAccessibilityEnabled() const { return true; }

    // The pasteboard types a drop on the view may carry (drop targets check them).
    virtual void registerForDraggedTypes(const std::vector<std::string>&);
    void unregisterDraggedTypes() { m_registeredDraggedTypes.clear(); }
    const std::vector<std::string>& registeredDraggedTypes() const { return m_registeredDraggedTypes; }

    // Tracking areas.
    const std::vector<std::shared_ptr<NSTrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    void addTrackingArea(const std::shared_ptr<NSTrackingArea>&);
    void removeTrackingArea(const std::shared_ptr<NSTrackingArea>&);
    virtual void updateTrackingAreas() { }

    // Gesture recognisers, in the order added; the view owns them.
    const std::vector<std::shared_ptr<NSGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(const std::shared_ptr<NSGestureRecognizer>&);
    void removeGestureRecognizer(const std::shared_ptr<NSGestureRecognizer>&);

    // Appearance: the view's own, else the superview's, the window's or the application's effective one.
    const std::shared_ptr<NSAppearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<NSAppearance>);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;
    virtual void viewDidChangeEffectiveAppearance();
    // Calls viewDidChangeEffectiveAppearance on each view of the tree whose effective appearance changed.
    void noteEffectiveAppearanceMayHaveChanged();

    // The help text shown when the pointer rests on the view; empty for none.
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }

    // Tags: a plain view answers -1; subclasses with a settable tag override.
    virtual NSInteger tag() const { return -1; }
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<NSView> viewWithTag(NSInteger tag);

    // The controller whose view this is (set by the controller), weakly.
    std::shared_ptr<NSViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(const std::shared_ptr<NSViewController>&);

    // The controller, else the superview, else (for a window's top view) the window.
    std::shared_ptr<NSResponder> nextResponder() const override;
    void setNextResponder(const std::shared_ptr<NSResponder>&) override;

    // Calls the function on this view and every descendant, parents first.
    void forEachViewInTree(const std::function<void(NSView&)>&);
    // Tells the view controllers of the tree that their views appear or disappear (will, then did).
    void sendAppearanceTransition(bool appearing, bool did);

    // For a window's top view: joins (or with nullptr leaves) the window, with the move hooks.
    void moveToWindow(const std::shared_ptr<NSWindow>&);

protected:
    static void runHooks(NSViewHookedMethod, NSView&);

private:
    void insertSubview(const std::shared_ptr<NSView>&, std::size_t index);
    void willMoveToWindowRecursively(const std::shared_ptr<NSWindow>&);
    void didMoveToWindowRecursively();
    void syncLayerGeometry();
    NSPoint toSuperview(NSPoint) const;
    NSPoint fromSuperview(NSPoint) const;
    bool superviewIsFlipped() const;

    NSRect m_frame;
    NSRect m_bounds;
    std::weak_ptr<NSView> m_superview;
    std::weak_ptr<NSWindow> m_window;
    std::vector<std::shared_ptr<NSView>> m_subviews;
    NSAutoresizingMaskOptions m_autoresizingMask { NSViewNotSizable };
    bool m_autoresizesSubviews { true };
    bool m_postsBoundsChangedNotifications { false };
    bool m_hidden { false };
    CGFloat m_alphaValue { 1 };
    bool m_wantsLayer { false };
    std::shared_ptr<CALayer> m_layer;
    std::vector<std::shared_ptr<CIFilter>> m_contentFilters;
    bool m_needsLayout { false };
    NSLayoutPriority m_compressionResistance[2] { NSLayoutPriorityDefaultHigh, NSLayoutPriorityDefaultHigh };
    bool m_needsDisplay { true };
    std::vector<std::shared_ptr<NSTrackingArea>> m_trackingAreas;
    std::vector<std::shared_ptr<NSGestureRecognizer>> m_gestureRecognizers;
    std::vector<std::string> m_registeredDraggedTypes;
    std::string m_toolTip;
    std::shared_ptr<NSAppearance> m_appearance;
    std::shared_ptr<NSAppearance> m_lastEffectiveAppearance;
    std::weak_ptr<NSViewController> m_viewController;
    std::weak_ptr<NSResponder> m_explicitNextResponder;
    bool m_hasExplicitNextResponder { false };
};

using NSViewRef = std::shared_ptr<NSView>;
