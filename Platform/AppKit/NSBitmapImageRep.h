#pragma once

#include "CGColor.h"
#include "CGGeometry.h"
#include "NSObject.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

enum class NSBitmapImageFileType { TIFF, JPEG, PNG };

struct NSBitmapImageRepProperties {
    // JPEG quality 0…1 (default 0.75); ignored by the other types.
    std::optional<double> compressionFactor {};
    // PNG: favour encoding speed over file size, as for screenshots; ignored by the other types.
    bool prefersFastEncoding { false };
};

// One bitmap of an image: 8-bit RGBA samples, not premultiplied, rows from the top. Its size in points may differ
// from its pixel count (a 2× bitmap of a 10-point image is 20 pixels wide). A bitmap read from PNG or TIFF data
// knows its size from the file's header and decodes its pixels on first access (safe from any thread); pixels
// that then fail to decode read as transparent. Owned by images or callers; not thread-safe while being changed.
class NSBitmapImageRep : public NSObject {
public:
    // A transparent bitmap; nullptr for a non-positive or absurd size.
    static std::shared_ptr<NSBitmapImageRep> create(int pixelsWide, int pixelsHigh, bool hasAlpha = true);
    // Decodes PNG, JPEG or TIFF data; nullptr when the data is none of these or is damaged.
    static std::shared_ptr<NSBitmapImageRep> imageRepWithData(const Data&);
    // The same, keeping the bytes without a copy until the pixels are needed.
    static std::shared_ptr<NSBitmapImageRep> imageRepWithData(std::shared_ptr<const Data>);
    // Copies premultiplied native-endian ARGB pixels (cairo's image format); they are turned into RGBA samples
    // only when those are first asked for.
    static std::shared_ptr<NSBitmapImageRep> fromPremultipliedARGB(
        const unsigned char* pixels, int pixelsWide, int pixelsHigh, int stride);
    // The same without a copy: the bitmap keeps the rows (4 × pixelsWide bytes each), which nobody changes
    // afterwards; nullptr unless the pixels are exactly the size's.
    static std::shared_ptr<NSBitmapImageRep> fromPremultipliedARGB(
        std::shared_ptr<const std::vector<std::uint32_t>> pixels, int pixelsWide, int pixelsHigh);

    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    int bitsPerSample() const { return 8; }
    int samplesPerPixel() const { return 4; }
    int bitsPerPixel() const { return 32; }
    int bytesPerRow() const { return m_pixelsWide * 4; }
    // Whether the opacity samples carry information; an opaque source's bitmap still holds them, all 255.
    bool hasAlpha() const { return m_hasAlpha; }
    void setAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }

    NSSize size() const { return m_size; }
    void setSize(NSSize size) { m_size = size; }

    // Writable samples. Drawing keeps a premultiplied copy, dropped here: after writing through the pointer, call
    // bitmapData() again (or setColor) before the bitmap is drawn once more.
    std::uint8_t* bitmapData();
    const std::vector<std::uint8_t>& pixels() const { return decodedPixels(); }

    // The colour of one pixel (x from the left, y from the top); clear outside the bitmap.
    CGColor colorAt(int x, int y) const;
    void setColor(const CGColor&, int x, int y);

    // Encodes the bitmap; nullopt when the encoder fails.
    std::optional<Data> representationUsingType(NSBitmapImageFileType, const NSBitmapImageRepProperties& = {}) const;
    std::optional<Data> TIFFRepresentation() const { return representationUsingType(NSBitmapImageFileType::TIFF); }

    // The pixels as premultiplied native-endian ARGB rows of 4 × pixelsWide bytes, for drawing; made once and kept
    // until the samples are written.
    std::shared_ptr<const std::vector<std::uint32_t>> premultipliedARGB() const;

    NSBitmapImageRep(int pixelsWide, int pixelsHigh, bool hasAlpha);

private:
    std::vector<std::uint8_t>& decodedPixels() const;

    int m_pixelsWide;
    int m_pixelsHigh;
    bool m_hasAlpha;
    NSSize m_size;
    mutable std::vector<std::uint8_t> m_pixels;
    // The encoded bytes until the pixels are decoded from them.
    mutable std::shared_ptr<const Data> m_encoded;
    mutable std::once_flag m_decodeOnce;
    // The premultiplied pixels: the source of a bitmap made from them, else a cache for drawing.
    mutable std::shared_ptr<const std::vector<std::uint32_t>> m_premultiplied;
    mutable std::mutex m_premultipliedLock;
};
