/*
 * Draws with cairo into a bitmap whose pixel buffer comes from a pool, and keeps one current
 * context per thread. bitmapContext checks the size and takes a buffer, the constructor clears it
 * and sets the base transform, and after drawing the pixels are copied out or handed over.
 * Transform, clip and antialiasing live in cairo, while colours and compositing operation live in
 * m_state and reach cairo through the apply methods. Saving and restoring therefore has to move
 * both together.
 */
#include "NSGraphicsContext.h"

#include "NSBitmapImageRep.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <mutex>

namespace {

// A strong reference: a context stays alive for as long as it is current on a thread.
thread_local std::shared_ptr<NSGraphicsContext> t_currentContext;

// Both limits are needed: a square at the side limit would have over a billion pixels, while 1 <<
// 26 pixels take 256 MiB at four bytes each.
constexpr int kMaximumSide = 32767;
constexpr long kMaximumPixels = 1L << 26;

cairo_operator_t cairoOperator(NSCompositingOperation operation)
{
    switch (operation) {
    case NSCompositingOperation::clear:
        return CAIRO_OPERATOR_CLEAR;
    case NSCompositingOperation::copy:
        return CAIRO_OPERATOR_SOURCE;
    case NSCompositingOperation::sourceOver:
        return CAIRO_OPERATOR_OVER;
    case NSCompositingOperation::sourceIn:
        return CAIRO_OPERATOR_IN;
    case NSCompositingOperation::sourceOut:
        return CAIRO_OPERATOR_OUT;
    case NSCompositingOperation::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case NSCompositingOperation::destinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case NSCompositingOperation::destinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case NSCompositingOperation::destinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case NSCompositingOperation::destinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case NSCompositingOperation::XOR:
        return CAIRO_OPERATOR_XOR;
    case NSCompositingOperation::plusLighter:
        return CAIRO_OPERATOR_ADD;
    case NSCompositingOperation::multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    }
    return CAIRO_OPERATOR_OVER;
}

// The transform from the context's point space (origin per flippedness) to device pixels.
cairo_matrix_t baseMatrix(const NSGraphicsContext::Options& options)
{
    cairo_matrix_t matrix;
    // Each later cairo call applies before the earlier ones, so a point is flipped first and
    // scaled last. Unflipped, 100 points high at scale 2, y = 10 lands on device row (100 - 10) ×
    // 2 = 180.
    cairo_matrix_init_scale(&matrix, options.scale, options.scale);
    if (!options.flipped) {
        cairo_matrix_translate(&matrix, 0, options.size.height);
        cairo_matrix_scale(&matrix, 1, -1);
    }
    return matrix;
}

// Pixel buffers of finished drawings, kept for the next context of the same size once nothing uses them: a
// window drawn frame after frame reuses memory already paged in instead of faulting in a fresh buffer each time.
class PixelBufferPool {
public:
    static PixelBufferPool& shared()
    {
        // Never destroyed: a bitmap may hand its buffer back during the process's exit.
        static auto* pool = new PixelBufferPool();
        return *pool;
    }

    // A buffer of the count, not cleared.
    NSGraphicsContext::Pixels take(std::size_t count)
    {
        std::unique_ptr<std::vector<std::uint32_t>> buffer;
        {
            // The lock covers only the search, so allocating a new buffer does not hold up other
            // threads.
            std::lock_guard lock(m_mutex);
            auto found
                = std::find_if(m_spare.begin(), m_spare.end(), [count](auto& spare) { return spare->size() == count; });
            if (found != m_spare.end()) {
                buffer = std::move(*found);
                m_spare.erase(found);
            }
        }
        if (!buffer)
            buffer = std::make_unique<std::vector<std::uint32_t>>(count, 0);
        // The deleter puts the buffer back in the pool instead of freeing it, on whichever thread
        // drops the last reference; hence the mutex.
        return { buffer.release(), [](std::vector<std::uint32_t>* done) { shared().giveBack(done); } };
    }

private:
    // Small buffers cost little to make; a few window-sized ones cover the windows and sheets drawn in turn,
    // and a huge one is not worth holding on to.
    static constexpr std::size_t kSmallest = 64 * 1024;
    // Counted in pixels of four bytes: buffers from 256 KiB to 32 MiB are kept, so the pool holds
    // at most 96 MiB.
    static constexpr std::size_t kLargest = 8 * 1024 * 1024;
    static constexpr std::size_t kKept = 3;

    void giveBack(std::vector<std::uint32_t>* done)
    {
        // Takes ownership at once, so a buffer outside the size range is freed by the early
        // return.
        std::unique_ptr<std::vector<std::uint32_t>> buffer(done);
        if (buffer->size() < kSmallest || buffer->size() > kLargest)
            return;
        std::lock_guard lock(m_mutex);
        // New buffers join at the back, so the front one has been spare the longest and makes
        // room.
        if (m_spare.size() == kKept)
            m_spare.erase(m_spare.begin());
        m_spare.push_back(std::move(buffer));
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::vector<std::uint32_t>>> m_spare;
};

} // namespace

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::bitmapContext(const Options& options)
{
    // The comparisons are negated so that NaN fails them too.
    if (!(options.scale > 0) || !std::isfinite(options.scale) || !(options.size.width > 0)
        || !(options.size.height > 0))
        return nullptr;
    // Part of a pixel rounds up to a whole one. The small subtraction absorbs floating-point
    // error: 100 points at scale 1.1 come out just above 110 and would otherwise make 111 pixels.
    double wide = std::ceil(options.size.width * options.scale - 1e-9);
    double high = std::ceil(options.size.height * options.scale - 1e-9);
    // Checked while still double, since converting an infinite or huge value to int would be
    // undefined.
    if (!(wide <= kMaximumSide) || !(high <= kMaximumSide) || wide * high > kMaximumPixels)
        return nullptr;
    auto context = std::make_shared<NSGraphicsContext>(
        options, int(wide), int(high), PixelBufferPool::shared().take(std::size_t(wide) * std::size_t(high)));
    // cairo reports failure through a surface in an error state, not a null pointer.
    if (cairo_surface_status(context->m_surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return context;
}

// The initialisers depend on the declaration order: the surface borrows the memory of m_pixels,
// and m_cairo draws on the surface. Reordering those members would use them before they are set.
NSGraphicsContext::NSGraphicsContext(const Options& options, int pixelsWide, int pixelsHigh, Pixels pixels)
    : m_options(options)
    , m_flipped(options.flipped)
    , m_pixelsWide(pixelsWide)
    , m_pixelsHigh(pixelsHigh)
    , m_pixels(std::move(pixels))
    // Packed rows: cairo's stride for 32-bit pixels is always four bytes a pixel.
    , m_surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_pixels->data()),
          CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh, pixelsWide * 4))
    , m_cairo(cairo_create(m_surface))
{
    // Cleared through cairo, which then knows the surface is clear and draws the first layer of a fresh
    // bitmap exactly as it would on a surface of its own (a recycled buffer holds an older drawing).
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m_cairo);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
    cairo_matrix_t base = baseMatrix(m_options);
    cairo_set_matrix(m_cairo, &base);
}

NSGraphicsContext::~NSGraphicsContext()
{
    // Runs before m_pixels is destroyed, so this context's cairo objects are released before its
    // hold on their memory.
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::currentContext() { return t_currentContext; }

void NSGraphicsContext::setCurrentContext(std::shared_ptr<NSGraphicsContext> context)
{
    t_currentContext = std::move(context);
}

void NSGraphicsContext::saveGraphicsState()
{
    // The two stacks grow and shrink together. The flipped flag is in neither, so whoever changes
    // it must put it back.
    cairo_save(m_cairo);
    m_savedStates.push_back(m_state);
}

void NSGraphicsContext::restoreGraphicsState()
{
    // A cairo_restore without a matching save would put cairo into an error state, and later
    // drawing would do nothing.
    if (m_savedStates.empty())
        return;
    cairo_restore(m_cairo);
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
}

bool NSGraphicsContext::shouldAntialias() const { return cairo_get_antialias(m_cairo) != CAIRO_ANTIALIAS_NONE; }

void NSGraphicsContext::setShouldAntialias(bool antialias)
{
    cairo_set_antialias(m_cairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

CGAffineTransform NSGraphicsContext::CTM() const
{
    cairo_matrix_t current;
    cairo_get_matrix(m_cairo, &current);
    // The current matrix maps user space to pixels; following it with the inverse of the base
    // takes out the scale and the flip, so a fresh context reports the identity.
    cairo_matrix_t inverseBase = baseMatrix(m_options);
    cairo_matrix_invert(&inverseBase);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &current, &inverseBase);
    return { result.xx, result.yx, result.xy, result.yy, result.x0, result.y0 };
}

void NSGraphicsContext::concatCTM(const CGAffineTransform& t)
{
    // A scratch copy, because cairo inverts in place. scaleBy(0, 1), for one, has no inverse and
    // is ignored.
    cairo_matrix_t matrix { t.a, t.b, t.c, t.d, t.tx, t.ty };
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS)
        return; // a degenerate transform would put cairo into an error state
    cairo_matrix_t forward { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(m_cairo, &forward);
}

void NSGraphicsContext::translateBy(CGFloat dx, CGFloat dy) { concatCTM(CGAffineTransformMakeTranslation(dx, dy)); }

void NSGraphicsContext::scaleBy(CGFloat sx, CGFloat sy) { concatCTM(CGAffineTransformMakeScale(sx, sy)); }

void NSGraphicsContext::rotateBy(CGFloat radians) { concatCTM(CGAffineTransformMakeRotation(radians)); }

void NSGraphicsContext::clipToRect(const NSRect& rect)
{
    CGRect r = CGRectStandardize(rect);
    // A null rectangle becomes an empty clip, which shuts out all drawing until the state is
    // restored.
    if (CGRectIsNull(r))
        r = CGRectZero;
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(m_cairo);
}

void NSGraphicsContext::applyOperation() const { cairo_set_operator(m_cairo, cairoOperator(m_state.operation)); }

void NSGraphicsContext::applyFill() const
{
    cairo_set_source_rgba(m_cairo, m_state.fill.red, m_state.fill.green, m_state.fill.blue, m_state.fill.alpha);
    applyOperation();
}

void NSGraphicsContext::applyStroke() const
{
    cairo_set_source_rgba(m_cairo, m_state.stroke.red, m_state.stroke.green, m_state.stroke.blue, m_state.stroke.alpha);
    applyOperation();
}

void NSGraphicsContext::fillRect(const NSRect& rect)
{
    CGRect r = CGRectStandardize(rect);
    if (CGRectIsEmpty(r))
        return;
    // Clipping and painting, rather than filling a path, confines operators such as sourceIn,
    // which in cairo also change pixels outside a filled shape.
    cairo_save(m_cairo);
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(m_cairo);
    applyFill();
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
}

void NSGraphicsContext::beginTransparencyLayer()
{
    // Saved before the group is pushed, so endTransparencyLayer can undo the two in reverse. Saves
    // made inside the layer must be restored before it ends.
    saveGraphicsState();
    cairo_push_group(m_cairo);
    ++m_transparencyLayers;
}

void NSGraphicsContext::endTransparencyLayer()
{
    if (m_transparencyLayers == 0)
        return;
    --m_transparencyLayers;
    // Popping also brings back cairo's state from the push, so the layer is composited under the
    // clip that held at the start, and with OVER whatever operation the caller has set.
    cairo_pop_group_to_source(m_cairo);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
    cairo_paint(m_cairo);
    restoreGraphicsState();
}

void NSGraphicsContext::clear()
{
    cairo_save(m_cairo);
    // Painting ignores the transform, so only the clip has to be lifted.
    cairo_reset_clip(m_cairo);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
}

std::shared_ptr<NSBitmapImageRep> NSGraphicsContext::bitmapImageRep()
{
    if (!m_pixels)
        return nullptr;
    // Makes cairo finish pending drawing before the memory is read directly.
    cairo_surface_flush(m_surface);
    auto rep = NSBitmapImageRep::fromPremultipliedARGB(
        cairo_image_surface_get_data(m_surface), m_pixelsWide, m_pixelsHigh, cairo_image_surface_get_stride(m_surface));
    // The bitmap counts pixels, so it is told its size in points: 200 pixels at scale 2 are 100
    // points.
    if (rep)
        rep->setSize(m_options.size);
    return rep;
}

std::shared_ptr<NSBitmapImageRep> NSGraphicsContext::takeBitmapImageRep()
{
    if (!m_pixels)
        return nullptr;
    // Ends cairo's use of the memory before the buffer changes owner. The move leaves m_pixels
    // null, so later requests for a bitmap return nullptr.
    cairo_surface_finish(m_surface);
    auto rep = NSBitmapImageRep::fromPremultipliedARGB(std::move(m_pixels), m_pixelsWide, m_pixelsHigh);
    if (rep)
        rep->setSize(m_options.size);
    return rep;
}

// Nested scopes must end in reverse order on the thread that made them. A null context is allowed
// and leaves the thread without one.
NSGraphicsContextScope::NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context)
    : m_previous(t_currentContext)
{
    t_currentContext = std::move(context);
}

NSGraphicsContextScope::~NSGraphicsContextScope() { t_currentContext = std::move(m_previous); }

void NSRectFill(const NSRect& rect) { NSRectFillUsingOperation(rect, NSCompositingOperation::copy); }

void NSRectFillUsingOperation(const NSRect& rect, NSCompositingOperation operation)
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    // fillRect takes the operation from the context's state, so it is lent for one fill and then
    // put back.
    auto previous = context->compositingOperation();
    context->setCompositingOperation(operation);
    context->fillRect(rect);
    context->setCompositingOperation(previous);
}
