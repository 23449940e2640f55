#pragma once

#include "CAAnimation.h"
#include "CATransform3D.h"
#include "CGColor.h"
#include "CGGeometry.h"
#include "NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CALayer;
class NSGraphicsContext;
typedef struct _cairo_pattern cairo_pattern_t;
class NSImage;

using CACornerMask = std::uint32_t;
inline constexpr CACornerMask kCALayerMinXMinYCorner = 1;
inline constexpr CACornerMask kCALayerMaxXMinYCorner = 2;
inline constexpr CACornerMask kCALayerMinXMaxYCorner = 4;
inline constexpr CACornerMask kCALayerMaxXMaxYCorner = 8;
inline constexpr CACornerMask kCALayerAllCorners = 15;

// Draws a layer's content when it has none of its own (views drawing into their layer).
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    virtual void drawLayerInContext(CALayer&, NSGraphicsContext&) { }
};

// A layer as a model (Core Animation): geometry, colours, corners, border, mask, transform, sublayers and the
// animations attached to it. Nothing is composited live; the renderer draws the model. The superlayer and
// the delegate are held weakly. Main thread.
class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> layer() { return makeObject<CALayer>(); }
    CALayer() = default;
    ~CALayer() override;

    // The frame is derived from bounds, position and anchor point (the transform is not applied to it).
    CGRect frame() const;
    virtual void setFrame(const CGRect&);
    CGRect bounds() const { return m_bounds; }
    virtual void setBounds(const CGRect&);
    CGPoint position() const { return m_position; }
    void setPosition(CGPoint position) { m_position = position; }
    CGPoint anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(CGPoint point) { m_anchorPoint = point; }
    CGFloat zPosition() const { return m_zPosition; }
    void setZPosition(CGFloat z) { m_zPosition = z; }

    const std::optional<CGColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<CGColor> color) { m_backgroundColor = color; }
    const std::optional<CGColor>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<CGColor> color) { m_borderColor = color; }
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width) { m_borderWidth = width; }
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat radius) { m_cornerRadius = radius; }
    CACornerMask maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(CACornerMask corners) { m_maskedCorners = corners; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    const CATransform3D& transform() const { return m_transform; }
    void setTransform(const CATransform3D& transform) { m_transform = transform; }
    const std::optional<CGColor>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<CGColor> color) { m_shadowColor = color; }
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity) { m_shadowOpacity = opacity; }
    CGFloat shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(CGFloat radius) { m_shadowRadius = radius; }
    CGSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CGSize offset) { m_shadowOffset = offset; }

    // An image drawn to fill the bounds.
    const std::shared_ptr<NSImage>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<NSImage> image) { m_contents = std::move(image); }
    CGFloat contentsScale() const { return m_contentsScale; }
    void setContentsScale(CGFloat scale) { m_contentsScale = scale; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::shared_ptr<CALayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CALayerDelegate>& delegate) { m_delegate = delegate; }

    // Hierarchy. Adding a layer that has a superlayer moves it.
    std::shared_ptr<CALayer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<CALayer>&);
    // The index is clamped to the list.
    void insertSublayer(const std::shared_ptr<CALayer>&, std::size_t index);
    void removeFromSuperlayer();
    // The layer whose opacity masks this one (its own frame in this layer's coordinates), or nullptr.
    const std::shared_ptr<CALayer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<CALayer> mask) { m_mask = std::move(mask); }

    // Marks the content as stale; the renderer asks the delegate again.
    void setNeedsDisplay() { m_needsDisplay = true; }
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    virtual void layoutSublayers() { }
    void layoutIfNeeded();

    // Animations, each under a key (an empty key gets a unique one). Adding stores a copy; one under the
    // same key is replaced (and told it did not finish). The clock completes each after its active duration.
    void addAnimation(const CAAnimationRef&, const std::string& key);
    CAAnimationRef animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();

    // Draws the layer's own content (background, contents, subclass drawing, border) into the context, in the
    // layer's bounds coordinates; the renderer walks the tree around it.
    virtual void drawInContext(NSGraphicsContext&);
    // Draws the layer and its sublayers with their geometry, opacity, masks and transforms into the context,
    // whose current transform places this layer's superlayer coordinates.
    void renderInContext(NSGraphicsContext&);
    // Narrows the context's clip to the rectangle with this layer's rounded corners (corner radius and masked
    // corners), as masksToBounds clips the layer's content.
    void clipToRoundedRect(NSGraphicsContext&, const CGRect&) const;
    // Draws the layer's shadow (its rounded bounds in the shadow colour and opacity, offset and blurred by the
    // radius) under the rectangle; nothing without a visible shadow.
    void renderShadow(NSGraphicsContext&, const CGRect&) const;
    // The same shadow shaped by what was drawn (a group's pattern, in the current user space) within the
    // rectangle, as the platform shadows a layer by its composited alpha.
    void renderShadowOfDrawing(NSGraphicsContext&, const CGRect&, cairo_pattern_t* drawing) const;

private:
    struct Attached {
        std::string key;
        CAAnimationRef animation;
        std::function<void()> transactionDone;
    };
    void finish(const CAAnimationRef&, bool finished);
    void detach(std::vector<Attached>::iterator, bool finished);
    void renderOwnContent(NSGraphicsContext&);

    CGRect m_bounds {};
    CGPoint m_position {};
    CGPoint m_anchorPoint { 0.5, 0.5 };
    CGFloat m_zPosition { 0 };
    std::optional<CGColor> m_backgroundColor;
    std::optional<CGColor> m_borderColor;
    CGFloat m_borderWidth { 0 };
    CGFloat m_cornerRadius { 0 };
    CACornerMask m_maskedCorners { kCALayerAllCorners };
    bool m_masksToBounds { false };
    float m_opacity { 1 };
    bool m_hidden { false };
    CATransform3D m_transform {};
    std::optional<CGColor> m_shadowColor;
    float m_shadowOpacity { 0 };
    CGFloat m_shadowRadius { 3 };
    CGSize m_shadowOffset { 0, -3 };
    std::shared_ptr<NSImage> m_contents;
    CGFloat m_contentsScale { 1 };
    std::string m_name;
    std::weak_ptr<CALayerDelegate> m_delegate;
    std::weak_ptr<CALayer> m_superlayer;
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    std::shared_ptr<CALayer> m_mask;
    bool m_needsDisplay { false };
    bool m_needsLayout { false };
    std::vector<Attached> m_animations;
    std::uint64_t m_nextAnimationNumber { 0 };
};

using CALayerRef = std::shared_ptr<CALayer>;
