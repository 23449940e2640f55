/*
 * Keeps a tree of layers, tracks the animations attached to each and draws the tree with cairo. An
 * added animation is copied, stored with a callback from its transaction, and ended by a timed
 * block on the main run loop or by an earlier removal; finish and detach report the stop. Drawing
 * starts at renderInContext, which sets up the coordinates, paints shadow, content, sublayers and
 * border in that order, and recurses. Animations do not alter what is drawn.
 */
#include "CALayer.h"

#include "GaussianBlur.h"

#include "CATransaction.h"
#include "Clock.h"
#include "DispatchQueue.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSRunLoop.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <fmt/format.h>
#include <functional>

namespace {

// Adds a rectangle with rounded corners (only those in the mask) to the path.
void addRoundedRect(cairo_t* cr, const CGRect& rect, CGFloat radius, CACornerMask corners)
{
    CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // At most half the shorter side, so opposite corners cannot overlap: a radius of 30 on a 100
    // by 40 rectangle becomes 20.
    CGFloat r = std::clamp(radius, CGFloat(0), std::min(w, h) / 2);
    auto rounded = [&](CACornerMask corner) { return r > 0 && (corners & corner) != 0; };
    // Without a new subpath, the first arc would be joined by a line to whatever point the path
    // had reached. The later arcs rely on that joining line to form the straight edges.
    cairo_new_sub_path(cr);
    if (rounded(kCALayerMinXMinYCorner))
        cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    else
        cairo_move_to(cr, x, y);
    if (rounded(kCALayerMaxXMinYCorner))
        cairo_arc(cr, x + w - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
    else
        cairo_line_to(cr, x + w, y);
    if (rounded(kCALayerMaxXMaxYCorner))
        cairo_arc(cr, x + w - r, y + h - r, r, 0, 0.5 * M_PI);
    else
        cairo_line_to(cr, x + w, y + h);
    if (rounded(kCALayerMinXMaxYCorner))
        cairo_arc(cr, x + r, y + h - r, r, 0.5 * M_PI, M_PI);
    else
        cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
}

void setSource(cairo_t* cr, const CGColor& color)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

} // namespace

CALayer::~CALayer()
{
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer.reset();
}

// The position is where the anchor point lies in the superlayer. With bounds of 100 by 40, anchor
// (0.5, 0.5) and position (60, 30), the frame's origin is (10, 10).
CGRect CALayer::frame() const
{
    return { { m_position.x - m_anchorPoint.x * m_bounds.size.width,
                 m_position.y - m_anchorPoint.y * m_bounds.size.height },
        m_bounds.size };
}

// The inverse of frame(): it sets the size and position but leaves the bounds origin alone, so a
// scrolled layer stays scrolled.
void CALayer::setFrame(const CGRect& rect)
{
    auto frame = CGRectStandardize(rect);
    m_bounds.size = frame.size;
    m_position
        = { frame.origin.x + m_anchorPoint.x * frame.size.width, frame.origin.y + m_anchorPoint.y * frame.size.height };
}

void CALayer::setBounds(const CGRect& bounds) { m_bounds = bounds; }

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, m_sublayers.size()); }

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index)
{
    if (!layer || layer.get() == this)
        return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    // Clamped after the removal, which may have shortened this very list: moving a layer to index
    // 3 of its own three-layer list leaves two others, so it goes in at 2.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    layer->m_superlayer = std::static_pointer_cast<CALayer>(shared_from_this());
}

void CALayer::removeFromSuperlayer()
{
    auto superlayer = m_superlayer.lock();
    m_superlayer.reset();
    if (!superlayer)
        return;
    // The superlayer's list may hold the last reference to this layer, so no member may be touched
    // after the erase.
    std::erase_if(superlayer->m_sublayers, [this](auto& layer) { return layer.get() == this; });
}

void CALayer::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before the call, so a layoutSublayers that marks the layer again keeps the mark
        // for the next pass.
        m_needsLayout = false;
        layoutSublayers();
    }
    // Iterates over a copy because a sublayer's layout may change this list.
    auto sublayers = m_sublayers;
    for (auto& sublayer : sublayers)
        sublayer->layoutIfNeeded();
}

void CALayer::addAnimation(const CAAnimationRef& animation, const std::string& requestedKey)
{
    if (!animation)
        return;
    std::string key = requestedKey.empty() ? fmt::format("animation-{}", ++m_nextAnimationNumber) : requestedKey;
    auto existing = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& a) { return a.key == key; });
    // The old animation must go first, as keys are unique within a layer.
    if (existing != m_animations.end())
        detach(existing, false);

    // Later changes to the caller's object do not reach this copy, and the delegate is handed the
    // copy, not the original.
    auto stored = animation->copy();
    m_animations.push_back({ key, stored, CATransaction::animationAdded() });

    // The begin time acts as a delay from now, with negative values taken as 0. Added at 100 with
    // a begin time of 0.5 and an active duration of 3, the animation finishes at 103.5.
    double start = Clock::current()->now() + std::max(stored->beginTime(), 0.0);
    double active = stored->activeDuration(CATransaction::animationDuration());
    // The blocks hold weak references, so a pending completion keeps neither a discarded layer nor
    // a removed animation alive.
    std::weak_ptr<CALayer> weakLayer = std::static_pointer_cast<CALayer>(shared_from_this());
    std::weak_ptr<CAAnimation> weakAnimation = stored;
    auto runLoop = NSRunLoop::mainRunLoop();
    runLoop->performBlock([weakAnimation] {
        if (auto animation = weakAnimation.lock())
            if (auto delegate = animation->delegate())
                delegate->animationDidStart(animation);
    });
    // An endlessly repeating animation gets no completion block and stays until it is removed or
    // replaced.
    if (std::isfinite(active)) {
        runLoop->performBlock(
            [weakLayer, weakAnimation] {
                auto layer = weakLayer.lock();
                auto animation = weakAnimation.lock();
                if (layer && animation)
                    layer->finish(animation, true);
            },
            { .time = start + active });
    }
}

void CALayer::finish(const CAAnimationRef& animation, bool finished)
{
    // Searched by identity, not by key, so the timer of a replaced animation cannot end its
    // successor under the same key.
    auto it = std::find_if(
        m_animations.begin(), m_animations.end(), [&](auto& attached) { return attached.animation == animation; });
    if (it == m_animations.end())
        return;
    if (animation->isRemovedOnCompletion()) {
        detach(it, finished);
        return;
    }
    // Stays attached (holding its end state) but has stopped as far as its delegate and transaction go.
    auto done = std::move(it->transactionDone);
    // An empty callback marks the stop as reported, which keeps detach from reporting it again. It
    // is moved out before the delegate runs, since the delegate may change the list and invalidate
    // the iterator.
    it->transactionDone = nullptr;
    if (auto delegate = animation->delegate())
        delegate->animationDidStop(animation, finished);
    if (done)
        done();
}

void CALayer::detach(std::vector<Attached>::iterator it, bool finished)
{
    // Taken out of the list before anyone is told, so a delegate that adds or removes animations
    // finds the list consistent.
    Attached attached = std::move(*it);
    m_animations.erase(it);
    if (!attached.transactionDone)
        return; // its stop was already reported
    auto notify = [attached = std::move(attached), finished] {
        if (auto delegate = attached.animation->delegate())
            delegate->animationDidStop(attached.animation, finished);
        attached.transactionDone();
    };
    // A removal is reported on the next turn of the run loop, as the platform does.
    if (finished)
        notify();
    else
        DispatchQueue::main()->async(std::move(notify));
}

CAAnimationRef CALayer::animationForKey(const std::string& key) const
{
    for (auto& attached : m_animations)
        if (attached.key == key)
            return attached.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& attached : m_animations)
        keys.push_back(attached.key);
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& a) { return a.key == key; });
    if (it != m_animations.end())
        detach(it, false);
}

void CALayer::removeAllAnimations()
{
    // Each detach erases one entry, and with finished false the notifications are queued, not run
    // inside this loop.
    while (!m_animations.empty())
        detach(m_animations.begin(), false);
}

// The default hands the drawing to the delegate, if it still exists; a subclass overrides this to
// draw for itself.
void CALayer::drawInContext(NSGraphicsContext& context)
{
    if (auto delegate = m_delegate.lock())
        delegate->drawLayerInContext(*this, context);
}

void CALayer::renderOwnContent(NSGraphicsContext& context)
{
    cairo_t* cr = context.cairo();
    CGRect box { { m_bounds.origin }, m_bounds.size };
    if (m_backgroundColor && m_backgroundColor->alpha > 0) {
        addRoundedRect(cr, box, m_cornerRadius, m_maskedCorners);
        setSource(cr, *m_backgroundColor);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_fill(cr);
    }
    if (m_contents)
        m_contents->drawInRect(box);
    // Keeps clips, transforms and other state set by the delegate or subclass from leaking into
    // the sublayers drawn next.
    context.saveGraphicsState();
    drawInContext(context);
    context.restoreGraphicsState();
    m_needsDisplay = false;
}

void CALayer::clipToRoundedRect(NSGraphicsContext& context, const CGRect& rect) const
{
    cairo_t* cr = context.cairo();
    // Drops any leftover path, which would otherwise become part of the clip. The clip lasts until
    // the caller restores the cairo state, so callers save it first.
    cairo_new_path(cr);
    addRoundedRect(cr, rect, m_cornerRadius, m_maskedCorners);
    cairo_clip(cr);
}

namespace {

// Paints the shape (drawn by `fill` in the current user space) as a blurred shadow of the layer.
void paintShadow(cairo_t* cr, const CGRect& rect, const CGColor& color, float opacity, CGFloat radius, CGSize offset,
    bool flipped, const std::function<void(cairo_t*)>& fill)
{
    // The offset is upward in an unflipped drawing, as on the platform.
    CGFloat dy = flipped ? -offset.height : offset.height;
    // Leaves room for the blur to spread beyond the shape: a radius of 3 pads each side by 7.
    CGFloat pad = std::max<CGFloat>(radius * 2, 0) + 1;
    CGRect box = CGRectInset(CGRectOffset(rect, offset.width, dy), -pad, -pad);
    double scale = GaussianBlur::deviceScale(cr);
    // The surface is sized in device pixels to stay sharp on scaled output. A 100 by 40 rectangle
    // with radius 3 at scale 2 has a box of 114 by 54 and a surface of 228 by 108.
    int width = int(std::ceil(box.size.width * scale)), height = int(std::ceil(box.size.height * scale));
    if (width <= 0 || height <= 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* shadow = cairo_create(surface);
    cairo_scale(shadow, scale, scale);
    // Puts the box's corner at the surface's origin and moves the shape by the offset. With x 10,
    // offset 5 and pad 7, the box starts at 8 and the shape lands at 10 - 8 + 5 = 7, just inside
    // the padding.
    cairo_translate(shadow, -box.origin.x + offset.width, -box.origin.y + dy);
    cairo_set_source_rgba(shadow, color.red, color.green, color.blue, color.alpha * opacity);
    fill(shadow);
    cairo_destroy(shadow);
    GaussianBlur::blurImageSurface(surface, radius * scale);
    cairo_save(cr);
    cairo_translate(cr, box.origin.x, box.origin.y);
    // Undoes the device scale, so one surface pixel covers one device pixel.
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

} // namespace

void CALayer::renderShadow(NSGraphicsContext& context, const CGRect& rect) const
{
    // The default shadow opacity is 0, so a layer casts no shadow until one is set. Writing the
    // test as a negation also rejects NaN.
    if (!m_shadowColor || !(m_shadowOpacity > 0) || m_shadowColor->alpha <= 0 || CGRectIsEmpty(rect))
        return;
    paintShadow(context.cairo(), rect, *m_shadowColor, m_shadowOpacity, m_shadowRadius, m_shadowOffset,
        context.isFlipped(), [&](cairo_t* cr) {
            addRoundedRect(cr, rect, m_cornerRadius, m_maskedCorners);
            cairo_fill(cr);
        });
}

void CALayer::renderShadowOfDrawing(NSGraphicsContext& context, const CGRect& rect, cairo_pattern_t* drawing) const
{
    if (!m_shadowColor || !(m_shadowOpacity > 0) || m_shadowColor->alpha <= 0 || CGRectIsEmpty(rect) || !drawing)
        return;
    // The group's pattern is placed in the user space it was drawn in, which the shadow context keeps.
    paintShadow(context.cairo(), rect, *m_shadowColor, m_shadowOpacity, m_shadowRadius, m_shadowOffset,
        context.isFlipped(), [&](cairo_t* cr) { cairo_mask(cr, drawing); });
}

// Entered with the superlayer's coordinates in force. The cairo state is saved here and restored
// at the end, so siblings do not inherit this layer's transform.
void CALayer::renderInContext(NSGraphicsContext& context)
{
    if (m_hidden || !(m_opacity > 0))
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);

    auto affine = CATransform3DGetAffineTransform(m_transform);
    cairo_matrix_t transform { affine.a, affine.b, affine.c, affine.d, affine.tx, affine.ty };
    cairo_translate(cr, m_position.x, m_position.y);
    // A matrix that cannot be inverted would put the cairo context into a lasting error state and
    // stop all later drawing, so it is not applied.
    if (!CATransform3DIsIdentity(m_transform) && affine.a * affine.d - affine.b * affine.c != 0)
        cairo_transform(cr, &transform);
    // After this step drawing uses bounds coordinates, and the transform turns about the anchor
    // point. A bounds origin of (0, 15) shifts the content by -15 in y.
    cairo_translate(cr, -m_anchorPoint.x * m_bounds.size.width - m_bounds.origin.x,
        -m_anchorPoint.y * m_bounds.size.height - m_bounds.origin.y);

    // Opacity applies to the finished group, so overlapping sublayers do not show through one
    // another. The mask group is opened inside the fade group and must be closed first.
    bool fade = m_opacity < 1;
    if (fade)
        cairo_push_group(cr);
    if (m_mask)
        cairo_push_group(cr);

    CGRect box = m_bounds;
    // Painted before the clip below, so masksToBounds does not cut the shadow off.
    renderShadow(context, box);
    cairo_save(cr);
    if (m_masksToBounds)
        clipToRoundedRect(context, box);
    renderOwnContent(context);
    // Sorts a copy, leaving the sublayer list in its own order. The stable sort keeps that order
    // for equal z positions, so later siblings are drawn on top.
    auto sublayers = m_sublayers;
    std::stable_sort(
        sublayers.begin(), sublayers.end(), [](auto& a, auto& b) { return a->zPosition() < b->zPosition(); });
    for (auto& sublayer : sublayers)
        sublayer->renderInContext(context);
    // Ends the rounded clip, so the border is drawn over the sublayers without being clipped by
    // it.
    cairo_restore(cr);
    if (m_borderWidth > 0 && m_borderColor) {
        // A stroke is centred on its path, so insetting by half the width keeps it within the
        // bounds. With width 4 and corner radius 10, the path lies 2 inside with radius 8 and the
        // outer edge still curves at 10.
        CGFloat inset = m_borderWidth / 2;
        CGRect inner = CGRectInset(box, inset, inset);
        if (!CGRectIsNull(inner)) {
            addRoundedRect(cr, inner, std::max(m_cornerRadius - inset, CGFloat(0)), m_maskedCorners);
            setSource(cr, *m_borderColor);
            cairo_set_line_width(cr, m_borderWidth);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_stroke(cr);
        }
    }

    if (m_mask) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        // The mask is drawn into a group of its own in this layer's bounds coordinates; its alpha
        // then decides how much of the content shows.
        cairo_push_group(cr);
        m_mask->renderInContext(context);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, mask);
        // Popping a group hands its pattern to the caller, so both must be destroyed here.
        cairo_pattern_destroy(mask);
        cairo_pattern_destroy(content);
    }
    if (fade) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, m_opacity);
    }
    cairo_restore(cr);
}
