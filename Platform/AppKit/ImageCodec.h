#pragma once

#include "Value.h"

#include <cstdint>
#include <optional>
#include <vector>

// PNG, JPEG, TIFF, WebP and HEIC encoding and decoding of 8-bit RGBA bitmaps (not premultiplied, rows from the
// top), with libpng, libjpeg-turbo, libtiff, libwebp and libheif. Stateless; safe on any thread. Damaged or unknown
// data gives nullopt.
namespace ImageCodec {

enum class Format { PNG, JPEG, TIFF, WebP, HEIC };

struct Bitmap {
    int width { 0 };
    int height { 0 };
    bool hasAlpha { true };
    std::vector<std::uint8_t> rgba;
    // Pixels per inch as recorded in the file, 0 when it records none.
    double resolutionX { 0 };
    double resolutionY { 0 };
};

// Pixels as a Bitmap holds them, owned by someone else: encoding reads them in place.
struct BitmapView {
    BitmapView(int width, int height, bool hasAlpha, const std::vector<std::uint8_t>& rgba, double resolutionX = 0,
        double resolutionY = 0)
        : width(width)
        , height(height)
        , hasAlpha(hasAlpha)
        , rgba(rgba)
        , resolutionX(resolutionX)
        , resolutionY(resolutionY)
    {
    }
    BitmapView(const Bitmap& bitmap)
        : BitmapView(bitmap.width, bitmap.height, bitmap.hasAlpha, bitmap.rgba, bitmap.resolutionX, bitmap.resolutionY)
    {
    }
    int width;
    int height;
    bool hasAlpha;
    const std::vector<std::uint8_t>& rgba;
    double resolutionX;
    double resolutionY;
};

struct PNGOptions {
    // Favour speed over size (screenshots written once and looked at): light compression, one cheap filter.
    bool fast { false };
};

// The largest bitmap the decoders accept, in pixels.
inline constexpr long kMaximumPixels = 1L << 26;

// What a file's header says of its bitmap, without decoding the pixels.
struct Header {
    Format format { Format::PNG };
    int width { 0 };
    int height { 0 };
    bool hasAlpha { true };
    double resolutionX { 0 };
    double resolutionY { 0 };
};

std::optional<Format> sniff(const Data&);
// The header of PNG or TIFF data, checked for a complete structure (every chunk, strip or tile inside the
// data); nullopt for other formats and for damaged or truncated headers. The pixels may still fail to decode.
std::optional<Header> readHeader(const Data&);
std::optional<Bitmap> decode(const Data&);
std::optional<Data> encodePNG(const BitmapView&, const PNGOptions& = {});
// Quality 0…100; opacity is dropped.
std::optional<Data> encodeJPEG(const BitmapView&, int quality);
std::optional<Data> encodeTIFF(const BitmapView&);
// Lossy, quality 0…100, the encoder's default effort; opacity is kept when the bitmap has it.
std::optional<Data> encodeWebP(const BitmapView&, float quality);
// HEVC in a HEIF container, lossy quality 0…100; opacity is kept when the bitmap has it.
std::optional<Data> encodeHEIC(const BitmapView&, int quality);

// The WebP and HEIC halves (ImageCodecWebPHEIC.cpp).
bool isWebP(const Data&);
bool isHEIC(const Data&);
std::optional<Bitmap> decodeWebP(const Data&);
std::optional<Bitmap> decodeHEIC(const Data&);

} // namespace ImageCodec
