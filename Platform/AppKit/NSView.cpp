/*
 * Keeps a tree of views in which a parent owns its subviews and they point back to it weakly.
 * Changes of superview or window run "will" callbacks, then change the links, then run "did"
 * callbacks, with one pre-order walk reaching the whole subtree. Drawing descends through
 * displayInContext, which sets up a view's coordinates and effects before its subviews draw; point
 * conversion and hit testing use the same frame, bounds and flip arithmetic. Geometry changes
 * mostly just set flags, which layoutSubtreeIfNeeded and display later clear. The views must be
 * owned by shared pointers, as these paths call shared_from_this.
 */
#include "NSView.h"

#include "CALayer.h"
#include "CAShapeLayer.h"
#include "CIFilter.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBezierPath.h"
#include "NSBitmapImageRep.h"
#include "NSGestureRecognizer.h"
#include "NSGraphicsContext.h"
#include "NSNotificationCenter.h"
#include "NSScreen.h"
#include "NSTrackingArea.h"
#include "NSViewController.h"
#include "NSWindow.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>

namespace {

// One process-wide list per hooked method, indexed by the enumerator's value, which must stay
// below 4. The function-local static is built on first use, so hooks can be added even while other
// globals are still being initialised.
std::array<std::vector<NSView::MethodHook>, 4>& hooks()
{
    static std::array<std::vector<NSView::MethodHook>, 4> installed;
    return installed;
}

} // namespace

void NSView::addMethodHook(NSViewHookedMethod method, MethodHook hook)
{
    if (hook)
        hooks()[std::size_t(method)].push_back(std::move(hook));
}

void NSView::runHooks(NSViewHookedMethod method, NSView& view)
{
    // Hooks run in the order they were added. A hook must not add another for the same method,
    // since growing the vector would invalidate this loop.
    for (auto& hook : hooks()[std::size_t(method)])
        hook(view);
}

// The application's appearance is the starting point for later comparisons: a view that joins a
// tree with that same appearance gets no change callback.
NSView::NSView(NSRect frame)
    : m_frame(frame)
    , m_bounds({ {}, frame.size })
    , m_lastEffectiveAppearance(NSApplication::sharedApplication()->effectiveAppearance())
{
}

NSView::~NSView()
{
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
}

void NSView::setFrame(const NSRect& frame)
{
    // The origin goes first, so the autoresizing, hooks and notification set off by the size
    // already see the complete new frame.
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

void NSView::setFrameOrigin(NSPoint origin)
{
    m_frame.origin = origin;
    syncLayerGeometry();
}

void NSView::setFrameSize(NSSize size)
{
    NSSize oldSize = m_frame.size;
    m_frame.size = size;
    // Bounds take the frame's size, so a resize never scales the content. This must come before
    // the subviews are resized, because they read the new size from their superview's bounds.
    m_bounds.size = size;
    syncLayerGeometry();
    // Setting the same size again skips autoresizing, layout, redraw and the notification, but the
    // hooks at the end still run.
    if (oldSize != size) {
        if (m_autoresizesSubviews)
            resizeSubviewsWithOldSize(oldSize);
        m_needsLayout = true;
        m_needsDisplay = true;
        if (window())
            updateTrackingAreas();
        if (m_postsBoundsChangedNotifications)
            NSNotificationCenter::defaultCenter()->postNotificationName(
                NSViewBoundsDidChangeNotification, shared_from_this());
    }
    runHooks(NSViewHookedMethod::setFrameSize, *this);
}

void NSView::setBoundsOrigin(NSPoint origin)
{
    // A redraw is asked for even when the origin stays the same, while observers hear only of a
    // real change.
    bool changed = m_bounds.origin.x != origin.x || m_bounds.origin.y != origin.y;
    m_bounds.origin = origin;
    m_needsDisplay = true;
    if (changed && m_postsBoundsChangedNotifications)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSViewBoundsDidChangeNotification, shared_from_this());
}

// Cuts the bounds down by every ancestor's bounds, converted to this view's coordinates. With no
// flips, a view framed at { 0, -50, 100, 200 } in a 100 by 100 superview gives { 0, 50, 100, 100
// }. A view without a window, or one clipped away completely, gives the zero rectangle.
NSRect NSView::visibleRect() const
{
    NSRect visible = m_bounds;
    for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        NSRect clip = convertRectFromView(ancestor->bounds(), ancestor.get());
        visible = CGRectIntersection(visible, clip);
        if (CGRectIsNull(visible))
            return CGRectZero;
    }
    if (!window())
        return CGRectZero;
    return visible;
}

void NSView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    // A copy, since resizing a subview runs hooks that may change the list.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->resizeWithOldSuperviewSize(oldSize);
}

// Treats each axis as leading margin, length and trailing margin, which together fill the
// superview. Going from 200 to 230 wide with a left margin of 50, a width of 100 and a right
// margin of 50, where the width and right margin are flexible, the 30 is shared 100 to 50: the
// width becomes 120 and the right margin 60.
void NSView::resizeWithOldSuperviewSize(NSSize oldSize)
{
    auto super = superview();
    if (!super || m_autoresizingMask == NSViewNotSizable)
        return;
    // The superview must already have its new size; only the old one is passed in.
    NSSize newSize = super->bounds().size;
    // Spreads the change over the flexible parts of one axis in proportion to their current lengths.
    auto distribute = [](CGFloat delta, std::array<CGFloat*, 3> parts, std::array<bool, 3> flexible) {
        CGFloat total = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i)
            if (flexible[i]) {
                // A negative length weighs nothing. When the flexible parts add up to zero there
                // is no proportion to follow, so the change is split evenly: 30 over two empty
                // margins gives 15 each.
                total += std::max(*parts[i], CGFloat(0));
                ++count;
            }
        if (count == 0)
            return;
        for (int i = 0; i < 3; ++i)
            if (flexible[i])
                *parts[i] += total > 0 ? delta * std::max(*parts[i], CGFloat(0)) / total : delta / count;
    };
    NSRect frame = m_frame;
    CGFloat minX = frame.origin.x, width = frame.size.width, maxX = oldSize.width - frame.origin.x - width;
    distribute(newSize.width - oldSize.width, { &minX, &width, &maxX },
        { (m_autoresizingMask & NSViewMinXMargin) != 0, (m_autoresizingMask & NSViewWidthSizable) != 0,
            (m_autoresizingMask & NSViewMaxXMargin) != 0 });
    CGFloat minY = frame.origin.y, height = frame.size.height, maxY = oldSize.height - frame.origin.y - height;
    distribute(newSize.height - oldSize.height, { &minY, &height, &maxY },
        { (m_autoresizingMask & NSViewMinYMargin) != 0, (m_autoresizingMask & NSViewHeightSizable) != 0,
            (m_autoresizingMask & NSViewMaxYMargin) != 0 });
    // A flexible length can be driven below zero when the superview shrinks by more than the
    // view's own length, so it stops at zero: a width of 40 that alone absorbs a change of -60
    // would end at -20.
    setFrame({ { minX, minY }, { std::max(width, CGFloat(0)), std::max(height, CGFloat(0)) } });
}

void NSView::addSubview(const std::shared_ptr<NSView>& view)
{
    // insertSubview detaches the view before it inserts, so for a view already in this list the
    // end lies one place earlier: with three subviews, re-adding one uses index 2.
    if (view)
        insertSubview(view, m_subviews.size() - (view->superview().get() == this ? 1 : 0));
}

void NSView::addSubview(
    const std::shared_ptr<NSView>& view, NSWindowOrderingMode place, const std::shared_ptr<NSView>& relativeTo)
{
    if (!view || view.get() == relativeTo.get())
        return;
    auto keep = view;
    if (view->superview().get() == this) {
        // Re-inserting a subview keeps the hierarchy hooks quiet on the platform only for moves; treat as a move.
        view->removeFromSuperview();
    }
    // Looked up after the removal above, so the index fits the shortened list. Moving A above B in
    // [A, B, C] searches [B, C], finds B at 0 and inserts at 1, giving [B, A, C]. Without a match,
    // below means the very back and above the very front.
    auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
    std::size_t index;
    if (it == m_subviews.end())
        index = place == NSWindowOrderingMode::below ? 0 : m_subviews.size();
    else
        index = std::size_t(it - m_subviews.begin()) + (place == NSWindowOrderingMode::below ? 0 : 1);
    insertSubview(view, index);
}

void NSView::insertSubview(const std::shared_ptr<NSView>& view, std::size_t index)
{
    // Refuses this view itself and its ancestors, which would close the tree into a loop and make
    // the recursive walks endless.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    auto keep = view;
    auto self = std::static_pointer_cast<NSView>(shared_from_this());
    // A move is a full removal followed by an insertion, so even within one window the view passes
    // through having no window, with the callbacks for both steps.
    if (view->superview())
        view->removeFromSuperview();
    auto newWindow = window();
    // Controllers hear of appearing only when the window is on screen. The answer is kept, so the
    // "will" and "did" calls stay paired whatever the callbacks in between do.
    bool appearing = newWindow && newWindow->isVisible();
    if (appearing)
        view->sendAppearanceTransition(true, false);
    view->viewWillMoveToSuperview(self);
    if (newWindow)
        view->willMoveToWindowRecursively(newWindow);
    // Clamped only now, because the removal and the callbacks above may have shortened the list.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), view);
    view->m_superview = self;
    if (m_layer && view->m_layer)
        m_layer->addSublayer(view->m_layer);
    view->viewDidMoveToSuperview();
    if (newWindow) {
        // The whole subtree gets its new window before the first "did" callback, so no callback
        // finds part of the tree still without it.
        view->forEachViewInTree([&](NSView& each) { each.m_window = newWindow; });
        view->didMoveToWindowRecursively();
    }
    didAddSubview(view);
    // Needs the superview and window links in place, since the effective appearance is inherited
    // through them.
    view->noteEffectiveAppearanceMayHaveChanged();
    if (appearing)
        view->sendAppearanceTransition(true, true);
    m_needsDisplay = true;
}

void NSView::removeFromSuperview()
{
    auto super = superview();
    if (!super)
        return;
    // The superview's list may hold the last strong reference, and the steps after the erase still
    // use this object.
    auto self = std::static_pointer_cast<NSView>(shared_from_this());
    auto oldWindow = window();
    bool disappearing = oldWindow && oldWindow->isVisible();
    if (disappearing)
        sendAppearanceTransition(false, false);
    // Sent while the view is still in the list and linked, so the superview can examine it where
    // it was.
    super->willRemoveSubview(self);
    viewWillMoveToSuperview(nullptr);
    if (oldWindow) {
        willMoveToWindowRecursively(nullptr);
        // The window is told before the links are cut, while the view can still be traced to it.
        oldWindow->viewWillLeaveWindow(*this);
    }
    std::erase(super->m_subviews, self);
    m_superview.reset();
    // Detaches the layer only from the superview's layer; one that has been placed under some
    // other layer stays there.
    if (m_layer && m_layer->superlayer() == super->m_layer)
        m_layer->removeFromSuperlayer();
    viewDidMoveToSuperview();
    if (oldWindow) {
        forEachViewInTree([](NSView& each) { each.m_window.reset(); });
        didMoveToWindowRecursively();
    }
    noteEffectiveAppearanceMayHaveChanged();
    if (disappearing)
        sendAppearanceTransition(false, true);
    super->m_needsDisplay = true;
}

void NSView::setSubviews(const std::vector<std::shared_ptr<NSView>>& subviews)
{
    // Removal edits m_subviews, so the loop runs over a copy. Views present in both lists are not
    // removed and added again, which spares them the move callbacks.
    auto old = m_subviews;
    for (auto& view : old)
        if (std::find(subviews.begin(), subviews.end(), view) == subviews.end())
            view->removeFromSuperview();
    for (auto& view : subviews)
        if (view && view->superview().get() != this)
            addSubview(view);
    // Keep the requested order.
    std::vector<std::shared_ptr<NSView>> ordered;
    // The first occurrence sets a view's place, and nulls are dropped: [A, null, B, A] becomes [A,
    // B].
    for (auto& view : subviews)
        if (view && std::find(ordered.begin(), ordered.end(), view) == ordered.end())
            ordered.push_back(view);
    m_subviews = ordered;
}

// A view counts as its own descendant, which insertSubview relies on. A null argument gives false.
bool NSView::isDescendantOf(const NSView* view) const
{
    for (const NSView* each = this; each;) {
        if (each == view)
            return true;
        auto super = each->m_superview.lock();
        each = super.get();
    }
    return false;
}

// Changes the window of a whole tree while leaving its superview link alone, which insertSubview
// and removeFromSuperview handle for themselves. Null takes the tree out of its window.
void NSView::moveToWindow(const std::shared_ptr<NSWindow>& window)
{
    auto oldWindow = this->window();
    if (oldWindow == window)
        return;
    willMoveToWindowRecursively(window);
    if (oldWindow)
        oldWindow->viewWillLeaveWindow(*this);
    forEachViewInTree([&](NSView& each) { each.m_window = window; });
    didMoveToWindowRecursively();
    noteEffectiveAppearanceMayHaveChanged();
}

void NSView::willMoveToWindowRecursively(const std::shared_ptr<NSWindow>& window)
{
    forEachViewInTree([&](NSView& each) { each.viewWillMoveToWindow(window); });
}

void NSView::didMoveToWindowRecursively()
{
    forEachViewInTree([](NSView& each) {
        each.viewDidMoveToWindow();
        // Asked again after the callback, which may itself have moved the view; tracking areas are
        // refreshed only inside a window.
        if (each.window())
            each.updateTrackingAreas();
    });
}

// Visits a view before its subviews. The child list is copied after the function has run, so
// children it adds are visited too and later changes can't break the loop; a child removed
// meanwhile is still visited. It throws when no shared pointer owns the view, so it can't be used
// from a constructor.
void NSView::forEachViewInTree(const std::function<void(NSView&)>& function)
{
    auto keep = shared_from_this();
    function(*this);
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->forEachViewInTree(function);
}

void NSView::sendAppearanceTransition(bool appearing, bool did)
{
    forEachViewInTree([&](NSView& each) {
        // A controller is told only through its own root view, so it hears of each transition
        // once. isViewLoaded is asked first because, on the platform, asking for the view loads
        // it.
        if (auto controller = each.viewController();
            controller && controller->isViewLoaded() && controller->view().get() == &each)
            controller->appearanceTransition(appearing, did);
    });
}

void NSView::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    if (m_layer)
        m_layer->setHidden(hidden);
    // A hidden view is reported to the window like one that leaves, though its window link stays.
    if (hidden) {
        if (auto window = this->window())
            window->viewWillLeaveWindow(*this);
    }
    // The superview has to repaint the area that the view uncovers or covers again.
    if (auto super = superview())
        super->m_needsDisplay = true;
}

bool NSView::isHiddenOrHasHiddenAncestor() const
{
    for (auto view = std::static_pointer_cast<const NSView>(shared_from_this()); view; view = view->superview())
        if (view->isHidden())
            return true;
    return false;
}

void NSView::setWantsLayer(bool wants)
{
    m_wantsLayer = wants;
    // Passing false changes only the flag; a layer that already exists is kept.
    if (wants && !m_layer)
        setLayer(makeBackingLayer());
}

std::shared_ptr<CALayer> NSView::makeBackingLayer()
{
    // Views clip what they and their subviews draw to their bounds, and so does the layer made for one; with a
    // corner radius the clip follows the rounded corners.
    auto layer = CALayer::layer();
    layer->setMasksToBounds(true);
    return layer;
}

void NSView::setLayer(std::shared_ptr<CALayer> layer)
{
    // The old layer leaves the layer tree before the new one takes its place, so the two are never
    // attached together.
    if (m_layer)
        m_layer->removeFromSuperlayer();
    m_layer = std::move(layer);
    if (!m_layer)
        return;
    m_layer->setHidden(m_hidden);
    syncLayerGeometry();
    if (auto super = superview(); super && super->m_layer)
        super->m_layer->addSublayer(m_layer);
}

void NSView::syncLayerGeometry()
{
    if (!m_layer)
        return;
    // With the anchor in the corner, the position is simply the frame's origin: a frame of { 10,
    // 20, 100, 50 } gives position (10, 20) and bounds { 0, 0, 100, 50 }. The view's bounds origin
    // is left out here and applied when drawing.
    m_layer->setAnchorPoint({ 0, 0 });
    m_layer->setBounds({ {}, m_frame.size });
    m_layer->setPosition(m_frame.origin);
}

void NSView::setNeedsLayout(bool needs) { m_needsLayout = needs; }

// The hooks run from this base method, so an override has to call it for them to run.
void NSView::layout() { runHooks(NSViewHookedMethod::layout, *this); }

void NSView::layoutSubtreeIfNeeded()
{
    forEachViewInTree([](NSView& view) {
        if (view.m_needsLayout) {
            // Cleared before the layout runs, so a request made during it survives for another
            // pass. As parents come first, a child resized by its parent's layout is laid out in
            // this same walk.
            view.m_needsLayout = false;
            auto controller = view.viewController();
            if (controller)
                controller->viewWillLayout();
            view.layout();
            if (controller)
                controller->viewDidLayout();
        }
    });
}

void NSView::setNeedsDisplay(bool needs) { m_needsDisplay = needs; }

void NSView::viewWillDraw() { runHooks(NSViewHookedMethod::viewWillDraw, *this); }

void NSView::drawRect(const NSRect&) { }

void NSView::display()
{
    // A separate walk before any painting, so what viewWillDraw changes in one view is settled
    // before others draw.
    forEachViewInTree([](NSView& view) {
        if (!view.isHidden())
            view.viewWillDraw();
    });
    if (auto context = NSGraphicsContext::currentContext()) {
        context->saveGraphicsState();
        // The current transform places the superview's coordinates; drawing starts at this view's origin.
        displayInContext(*context);
        context->restoreGraphicsState();
    }
    // Runs after drawing and even without a context, so a redraw asked for while drawing is
    // cleared too.
    forEachViewInTree([](NSView& view) { view.m_needsDisplay = false; });
}

std::shared_ptr<NSBitmapImageRep> NSView::bitmapImageRepForCachingDisplayInRect(const NSRect& rect) const
{
    // Written as "not greater than zero" so that NaN is turned away along with zero and negative
    // sizes.
    if (!(rect.size.width > 0) || !(rect.size.height > 0))
        return nullptr;
    CGFloat scale = 1;
    if (auto screen = NSScreen::mainScreen())
        scale = screen->backingScaleFactor();
    if (auto window = this->window())
        scale = window->backingScaleFactor();
    // Rounds up so a fractional edge still gets a pixel: 10.3 points at scale 2 are 20.6 pixels,
    // stored as 21. The size set below stays in points.
    auto rep = NSBitmapImageRep::create(
        static_cast<int>(std::ceil(rect.size.width * scale)), static_cast<int>(std::ceil(rect.size.height * scale)));
    if (rep)
        rep->setSize(rect.size);
    return rep;
}

void NSView::cacheDisplayInRect(const NSRect& rect, NSBitmapImageRep& rep)
{
    if (!(rect.size.width > 0) || !(rect.size.height > 0) || rep.pixelsWide() <= 0)
        return;
    // Drawn in the superview's coordinates, so that the view's own flip applies as in its window.
    bool superFlipped = superviewIsFlipped();
    auto context = NSGraphicsContext::bitmapContext(
        { .size = rect.size, .scale = rep.pixelsWide() / rect.size.width, .flipped = superFlipped });
    if (!context)
        return;
    {
        NSGraphicsContextScope scope(context);
        viewWillDraw();
        // displayInContext adds the frame origin itself, so it is cancelled here along with the
        // rectangle's offset in the bounds. For a frame at x 30, a bounds origin of 0 and a
        // rectangle at x 5, the shift is -35; adding 30 back puts x 5 at the left edge.
        context->translateBy(-m_frame.origin.x - (rect.origin.x - m_bounds.origin.x),
            -m_frame.origin.y - (rect.origin.y - m_bounds.origin.y));
        displayInContext(*context);
    }
    auto drawn = context->takeBitmapImageRep();
    // The pixels are copied only when both sizes agree; otherwise the caller's image is left
    // untouched.
    if (drawn && drawn->pixelsWide() == rep.pixelsWide() && drawn->pixelsHigh() == rep.pixelsHigh())
        std::copy(drawn->pixels().begin(), drawn->pixels().end(), rep.bitmapData());
}

namespace {

// A mask that is one opaque filled path and nothing else covers exactly what a clip to that path keeps; the
// clip costs no offscreen group.
bool masksLikeItsPath(const CALayer& mask)
{
    // Each condition rules out something a clip can't reproduce: a translucent fill would only
    // fade, a stroke or sublayer would cover more than the path, and a transform would move it.
    // Failing one only means taking the slower group route.
    auto* shape = dynamic_cast<const CAShapeLayer*>(&mask);
    return shape && shape->path() && !shape->path()->isEmpty() && shape->fillColor() && shape->fillColor()->alpha >= 1
        && !(shape->strokeColor() && shape->strokeColor()->alpha > 0 && shape->lineWidth() > 0)
        && shape->sublayers().empty() && !shape->contents() && !shape->backgroundColor() && shape->opacity() >= 1
        && !shape->isHidden() && CATransform3DIsIdentity(shape->transform()) && shape->borderWidth() <= 0;
}

// Clips to the mask's path, placed as the mask is in the layer's coordinates (origin at the bounds origin).
void clipToMaskPath(cairo_t* cr, const CAShapeLayer& mask, const CGRect& bounds)
{
    auto frame = mask.frame();
    // Leads from the mask's own coordinates to the view's. With a bounds origin of (0, 100) and a
    // mask framed at (10, 0) whose bounds start at zero, the shift is (10, 100).
    CGFloat dx = bounds.origin.x + frame.origin.x - mask.bounds().origin.x;
    CGFloat dy = bounds.origin.y + frame.origin.y - mask.bounds().origin.y;
    cairo_translate(cr, dx, dy);
    mask.path()->bezierPath()->addToCairo(cr);
    cairo_set_fill_rule(cr, mask.fillRule() == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Cairo places path points as they are added, so undoing the shift leaves the path where it is
    // and returns the coordinates to the view's.
    cairo_translate(cr, -dx, -dy);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Ends the group pushed for a view's content filters and paints it through them.
void paintFiltered(cairo_t* cr, const std::vector<std::shared_ptr<CIFilter>>& filters)
{
    cairo_pattern_t* drawing = cairo_pop_group(cr);
    cairo_surface_t* surface = nullptr;
    // The filters work on raw 32-bit pixels, so a group of another kind is painted unfiltered.
    // They run in list order, each on the previous one's result; cairo needs the flush before
    // direct pixel access and the dirty mark after it.
    if (cairo_pattern_get_surface(drawing, &surface) == CAIRO_STATUS_SUCCESS
        && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE
        && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        cairo_surface_flush(surface);
        auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
        for (auto& filter : filters)
            if (filter)
                filter->applyToPremultipliedARGB(pixels, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
        cairo_surface_mark_dirty(surface);
    }
    cairo_set_source(cr, drawing);
    cairo_paint(cr);
    cairo_pattern_destroy(drawing);
}

} // namespace

void NSView::setContentFilters(std::vector<std::shared_ptr<CIFilter>> filters)
{
    m_contentFilters = std::move(filters);
    setNeedsDisplay(true);
}

// Opens nested groups for fade, mask, shadow and filters, and closes them in reverse, so the
// filters act first and the fade last. Every push has its pop under the same condition, so a
// return added in between would leave cairo's group stack unbalanced.
void NSView::displayInContext(NSGraphicsContext& context)
{
    if (m_hidden || !(m_alphaValue > 0))
        return;
    cairo_t* cr = context.cairo();
    context.saveGraphicsState();
    bool wasFlipped = context.isFlipped();

    // From the superview's coordinates to this view's bounds coordinates.
    bool superFlipped = superviewIsFlipped();
    cairo_translate(cr, m_frame.origin.x, m_frame.origin.y);
    // When the directions differ, y is mirrored within the frame: for a flipped view framed at {
    // 10, 20, 100, 50 } in an unflipped superview, local y 0 lands at 70 and y 50 at 20.
    if (isFlipped() != superFlipped) {
        cairo_translate(cr, 0, m_frame.size.height);
        cairo_scale(cr, 1, -1);
    }
    cairo_translate(cr, -m_bounds.origin.x, -m_bounds.origin.y);
    context.setFlipped(wasFlipped != (isFlipped() != superFlipped));

    bool fade = m_alphaValue < 1;
    // Fading the finished group treats the view as one picture; fading each piece would let
    // covered subviews show through.
    if (fade)
        cairo_push_group(cr);
    // The layer's mask covers the view's whole drawing, subviews included; it is applied once, below (or as a
    // clip when it is one opaque path).
    auto mask = m_layer ? m_layer->mask() : nullptr;
    bool maskAsClip = mask && masksLikeItsPath(*mask);
    if (maskAsClip)
        clipToMaskPath(cr, static_cast<const CAShapeLayer&>(*mask), m_bounds);
    else if (mask)
        cairo_push_group(cr);

    auto appearance = effectiveAppearance();
    auto drawSelf = [&] {
        NSAppearanceScope scope(appearance);
        if (m_layer) {
            // The layer's own look, drawn in the view's coordinates (a flipped view's sublayers run y-down).
            auto layer = m_layer;
            // The layer's geometry, mask and sublayer visibility are changed only for this
            // rendering and put back afterwards. Its bounds normally start at zero, so it is moved
            // to the bounds origin to stay in place when the view is scrolled.
            CGRect layerBox = m_bounds;
            auto savedPosition = layer->position();
            auto savedAnchor = layer->anchorPoint();
            auto savedBounds = layer->bounds();
            // Render the layer at the bounds origin without its view-tree sublayers (the views draw those).
            std::vector<std::shared_ptr<CALayer>> viewLayers;
            for (auto& subview : m_subviews)
                if (subview->m_layer && subview->m_layer->superlayer() == layer)
                    viewLayers.push_back(subview->m_layer);
            // Otherwise these layers would be painted here and again when their views draw.
            for (auto& viewLayer : viewLayers)
                viewLayer->setHidden(true);
            layer->setAnchorPoint({ 0, 0 });
            layer->setPosition(layerBox.origin);
            layer->setBounds({ {}, layerBox.size });
            layer->setMask(nullptr);
            layer->renderInContext(context);
            layer->setMask(mask);
            layer->setBounds(savedBounds);
            layer->setPosition(savedPosition);
            layer->setAnchorPoint(savedAnchor);
            for (auto& viewLayer : viewLayers)
                viewLayer->setHidden(false);
            // The loop above shows every one of them again, so the subviews that are themselves
            // hidden get their state back here.
            for (auto& subview : m_subviews)
                if (subview->m_layer)
                    subview->m_layer->setHidden(subview->m_hidden);
        }
        context.saveGraphicsState();
        drawRect(m_bounds);
        context.restoreGraphicsState();
    };
    // A shadow follows what the view and its subviews draw: the drawing goes to a group first, its shadow is
    // painted under it (the layer's own drawing then leaves the shadow out).
    std::optional<float> shadowOpacity;
    if (m_layer && m_layer->shadowOpacity() > 0 && m_layer->shadowColor()) {
        shadowOpacity = m_layer->shadowOpacity();
        m_layer->setShadowOpacity(0);
        cairo_push_group(cr);
    }
    // Content filters act on the whole drawing of the view and its subviews, before the shadow is made from it.
    bool filtered = !m_contentFilters.empty();
    if (filtered)
        cairo_push_group(cr);
    // A layer that masks to its bounds clips the view's own drawing and its subviews to its rounded corners.
    bool clip = m_layer && m_layer->masksToBounds();
    if (clip) {
        cairo_save(cr);
        m_layer->clipToRoundedRect(context, m_bounds);
    }
    drawSelf();
    // Subviews wholly outside the clip (rows scrolled out of a clip view, say) draw nothing and are skipped;
    // one whose layer may draw outside its frame (a shadow, a transform) is always drawn.
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    // Cairo reports the clip in the current coordinates, which here are this view's bounds
    // coordinates, the same ones the subviews' frames use.
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    CGRect clipRect { { clipLeft, clipTop }, { clipRight - clipLeft, clipBottom - clipTop } };
    auto subviews = m_subviews;
    for (auto& subview : subviews) {
        auto& layer = subview->m_layer;
        bool staysInFrame = !layer || (!(layer->shadowOpacity() > 0) && CATransform3DIsIdentity(layer->transform()));
        if (staysInFrame && !CGRectIntersectsRect(subview->m_frame, clipRect))
            continue;
        subview->displayInContext(context);
    }
    if (clip)
        cairo_restore(cr);
    if (filtered)
        paintFiltered(cr, m_contentFilters);
    if (shadowOpacity) {
        cairo_pattern_t* drawing = cairo_pop_group(cr);
        m_layer->setShadowOpacity(*shadowOpacity);
        m_layer->renderShadowOfDrawing(context, m_bounds, drawing);
        cairo_set_source(cr, drawing);
        cairo_paint(cr);
        cairo_pattern_destroy(drawing);
    }

    if (mask && !maskAsClip) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_push_group(cr);
        // The mask is in the layer's coordinates, whose origin is the bounds origin.
        cairo_save(cr);
        cairo_translate(cr, m_bounds.origin.x, m_bounds.origin.y);
        mask->renderInContext(context);
        cairo_restore(cr);
        cairo_pattern_t* alpha = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        // Only the mask's alpha counts, not its colour: the content stays where the mask is opaque
        // and vanishes where it is clear.
        cairo_mask(cr, alpha);
        cairo_pattern_destroy(alpha);
        cairo_pattern_destroy(content);
    }

    if (fade) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, m_alphaValue);
    }
    context.setFlipped(wasFlipped);
    context.restoreGraphicsState();
}

// Offers the key depth first in subview order and stops at the first view that takes it; a hidden
// view also keeps it from its subviews.
bool NSView::performKeyEquivalent(const NSEventRef& event)
{
    if (m_hidden)
        return false;
    // A copy: a clicked button may change the tree.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        if (subview->performKeyEquivalent(event))
            return true;
    return false;
}

bool NSView::superviewIsFlipped() const
{
    auto super = superview();
    return super ? super->isFlipped() : false;
}

// Undoes the bounds origin, mirrors y if the directions differ, then adds the frame origin. In a
// flipped view framed at { 10, 20, 100, 50 } under an unflipped superview, (5, 10) becomes (15,
// 60), and fromSuperview turns that back into (5, 10).
NSPoint NSView::toSuperview(NSPoint point) const
{
    CGFloat u = point.y - m_bounds.origin.y;
    CGFloat y = isFlipped() != superviewIsFlipped() ? m_frame.origin.y + m_frame.size.height - u : m_frame.origin.y + u;
    return { m_frame.origin.x + point.x - m_bounds.origin.x, y };
}

NSPoint NSView::fromSuperview(NSPoint point) const
{
    CGFloat u = isFlipped() != superviewIsFlipped() ? m_frame.origin.y + m_frame.size.height - point.y
                                                    : point.y - m_frame.origin.y;
    return { m_bounds.origin.x + point.x - m_frame.origin.x, m_bounds.origin.y + u };
}

// Climbs to the top of the tree and then descends into the other view. A null view stops at the
// top, which gives window coordinates.
NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const
{
    for (auto each = std::static_pointer_cast<const NSView>(shared_from_this()); each; each = each->superview())
        point = each->toSuperview(point);
    return view ? view->convertPointFromView(point, nullptr) : point;
}

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const
{
    if (view)
        point = view->convertPointToView(point, nullptr);
    std::vector<const NSView*> chain;
    for (const NSView* each = this; each;) {
        chain.push_back(each);
        auto super = each->m_superview.lock();
        each = super.get();
    }
    // The chain was gathered from this view upwards, so it is walked backwards to come down from
    // the root.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

NSRect NSView::convertRectToView(const NSRect& rect, const NSView* view) const
{
    // Converts two opposite corners, since a flip swaps top and bottom. In the view of the
    // toSuperview example, { 0, 10, 20, 5 } has corners at (10, 60) and (30, 55); the height of -5
    // is then standardised to give { 10, 55, 20, 5 }.
    auto r = CGRectStandardize(rect);
    auto a = convertPointToView(r.origin, view);
    auto b = convertPointToView({ CGRectGetMaxX(r), CGRectGetMaxY(r) }, view);
    return CGRectStandardize({ a, { b.x - a.x, b.y - a.y } });
}

NSRect NSView::convertRectFromView(const NSRect& rect, const NSView* view) const
{
    auto r = CGRectStandardize(rect);
    auto a = convertPointFromView(r.origin, view);
    auto b = convertPointFromView({ CGRectGetMaxX(r), CGRectGetMaxY(r) }, view);
    return CGRectStandardize({ a, { b.x - a.x, b.y - a.y } });
}

// The point is in the superview's coordinates. Subviews are tried from last to first because later
// ones draw on top, and a part of a subview that sticks out of this view's frame can't be hit.
std::shared_ptr<NSView> NSView::hitTest(NSPoint point)
{
    if (m_hidden)
        return nullptr;
    if (!CGRectContainsPoint(m_frame, point))
        return nullptr;
    NSPoint local = fromSuperview(point);
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto subview = *it;
        if (auto hit = subview->hitTest(local))
            return hit;
    }
    return std::static_pointer_cast<NSView>(shared_from_this());
}

void NSView::addTrackingArea(const std::shared_ptr<NSTrackingArea>& area)
{
    if (area && std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area) == m_trackingAreas.end())
        m_trackingAreas.push_back(area);
}

void NSView::removeTrackingArea(const std::shared_ptr<NSTrackingArea>& area) { std::erase(m_trackingAreas, area); }

void NSView::addGestureRecognizer(const std::shared_ptr<NSGestureRecognizer>& recognizer)
{
    if (!recognizer
        || std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer)
            != m_gestureRecognizers.end())
        return;
    // A recognizer serves one view at a time. The old view lets go first, because its removal sets
    // the recognizer's view to null and would wipe out the new link if done later.
    if (auto previous = recognizer->view(); previous && previous.get() != this)
        previous->removeGestureRecognizer(recognizer);
    m_gestureRecognizers.push_back(recognizer);
    recognizer->setView(std::static_pointer_cast<NSView>(shared_from_this()));
}

void NSView::removeGestureRecognizer(const std::shared_ptr<NSGestureRecognizer>& recognizer)
{
    if (!recognizer || std::erase(m_gestureRecognizers, recognizer) == 0)
        return;
    recognizer->setView(nullptr);
}

void NSView::setAppearance(std::shared_ptr<NSAppearance> appearance)
{
    m_appearance = std::move(appearance);
    noteEffectiveAppearanceMayHaveChanged();
}

// The nearest setting wins: the view's own, then its ancestors', the window's and finally the
// application's. Setting a null appearance therefore goes back to inheriting.
std::shared_ptr<NSAppearance> NSView::effectiveAppearance() const
{
    if (m_appearance)
        return m_appearance;
    if (auto super = superview())
        return super->effectiveAppearance();
    if (auto window = this->window())
        return window->effectiveAppearance();
    return NSApplication::sharedApplication()->effectiveAppearance();
}

void NSView::viewDidChangeEffectiveAppearance()
{
    runHooks(NSViewHookedMethod::viewDidChangeEffectiveAppearance, *this);
}

void NSView::noteEffectiveAppearanceMayHaveChanged()
{
    forEachViewInTree([](NSView& view) {
        auto current = view.effectiveAppearance();
        // Compares object identity. The return ends the work for this view only; the walk still
        // goes on to its subviews, whose remembered appearance may differ.
        if (current == view.m_lastEffectiveAppearance)
            return;
        // Remembered before the callback, so a nested check from inside it doesn't report the same
        // change again.
        view.m_lastEffectiveAppearance = current;
        view.m_needsDisplay = true;
        view.viewDidChangeEffectiveAppearance();
    });
}

std::shared_ptr<NSView> NSView::viewWithTag(NSInteger tag)
{
    if (this->tag() == tag)
        return std::static_pointer_cast<NSView>(shared_from_this());
    for (auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

void NSView::setViewController(const std::shared_ptr<NSViewController>& controller) { m_viewController = controller; }

std::shared_ptr<NSResponder> NSView::nextResponder() const
{
    // A flag of its own, because an explicit responder that is null or already gone must end the
    // chain here rather than fall back to the superview.
    if (m_hasExplicitNextResponder)
        return m_explicitNextResponder.lock();
    if (auto controller = viewController())
        return controller;
    if (auto super = superview())
        return super;
    return window();
}

void NSView::setNextResponder(const std::shared_ptr<NSResponder>& responder)
{
    m_explicitNextResponder = responder;
    m_hasExplicitNextResponder = true;
}

void NSView::registerForDraggedTypes(const std::vector<std::string>& types)
{
    // Adds to the types already registered, keeping their order and leaving out duplicates.
    for (auto& type : types) {
        if (std::find(m_registeredDraggedTypes.begin(), m_registeredDraggedTypes.end(), type)
            == m_registeredDraggedTypes.end())
            m_registeredDraggedTypes.push_back(type);
    }
}

NSLayoutPriority NSView::contentCompressionResistancePriorityForOrientation(
    NSLayoutConstraintOrientation orientation) const
{
    return m_compressionResistance[orientation == NSLayoutConstraintOrientation::vertical ? 1 : 0];
}

void NSView::setContentCompressionResistancePriority(
    NSLayoutPriority priority, NSLayoutConstraintOrientation orientation)
{
    m_compressionResistance[orientation == NSLayoutConstraintOrientation::vertical ? 1 : 0] = priority;
    // It is the superview that arranges this view, so its layout is the one marked; without a
    // superview the value is just stored.
    if (auto parent = superview())
        parent->setNeedsLayout(true);
}
