#pragma once

#include "Value.h"

#include <cstdint>
#include <optional>
#include <string_view>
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

// ICNS icon families. The types of their PNG entries, as the platform names them, in the order an icon set
// lists them, each with its size in points and its scale.
struct IconFamilyType {
    std::string_view type;
    int points;
    int scale;
};
inline constexpr IconFamilyType kIconFamilyTypes[]
    = { { "icp4", 16, 1 }, { "ic11", 16, 2 }, { "icp5", 32, 1 }, { "ic12", 32, 2 }, { "ic07", 128, 1 },
          { "ic13", 128, 2 }, { "ic08", 256, 1 }, { "ic14", 256, 2 }, { "ic09", 512, 1 }, { "ic10", 512, 2 } };

struct IconFamilyImage {
    IconFamilyType type;
    // The entry's PNG file.
    Data png;
};

bool isIconFamily(const Data&);
// The PNG entries of those types, in the file's order; entries of other types or formats are skipped. nullopt
// for data that is no complete ICNS structure.
std::optional<std::vector<IconFamilyImage>> readIconFamily(const Data&);

} // namespace ImageCodec
