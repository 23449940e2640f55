/*
 * Loads, caches, composes and draws images made of bitmap representations with a shared size in
 * points. Named images come from a replaceable resolver through a cache. lockFocus makes a bitmap
 * context current, starting from the present picture, and unlockFocus turns its pixels into the
 * sole representation; imageWithSize and tintedWithColor build on that pair. drawInRect chooses a
 * representation by the device pixels to cover and maps it onto the destination.
 */
#include "NSImage.h"

#include "ImageCodec.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSColor.h"
#include "NSScreen.h"
#include "NSString.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace {

// Guards both s_resolver and s_namedImages.
std::mutex s_namedMutex;
// A name with an extension is looked up as it stands, with no other type tried. Without one, the
// first type found in the list decides, even if that file then fails to load.
std::shared_ptr<NSImage> mainBundleImage(const std::string& name)
{
    auto bundle = NSBundle::mainBundle();
    auto extension = NSString::pathExtension(name);
    if (!extension.empty()) {
        auto path = bundle->pathForResource(NSString::deletingPathExtension(name), extension);
        return path ? NSImage::imageWithContentsOfFile(*path) : nullptr;
    }
    for (const char* type : { "png", "tiff", "jpg", "jpeg" }) {
        if (auto path = bundle->pathForResource(name, type))
            return NSImage::imageWithContentsOfFile(*path);
    }
    return nullptr;
}

NSImage::NamedImageResolver s_resolver = mainBundleImage;
std::map<std::string, std::shared_ptr<NSImage>> s_namedImages;

CGFloat focusScale()
{
    auto screen = NSScreen::mainScreen();
    return screen ? screen->backingScaleFactor() : 1;
}

} // namespace

NSImage::NSImage(NSSize size)
    : m_size(size)
{
}

namespace {

std::shared_ptr<NSImage> imageWithRepresentation(std::shared_ptr<NSBitmapImageRep> rep)
{
    if (!rep)
        return nullptr;
    auto image = std::make_shared<NSImage>(rep->size());
    image->addRepresentation(std::move(rep));
    return image;
}

// One representation per PNG entry, each of its entry's size in points; the image is as large as the largest.
std::shared_ptr<NSImage> imageWithIconFamily(const Data& data)
{
    auto entries = ImageCodec::readIconFamily(data);
    if (!entries)
        return nullptr;
    auto image = std::make_shared<NSImage>();
    CGFloat points = 0;
    for (auto& entry : *entries) {
        auto rep = NSBitmapImageRep::imageRepWithData(std::make_shared<const Data>(std::move(entry.png)));
        // An entry whose bitmap disagrees with its declared type is skipped without failing the
        // rest: 16 points at scale 2 must be 32 × 32 pixels.
        int pixels = entry.type.points * entry.type.scale;
        if (!rep || rep->pixelsWide() != pixels || rep->pixelsHigh() != pixels)
            continue;
        rep->setSize({ CGFloat(entry.type.points), CGFloat(entry.type.points) });
        points = std::max(points, CGFloat(entry.type.points));
        image->addRepresentation(std::move(rep));
    }
    if (image->representations().empty())
        return nullptr;
    image->setSize({ points, points });
    return image;
}

} // namespace

std::shared_ptr<NSImage> NSImage::imageWithData(const Data& data)
{
    if (ImageCodec::isIconFamily(data))
        return imageWithIconFamily(data);
    return imageWithRepresentation(NSBitmapImageRep::imageRepWithData(data));
}

std::shared_ptr<NSImage> NSImage::imageWithData(std::shared_ptr<const Data> data)
{
    if (data && ImageCodec::isIconFamily(*data))
        return imageWithIconFamily(*data);
    return imageWithRepresentation(NSBitmapImageRep::imageRepWithData(std::move(data)));
}

std::shared_ptr<NSImage> NSImage::imageWithContentsOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    auto data = std::make_shared<Data>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    return imageWithData(std::shared_ptr<const Data>(std::move(data)));
}

std::shared_ptr<NSImage> NSImage::imageNamed(const std::string& name)
{
    NamedImageResolver resolver;
    {
        // The lock is let go before the resolver runs, as the mutex is not recursive and a
        // resolver may itself ask for a named image.
        std::lock_guard lock(s_namedMutex);
        auto found = s_namedImages.find(name);
        if (found != s_namedImages.end())
            return found->second;
        resolver = s_resolver;
    }
    if (!resolver || name.empty())
        return nullptr;
    // A failure is not cached, so the same name is tried again next time.
    auto image = resolver(name);
    if (!image)
        return nullptr;
    if (image->m_name.empty())
        image->m_name = name;
    std::lock_guard lock(s_namedMutex);
    // If two threads resolved the same name at once, emplace keeps the first image and both
    // callers get that one.
    return s_namedImages.emplace(name, image).first->second;
}

void NSImage::setNamedImageResolver(NamedImageResolver resolver)
{
    std::lock_guard lock(s_namedMutex);
    // An empty resolver brings back the main bundle lookup. Emptying the cache makes names resolve
    // anew, while images already handed out live on.
    s_resolver = resolver ? std::move(resolver) : mainBundleImage;
    s_namedImages.clear();
}

std::shared_ptr<NSImage> NSImage::imageWithSize(
    NSSize size, bool flipped, const std::function<bool(const NSRect&)>& drawingHandler)
{
    auto image = std::make_shared<NSImage>(size);
    image->lockFocus(flipped);
    // Without a focus context, as for a zero size, the handler is not called.
    bool drawn = image->m_focusContext && drawingHandler && drawingHandler({ { 0, 0 }, size });
    image->unlockFocus();
    // unlockFocus has already stored the bitmap, so a handler that returned false has its partial
    // drawing dropped here. The image keeps its size but is not valid.
    if (!drawn)
        image->m_representations.clear();
    return image;
}

bool NSImage::isValid() const
{
    return std::any_of(m_representations.begin(), m_representations.end(),
        [](auto& rep) { return rep->pixelsWide() > 0 && rep->pixelsHigh() > 0; });
}

void NSImage::addRepresentation(std::shared_ptr<NSBitmapImageRep> rep)
{
    if (rep)
        m_representations.push_back(std::move(rep));
}

void NSImage::removeRepresentation(const std::shared_ptr<NSBitmapImageRep>& rep) { std::erase(m_representations, rep); }

std::shared_ptr<NSBitmapImageRep> NSImage::bestRepresentationForPixelSize(NSSize pixels) const
{
    // The smallest representation covering the request wins, else the largest there is. With
    // squares of 16, 32 and 64 pixels, a request for 20 gives 32 and one for 100 gives 64. Equal
    // pixel counts keep the earlier one.
    std::shared_ptr<NSBitmapImageRep> smallestCovering;
    std::shared_ptr<NSBitmapImageRep> largest;
    auto count = [](const NSBitmapImageRep& rep) { return long(rep.pixelsWide()) * rep.pixelsHigh(); };
    for (auto& rep : m_representations) {
        if (!largest || count(*rep) > count(*largest))
            largest = rep;
        bool covers = rep->pixelsWide() >= pixels.width && rep->pixelsHigh() >= pixels.height;
        if (covers && (!smallestCovering || count(*rep) < count(*smallestCovering)))
            smallestCovering = rep;
    }
    return smallestCovering ? smallestCovering : largest;
}

std::optional<Data> NSImage::TIFFRepresentation() const
{
    // No bitmap is that wide, so none covers the request and the largest is returned.
    auto rep = bestRepresentationForPixelSize({ std::numeric_limits<CGFloat>::max(), 0 });
    if (!rep)
        return std::nullopt;
    return rep->TIFFRepresentation();
}

void NSImage::lockFocus(bool flipped)
{
    // A second call while focused would overwrite the remembered context, so it does nothing; the
    // first unlockFocus ends the focus.
    if (m_focusContext)
        return;
    m_previousContext = NSGraphicsContext::currentContext();
    m_focusContext = NSGraphicsContext::bitmapContext({ .size = m_size, .scale = focusScale(), .flipped = flipped });
    // If the bitmap could not be made, this leaves no current context, so drawing does not spill
    // into the previous one.
    NSGraphicsContext::setCurrentContext(m_focusContext);
    // The picture is copied in because unlockFocus replaces all representations with what the
    // context holds.
    if (m_focusContext && !m_representations.empty())
        drawInRect({ { 0, 0 }, m_size }, { .operation = NSCompositingOperation::copy });
}

void NSImage::unlockFocus()
{
    if (m_focusContext) {
        auto rep = m_focusContext->takeBitmapImageRep();
        m_representations.clear();
        addRepresentation(std::move(rep));
    }
    m_focusContext = nullptr;
    NSGraphicsContext::setCurrentContext(std::move(m_previousContext));
    m_previousContext = nullptr;
}

void NSImage::drawInRect(const NSRect& rect, const NSImageDrawOptions& options) const
{
    auto context = NSGraphicsContext::currentContext();
    CGRect destination = CGRectStandardize(rect);
    if (!context || CGRectIsEmpty(destination) || !(m_size.width > 0) || !(m_size.height > 0))
        return;
    CGRect from = CGRectStandardize(options.fromRect);
    // An empty source rectangle stands for the whole image.
    if (CGRectIsEmpty(from))
        from = { { 0, 0 }, m_size };

    // Representations are chosen in device pixels: 50 points at scale 2 ask for 100.
    CGFloat scale = context->scale();
    auto rep = bestRepresentationForPixelSize({ destination.size.width * scale, destination.size.height * scale });
    if (!rep)
        return;
    CGFloat kx = rep->pixelsWide() / m_size.width;
    CGFloat ky = rep->pixelsHigh() / m_size.height;
    CGFloat sourceX = from.origin.x * kx;
    // The source rectangle is measured from the bottom, the bitmap's rows from the top. With 100
    // points on 200 rows, y = 10 and height 30 start at row (100 - 10 - 30) × 2 = 120.
    CGFloat sourceY = (m_size.height - from.origin.y - from.size.height) * ky;
    CGFloat sourceWidth = from.size.width * kx;
    CGFloat sourceHeight = from.size.height * ky;
    if (!(sourceWidth > 0) || !(sourceHeight > 0))
        return;

    // The surface borrows this memory, so the pointer has to stay in scope until the surface is
    // destroyed.
    auto pixels = rep->premultipliedARGB();
    // cairo only reads a source surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels->data())), CAIRO_FORMAT_ARGB32,
        rep->pixelsWide(), rep->pixelsHigh(), rep->pixelsWide() * 4);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, destination.origin.x, destination.origin.y, destination.size.width, destination.size.height);
    // With the padding set below, the source covers the whole plane; this clip is what keeps the
    // image inside the destination.
    cairo_clip(cr);
    // Rows run from the top; in y-up user space (or when a flipped context is not respected) they are mirrored.
    bool mirror = !context->isFlipped() || !options.respectFlipped;
    if (mirror) {
        // Starts at the destination's greatest y and scales y negatively, so row 0 lies there and
        // later rows run towards smaller y.
        cairo_translate(cr, destination.origin.x, destination.origin.y + destination.size.height);
        cairo_scale(cr, destination.size.width / sourceWidth, -destination.size.height / sourceHeight);
    } else {
        cairo_translate(cr, destination.origin.x, destination.origin.y);
        cairo_scale(cr, destination.size.width / sourceWidth, destination.size.height / sourceHeight);
    }
    // Applied to source pixels first, it brings the chosen part's first pixel to the corner set
    // above.
    cairo_translate(cr, -sourceX, -sourceY);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Repeats the border pixels outwards, so smoothing does not mix transparency into the image's
    // edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // cairo_save does not cover the context's own operation, so it is put back by hand once cairo
    // has received it.
    auto previous = context->compositingOperation();
    context->setCompositingOperation(options.operation);
    context->applyOperation();
    context->setCompositingOperation(previous);
    // NaN counts as 0, and clamp could not order it.
    CGFloat fraction = std::isnan(options.fraction) ? 0 : std::clamp(options.fraction, 0.0, 1.0);
    cairo_paint_with_alpha(cr, fraction);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void NSImage::drawAtPoint(NSPoint point, const NSImageDrawOptions& options) const
{
    CGRect from = CGRectStandardize(options.fromRect);
    // Drawn at natural size: the source part's own size in points, or the image's when no part is
    // given.
    NSSize size = CGRectIsEmpty(from) ? m_size : from.size;
    drawInRect({ point, size }, options);
}

std::shared_ptr<NSImage> NSImage::tintedWithColor(const NSColor& color) const
{
    CGColor tint = color.CGColorValue();
    auto tinted = imageWithSize(m_size, false, [&](const NSRect& rect) {
        drawInRect(rect);
        // Not null here, as imageWithSize calls the handler only with a focus context.
        auto context = NSGraphicsContext::currentContext();
        context->setFillColor(tint);
        // Colours only where the image has already painted and keeps its alpha, so transparent
        // areas stay transparent; an opaque tint replaces the colours entirely.
        context->setCompositingOperation(NSCompositingOperation::sourceAtop);
        context->fillRect(rect);
        return true;
    });
    return tinted;
}

std::string NSImage::description() const
{
    // The name, with its quotes and trailing space, and the template mark appear only when set.
    return fmt::format("<NSImage {}{} {} reps{}>", m_name.empty() ? "" : "\"" + m_name + "\" ",
        NSStringFromSize(m_size), m_representations.size(), m_template ? " template" : "");
}
