#include "GaussianBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <pixman.h>
#include <vector>

namespace GaussianBlur {

double deviceScale(cairo_t* cr)
{
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    return std::max(std::hypot(dx, dy), 1e-6);
}

namespace {

    // The convolution's cost grows with the square of the radius; beyond this the image is blurred at a reduced
    // size and scaled back, which a Gaussian's smoothness hides.
    constexpr double kDirectRadius = 3;

    void convolve(cairo_surface_t* surface, double radius);

    // Paints the source over the whole target, scaled to fit, replacing what was there.
    void paintScaled(cairo_surface_t* target, cairo_surface_t* source, cairo_filter_t filter)
    {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, double(cairo_image_surface_get_width(target)) / cairo_image_surface_get_width(source),
            double(cairo_image_surface_get_height(target)) / cairo_image_surface_get_height(source));
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }

    // Blurs through an image scaled down so that the radius becomes small, then scales the result back up.
    void blurReduced(cairo_surface_t* surface, double radius)
    {
        double factor = radius / kDirectRadius;
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        cairo_surface_t* reduced = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
            std::max(1, int(std::ceil(width / factor))), std::max(1, int(std::ceil(height / factor))));
        paintScaled(reduced, surface, CAIRO_FILTER_GOOD);
        convolve(reduced, kDirectRadius);
        paintScaled(surface, reduced, CAIRO_FILTER_BILINEAR);
        cairo_surface_destroy(reduced);
    }

} // namespace

void blurImageSurface(cairo_surface_t* surface, double radius)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || radius < 0.5)
        return;
    if (radius > kDirectRadius)
        blurReduced(surface, radius);
    else
        convolve(surface, radius);
}

namespace {

    void convolve(cairo_surface_t* surface, double radius)
    {
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        if (!data || width <= 0 || height <= 0)
            return;
        // pixman's Gaussian sample kernel spans about four standard deviations of the scale; a shadow's radius
        // is about two of them.
        int count = 0;
        pixman_fixed_t scale = pixman_double_to_fixed(std::max(radius / 2, 0.5));
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(&count, scale, scale, PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
        if (!params)
            return;
        std::vector<uint32_t> copy(std::size_t(stride / 4) * std::size_t(height));
        std::memcpy(copy.data(), data, std::size_t(stride) * std::size_t(height));
        pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, copy.data(), stride);
        pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, data, stride);
        if (source && target) {
            pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height);
        }
        if (source)
            pixman_image_unref(source);
        if (target)
            pixman_image_unref(target);
        free(params);
        cairo_surface_mark_dirty(surface);
    }

} // namespace

namespace {

    // The last few blurred backdrops with the pixels they were made from: while nothing behind a visual-effect
    // view changes, its blur is reused instead of made again. Exact: the pixels are compared in full.
    class BackdropCache {
    public:
        ~BackdropCache()
        {
            for (auto& entry : m_entries)
                cairo_surface_destroy(entry.blurred);
        }
        // A new reference to the blur of the region's pixels at the radius, made when not kept.
        cairo_surface_t* blurred(cairo_surface_t* region, double radius)
        {
            int width = cairo_image_surface_get_width(region), height = cairo_image_surface_get_height(region);
            int stride = cairo_image_surface_get_stride(region);
            const unsigned char* data = cairo_image_surface_get_data(region);
            std::size_t bytes = std::size_t(stride) * std::size_t(height);
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->width == width && it->height == height && it->radius == radius
                    && std::memcmp(it->source.data(), data, bytes) == 0) {
                    std::rotate(m_entries.begin(), it, it + 1);
                    return cairo_surface_reference(m_entries.front().blurred);
                }
            }
            Entry entry { width, height, radius, std::vector<unsigned char>(data, data + bytes), nullptr };
            blurImageSurface(region, radius);
            entry.blurred = cairo_surface_reference(region);
            if (m_entries.size() == kEntries) {
                cairo_surface_destroy(m_entries.back().blurred);
                m_entries.pop_back();
            }
            m_entries.insert(m_entries.begin(), std::move(entry));
            return cairo_surface_reference(region);
        }

    private:
        static constexpr std::size_t kEntries = 4;
        struct Entry {
            int width, height;
            double radius;
            std::vector<unsigned char> source;
            cairo_surface_t* blurred;
        };
        std::vector<Entry> m_entries;
    };

} // namespace

void blurBehind(cairo_t* cr, const CGRect& rect, double radius)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    // The rectangle in the target's pixels (the group target may sit at an offset).
    double x0 = rect.origin.x, y0 = rect.origin.y, x1 = rect.origin.x + rect.size.width,
           y1 = rect.origin.y + rect.size.height;
    double xs[4] = { x0, x1, x0, x1 }, ys[4] = { y0, y0, y1, y1 };
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        left = std::min(left, xs[i]), right = std::max(right, xs[i]);
        top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
    }
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    int l = std::clamp(int(std::floor(left + offsetX)), 0, width),
        r = std::clamp(int(std::ceil(right + offsetX)), 0, width);
    int t = std::clamp(int(std::floor(top + offsetY)), 0, height),
        b = std::clamp(int(std::ceil(bottom + offsetY)), 0, height);
    if (r - l < 2 || b - t < 2)
        return;
    cairo_surface_flush(target);
    int stride = cairo_image_surface_get_stride(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    // A blur of one uniform colour (nothing behind, or a flat backdrop) changes nothing.
    auto first = *reinterpret_cast<const uint32_t*>(data + t * stride + l * 4);
    bool uniform = true;
    for (int row = t; row < b && uniform; ++row) {
        auto* pixels = reinterpret_cast<const uint32_t*>(data + row * stride) + l;
        uniform = std::all_of(pixels, pixels + (r - l), [first](uint32_t pixel) { return pixel == first; });
    }
    if (uniform)
        return;
    cairo_surface_t* region = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r - l, b - t);
    int regionStride = cairo_image_surface_get_stride(region);
    unsigned char* regionData = cairo_image_surface_get_data(region);
    for (int row = 0; row < b - t; ++row)
        std::memcpy(regionData + row * regionStride, data + (t + row) * stride + l * 4, std::size_t(r - l) * 4);
    cairo_surface_mark_dirty(region);
    thread_local BackdropCache cache;
    cairo_surface_t* blurred = cache.blurred(region, radius * deviceScale(cr));
    cairo_surface_destroy(region);
    region = blurred;
    // Painted back through the context, so its clip (rounded corners) holds.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, region, l - offsetX, t - offsetY);
    cairo_rectangle(cr, l - offsetX, t - offsetY, r - l, b - t);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(region);
}

} // namespace GaussianBlur
