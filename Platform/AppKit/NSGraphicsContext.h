#pragma once

#include "CGColor.h"
#include "CGGeometry.h"
#include "NSObject.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class NSBitmapImageRep;

enum class NSCompositingOperation {
    clear,
    copy,
    sourceOver,
    sourceIn,
    sourceOut,
    sourceAtop,
    destinationOver,
    destinationIn,
    destinationOut,
    destinationAtop,
    XOR,
    plusLighter,
    multiply,
};

// A drawing destination: a transparent bitmap of a size in points at a scale (pixels per point), drawn with
// cairo. Unflipped contexts have their origin at the bottom left with y growing upwards, flipped ones at the top
// left. Keeps a stack of graphics states (transform, clip, colours, compositing). One context per drawing job,
// used on one thread at a time; each thread has its own current context.
class NSGraphicsContext : public NSObject {
public:
    struct Options {
        NSSize size {};
        CGFloat scale { 1 };
        bool flipped { false };
    };
    // nullptr when the bitmap cannot be made (no or absurd size).
    static std::shared_ptr<NSGraphicsContext> bitmapContext(const Options&);
    ~NSGraphicsContext() override;

    // The context that drawing on this thread goes to, or nullptr.
    static std::shared_ptr<NSGraphicsContext> currentContext();
    static void setCurrentContext(std::shared_ptr<NSGraphicsContext>);

    NSSize size() const { return m_options.size; }
    CGFloat scale() const { return m_options.scale; }
    // Whether drawing in the current user space runs y-down. Starts as the context was made; a view tree sets it
    // for each view it draws (a flipped view inside an unflipped context), and text and images follow it.
    bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped) { m_flipped = flipped; }
    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }

    void saveGraphicsState();
    // Does nothing when no state is saved.
    void restoreGraphicsState();

    // The current transform, from user space to the context's base point space.
    CGAffineTransform CTM() const;
    // Applies the transform before the current one (as the platform's concat does).
    void concatCTM(const CGAffineTransform&);
    void translateBy(CGFloat dx, CGFloat dy);
    void scaleBy(CGFloat sx, CGFloat sy);
    void rotateBy(CGFloat radians);
    // Intersects the clip with the rectangle (in user space).
    void clipToRect(const NSRect&);

    const CGColor& fillColor() const { return m_state.fill; }
    const CGColor& strokeColor() const { return m_state.stroke; }
    void setFillColor(const CGColor& color) { m_state.fill = color; }
    void setStrokeColor(const CGColor& color) { m_state.stroke = color; }
    NSCompositingOperation compositingOperation() const { return m_state.operation; }
    void setCompositingOperation(NSCompositingOperation operation) { m_state.operation = operation; }

    // Whether shapes are drawn with smoothed edges (on by default); part of the saved graphics state.
    bool shouldAntialias() const;
    void setShouldAntialias(bool);

    // Fills the rectangle with the fill colour and the compositing operation.
    void fillRect(const NSRect&);
    // Clears everything to transparent (ignores clip and transform).
    void clear();
    // Drawing between begin and end goes to a fresh transparent layer that is then composited as one (so a
    // clear fill inside it punches only that layer); the graphics state is saved and restored around it.
    void beginTransparencyLayer();
    // Does nothing without a layer begun.
    void endTransparencyLayer();

    // The pixels drawn so far, as an RGBA bitmap whose size in points is the context's.
    std::shared_ptr<NSBitmapImageRep> bitmapImageRep();
    // The same for a finished drawing, without a copy: the bitmap takes the pixels and the context draws
    // nothing more.
    std::shared_ptr<NSBitmapImageRep> takeBitmapImageRep();

    // The backend, for the drawing classes of this library.
    cairo_t* cairo() const { return m_cairo; }
    cairo_surface_t* surface() const { return m_surface; }
    // Applies the colour and compositing operation as cairo's source and operator.
    void applyFill() const;
    void applyStroke() const;
    void applyOperation() const;

    using Pixels = std::shared_ptr<std::vector<std::uint32_t>>;
    NSGraphicsContext(const Options&, int pixelsWide, int pixelsHigh, Pixels);

private:
    struct State {
        CGColor fill { 0, 0, 0, 1 };
        CGColor stroke { 0, 0, 0, 1 };
        NSCompositingOperation operation { NSCompositingOperation::sourceOver };
    };
    Options m_options;
    bool m_flipped;
    int m_pixelsWide;
    int m_pixelsHigh;
    // The surface's rows, packed (4 × pixelsWide bytes each).
    Pixels m_pixels;
    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
    State m_state;
    std::vector<State> m_savedStates;
    int m_transparencyLayers { 0 };
};

// Makes a context current on this thread for the life of the object, then restores the previous one.
class NSGraphicsContextScope {
public:
    explicit NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext>);
    ~NSGraphicsContextScope();
    NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
    NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;

private:
    std::shared_ptr<NSGraphicsContext> m_previous;
};

// Fills the rectangle in the current context with its fill colour, replacing what is there (copy), as the
// platform's function does; does nothing without a context.
void NSRectFill(const NSRect&);
void NSRectFillUsingOperation(const NSRect&, NSCompositingOperation);
