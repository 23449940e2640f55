/*
 * Recognises WebP and HEIC data by its first twelve bytes and passes decoding and encoding on to
 * function pointers from a separately loaded module. The signature checks work without that
 * module; the four codec functions give nullopt when there is none.
 */
#include "ImageCodec.h"

#include "ImageFormatsModule.h"
#include "PlatformModule.h"

#include <cstring>

namespace ImageCodec {

namespace {

    // The HEIF brands of HEVC-coded still images and sequences, and the generic image brand.
    constexpr const char* kHEICBrands[] = { "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1" };

    const ImageFormatsModule* formats()
    {
        // The static makes the load happen once, on the first call, and keeps its outcome, a null
        // one included, for the process's life.
        static const auto* module = PlatformModule::load<ImageFormatsModule>("PlatformImageFormats");
        return module;
    }

} // namespace

bool isWebP(const Data& data)
{
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(&data[8], "WEBP", 4) == 0;
}

bool isHEIC(const Data& data)
{
    // The file type box starts with a four-byte size, so its type is at 4 and the major brand at
    // 8.
    if (data.size() < 12 || std::memcmp(&data[4], "ftyp", 4) != 0)
        return false;
    for (auto* brand : kHEICBrands) {
        if (std::memcmp(&data[8], brand, 4) == 0)
            return true;
    }
    return false;
}

std::optional<Bitmap> decodeWebP(const Data& data) { return formats() ? formats()->decodeWebP(data) : std::nullopt; }

std::optional<Data> encodeWebP(const BitmapView& bitmap, float quality)
{
    return formats() ? formats()->encodeWebP(bitmap, quality) : std::nullopt;
}

std::optional<Bitmap> decodeHEIC(const Data& data) { return formats() ? formats()->decodeHEIC(data) : std::nullopt; }

std::optional<Data> encodeHEIC(const BitmapView& bitmap, int quality)
{
    return formats() ? formats()->encodeHEIC(bitmap, quality) : std::nullopt;
}

} // namespace ImageCodec
