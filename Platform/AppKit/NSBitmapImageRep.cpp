/*
 * Holds one bitmap and moves it between encoded bytes, straight RGBA samples and premultiplied
 * ARGB pixels. A bitmap starts from one of these forms. decodedPixels() makes the samples at most
 * once, from the encoded bytes or the premultiplied pixels, and premultipliedARGB() makes the
 * drawing form from the samples and keeps it. Colour reads and the encoders go through
 * decodedPixels(), so they need not know the source. Writes go through bitmapData(), which drops
 * the premultiplied form so that the next request rebuilds it from the changed samples.
 */
#include "NSBitmapImageRep.h"

#include "ImageCodec.h"
#include "SystemLog.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

// NaN is caught first because clamp would pass it on and lround has no defined result for it.
// Values outside 0…1 are clamped, and halves round up: 0.5 gives 127.5, stored as 128.
std::uint8_t toByte(CGFloat component)
{
    if (std::isnan(component))
        return 0;
    return std::uint8_t(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

// Points are 1/72 inch: 20 pixels at a resolution of 144 make 10 points. Without a positive
// resolution one pixel counts as one point.
CGFloat pointsFor(int pixels, double resolution) { return resolution > 0 ? pixels * 72.0 / resolution : pixels; }

void unpremultiply(const std::vector<std::uint32_t>& argbPixels, std::vector<std::uint8_t>& rgba);

} // namespace

NSBitmapImageRep::NSBitmapImageRep(int pixelsWide, int pixelsHigh, bool hasAlpha)
    : m_pixelsWide(pixelsWide)
    , m_pixelsHigh(pixelsHigh)
    , m_hasAlpha(hasAlpha)
    , m_size { CGFloat(pixelsWide), CGFloat(pixelsHigh) }
    , m_pixels(size_t(pixelsWide) * pixelsHigh * 4, 0)
{
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::create(int pixelsWide, int pixelsHigh, bool hasAlpha)
{
    // Dividing the limit by the height, instead of multiplying the two sides, keeps the test
    // itself from overflowing int. The sign checks come first, so the divisor is positive.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > ImageCodec::kMaximumPixels / pixelsHigh)
        return nullptr;
    auto rep = std::make_shared<NSBitmapImageRep>(pixelsWide, pixelsHigh, hasAlpha);
    if (!hasAlpha) {
        // Byte 3 of each four is the opacity, so an opaque bitmap starts out black and not clear.
        for (size_t i = 3; i < rep->m_pixels.size(); i += 4)
            rep->m_pixels[i] = 255;
    }
    return rep;
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithData(const Data& data)
{
    // Data that sniff() refuses is turned away before its bytes are copied for the overload below.
    if (!ImageCodec::sniff(data))
        return nullptr;
    return imageRepWithData(std::make_shared<const Data>(data));
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithData(std::shared_ptr<const Data> data)
{
    if (!data)
        return nullptr;
    // Made with size 0 × 0 so that no sample buffer is allocated; the real size is filled in
    // below.
    auto rep = std::make_shared<NSBitmapImageRep>(0, 0, true);
    // With a readable header only the size is taken now and the bytes are kept. Damage in the
    // pixel data therefore does not give nullptr here; it shows up later in decodedPixels().
    if (auto header = ImageCodec::readHeader(*data)) {
        rep->m_pixelsWide = header->width;
        rep->m_pixelsHigh = header->height;
        rep->m_hasAlpha = header->hasAlpha;
        rep->m_size = { pointsFor(header->width, header->resolutionX), pointsFor(header->height, header->resolutionY) };
        rep->m_encoded = std::move(data);
        return rep;
    }
    // No header could be read, so the pixels are decoded at once and a failure is still reported
    // as nullptr.
    auto bitmap = ImageCodec::decode(*data);
    if (!bitmap)
        return nullptr;
    rep->m_pixelsWide = bitmap->width;
    rep->m_pixelsHigh = bitmap->height;
    rep->m_hasAlpha = bitmap->hasAlpha;
    rep->m_pixels = std::move(bitmap->rgba);
    rep->m_size = { pointsFor(bitmap->width, bitmap->resolutionX), pointsFor(bitmap->height, bitmap->resolutionY) };
    return rep;
}

std::vector<std::uint8_t>& NSBitmapImageRep::decodedPixels() const
{
    // Several threads may ask for the samples first; call_once lets one of them decode while the
    // others wait, so later reads need no lock. Bitmaps that already have samples pass through
    // unchanged.
    std::call_once(m_decodeOnce, [this] {
        // A bitmap made from premultiplied pixels: nothing changes them before the samples exist.
        if (!m_encoded && m_pixels.empty() && m_premultiplied) {
            unpremultiply(*m_premultiplied, m_pixels);
            return;
        }
        if (!m_encoded)
            return;
        auto bitmap = ImageCodec::decode(*m_encoded);
        // Callers index the samples by the size taken from the header, so a decoded bitmap of
        // another size is refused: its buffer could be too short for them.
        if (bitmap && bitmap->width == m_pixelsWide && bitmap->height == m_pixelsHigh) {
            m_pixels = std::move(bitmap->rgba);
        } else {
            NSLog(fmt::format("[Image] Could not decode the pixels of a {}x{} image; it reads as transparent",
                m_pixelsWide, m_pixelsHigh));
            m_pixels.assign(size_t(m_pixelsWide) * m_pixelsHigh * 4, 0);
        }
        // The samples now stand in for the encoded bytes, so this reference to them is given up.
        m_encoded = nullptr;
    });
    return m_pixels;
}

namespace {

// The straight value of each premultiplied channel value at each opacity, rounded: [alpha * 256 + value].
const std::vector<std::uint8_t>& unpremultiplyTable()
{
    static const auto table = [] {
        // The row for opacity 0 stays zero, which avoids a division by zero and makes fully clear
        // pixels black.
        std::vector<std::uint8_t> values(256 * 256, 0);
        for (unsigned alpha = 1; alpha < 256; ++alpha) {
            // Adding alpha / 2 rounds to nearest: value 64 at opacity 128 gives (16320 + 64) / 128
            // = 128. A channel larger than its opacity would exceed 255 and is capped.
            for (unsigned value = 0; value < 256; ++value)
                values[alpha * 256 + value] = std::uint8_t(std::min(255u, (value * 255u + alpha / 2) / alpha));
        }
        return values;
    }();
    return table;
}

} // namespace

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::fromPremultipliedARGB(
    const unsigned char* pixels, int pixelsWide, int pixelsHigh, int stride)
{
    if (!pixels || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > ImageCodec::kMaximumPixels / pixelsHigh)
        return nullptr;
    auto rep = std::make_shared<NSBitmapImageRep>(0, 0, true);
    rep->m_pixelsWide = pixelsWide;
    rep->m_pixelsHigh = pixelsHigh;
    rep->m_size = { CGFloat(pixelsWide), CGFloat(pixelsHigh) };
    // Row by row into reserved room: a zero-filled buffer would cost as much again as the copy.
    auto copy = std::make_shared<std::vector<std::uint32_t>>();
    copy->reserve(size_t(pixelsWide) * pixelsHigh);
    for (int y = 0; y < pixelsHigh; ++y) {
        // The stride counts bytes and may be larger than 4 × pixelsWide; only the pixels of each
        // row are copied, so the kept rows have no padding.
        auto* row = reinterpret_cast<const std::uint32_t*>(pixels + size_t(y) * stride);
        copy->insert(copy->end(), row, row + pixelsWide);
    }
    rep->m_premultiplied = std::move(copy);
    return rep;
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::fromPremultipliedARGB(
    std::shared_ptr<const std::vector<std::uint32_t>> pixels, int pixelsWide, int pixelsHigh)
{
    // The exact count matters because premultipliedARGB() hands out this same vector as rows of
    // pixelsWide pixels.
    if (!pixels || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > ImageCodec::kMaximumPixels / pixelsHigh
        || pixels->size() != size_t(pixelsWide) * pixelsHigh)
        return nullptr;
    auto rep = std::make_shared<NSBitmapImageRep>(0, 0, true);
    rep->m_pixelsWide = pixelsWide;
    rep->m_pixelsHigh = pixelsHigh;
    rep->m_size = { CGFloat(pixelsWide), CGFloat(pixelsHigh) };
    rep->m_premultiplied = std::move(pixels);
    return rep;
}

namespace {

// Straight RGBA samples of premultiplied native-endian ARGB pixels.
void unpremultiply(const std::vector<std::uint32_t>& argbPixels, std::vector<std::uint8_t>& rgba)
{
    rgba.resize(argbPixels.size() * 4);
    const std::uint8_t* table = unpremultiplyTable().data();
    std::uint8_t* out = rgba.data();
    for (std::uint32_t argb : argbPixels) {
        unsigned alpha = argb >> 24;
        unsigned channels[3] = { (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF };
        // Opaque pixels, the common case, need no division.
        if (alpha == 255) {
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t(channels[c]);
        } else {
            // One table row holds the results for this opacity, so a channel value is the index
            // into it.
            const std::uint8_t* straight = table + alpha * 256;
            for (int c = 0; c < 3; ++c)
                out[c] = straight[channels[c]];
        }
        out[3] = std::uint8_t(alpha);
        out += 4;
    }
}

} // namespace

std::uint8_t* NSBitmapImageRep::bitmapData()
{
    // The samples must exist before the premultiplied pixels are dropped, since those may be their
    // only source. Holders of an earlier premultipliedARGB() result keep the old pixels alive.
    auto& pixels = decodedPixels();
    std::lock_guard lock(m_premultipliedLock);
    m_premultiplied = nullptr;
    return pixels.data();
}

std::shared_ptr<const std::vector<std::uint32_t>> NSBitmapImageRep::premultipliedARGB() const
{
    {
        std::lock_guard lock(m_premultipliedLock);
        if (m_premultiplied)
            return m_premultiplied;
    }
    auto& pixels = decodedPixels();
    auto result = std::make_shared<std::vector<std::uint32_t>>(size_t(m_pixelsWide) * m_pixelsHigh);
    for (size_t i = 0; i < result->size(); ++i) {
        const std::uint8_t* pixel = &pixels[i * 4];
        // Without alpha the stored opacity byte is ignored, whatever was written there.
        unsigned alpha = m_hasAlpha ? pixel[3] : 255;
        // Rounds to nearest, the reverse of the table above: 128 at opacity 128 gives (16384 +
        // 127) / 255 = 64.
        auto premultiply = [alpha](unsigned value) { return (value * alpha + 127) / 255; };
        (*result)[i]
            = (alpha << 24) | (premultiply(pixel[0]) << 16) | (premultiply(pixel[1]) << 8) | premultiply(pixel[2]);
    }
    // The conversion ran without the lock, so another thread may have stored its result meanwhile.
    // The first one stored is kept and both callers get the same vector.
    std::lock_guard lock(m_premultipliedLock);
    if (!m_premultiplied)
        m_premultiplied = std::move(result);
    return m_premultiplied;
}

CGColor NSBitmapImageRep::colorAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh)
        return { 0, 0, 0, 0 };
    // Four bytes per pixel: x 2, y 1 in a bitmap 10 wide starts at byte 48. The size_t cast keeps
    // the product out of int range limits.
    const std::uint8_t* pixel = &decodedPixels()[(size_t(y) * m_pixelsWide + x) * 4];
    return { pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, m_hasAlpha ? pixel[3] / 255.0 : 1.0 };
}

void NSBitmapImageRep::setColor(const CGColor& color, int x, int y)
{
    if (x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh)
        return;
    // Going through bitmapData() for each pixel also drops the drawing copy, so no further call is
    // needed after setColor().
    std::uint8_t* pixel = bitmapData() + (size_t(y) * m_pixelsWide + x) * 4;
    pixel[0] = toByte(color.red);
    pixel[1] = toByte(color.green);
    pixel[2] = toByte(color.blue);
    pixel[3] = m_hasAlpha ? toByte(color.alpha) : 255;
}

std::optional<Data> NSBitmapImageRep::representationUsingType(
    NSBitmapImageFileType type, const NSBitmapImageRepProperties& properties) const
{
    double resolutionX = 0, resolutionY = 0;
    // The resolution stays 0 when points equal pixels, which pointsFor() reads back as one point
    // per pixel. Otherwise 20 pixels over 10 points give 144.
    if (m_size.width > 0 && m_size.height > 0 && (m_size.width != m_pixelsWide || m_size.height != m_pixelsHigh)) {
        resolutionX = m_pixelsWide * 72.0 / m_size.width;
        resolutionY = m_pixelsHigh * 72.0 / m_size.height;
    }
    ImageCodec::BitmapView bitmap(m_pixelsWide, m_pixelsHigh, m_hasAlpha, decodedPixels(), resolutionX, resolutionY);
    switch (type) {
    case NSBitmapImageFileType::PNG:
        return ImageCodec::encodePNG(bitmap, { .fast = properties.prefersFastEncoding });
    case NSBitmapImageFileType::JPEG: {
        double factor = properties.compressionFactor.value_or(0.75);
        // NaN would pass through clamp, so it falls back to the default; 0.75 becomes quality 75.
        if (std::isnan(factor))
            factor = 0.75;
        return ImageCodec::encodeJPEG(bitmap, int(std::lround(std::clamp(factor, 0.0, 1.0) * 100)));
    }
    case NSBitmapImageFileType::TIFF:
        return ImageCodec::encodeTIFF(bitmap);
    }
    return std::nullopt;
}
