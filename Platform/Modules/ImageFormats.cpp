// The platform module "PlatformImageFormats": WebP with libwebp and HEIC with libheif (see ImageFormatsModule.h).
#include "ImageFormatsModule.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <webp/decode.h>
#include <webp/encode.h>

namespace {

using ImageCodec::Bitmap;
using ImageCodec::BitmapView;
using ImageCodec::kMaximumPixels;

// Dividing the limit avoids the overflow that width * height could cause, and the height test
// before it rules out division by zero. Were the limit 100, a height of 30 would allow a width of
// 3 (90 pixels) but not 4 (120).
bool acceptable(long width, long height) { return width > 0 && height > 0 && width <= kMaximumPixels / height; }

// The pixels must be packed without row padding, four bytes each: a 3 by 2 bitmap needs exactly 24
// bytes. The dimensions are checked first, so no negative number reaches the size_t casts.
bool validView(const BitmapView& bitmap)
{
    return acceptable(bitmap.width, bitmap.height)
        && bitmap.rgba.size() == size_t(bitmap.width) * size_t(bitmap.height) * 4;
}

// Turns a C release function into a unique_ptr deleter. The function is part of the type, so the
// pointers below need no deleter argument when they are built.
template <typename T, auto Release> struct Releaser {
    void operator()(T* object) const
    {
        if (object)
            Release(object);
    }
};
using HeifContext = std::unique_ptr<heif_context, Releaser<heif_context, heif_context_free>>;
using HeifHandle = std::unique_ptr<heif_image_handle, Releaser<heif_image_handle, heif_image_handle_release>>;
using HeifImage = std::unique_ptr<heif_image, Releaser<heif_image, heif_image_release>>;
using HeifEncoder = std::unique_ptr<heif_encoder, Releaser<heif_encoder, heif_encoder_release>>;

void initialiseHeif()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// Output callback for heif_context_write, whose last argument arrives here as userData. It
// appends, so the file may come in several pieces.
heif_error appendToData(heif_context*, const void* bytes, size_t size, void* userData)
{
    auto* data = static_cast<Data*>(userData);
    auto* first = static_cast<const std::uint8_t*>(bytes);
    data->insert(data->end(), first, first + size);
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

std::optional<Bitmap> decodeWebP(const Data& data)
{
    WebPBitstreamFeatures features;
    // Only the header is read here, so the size is checked before memory is reserved for the
    // pixels.
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK
        || !acceptable(features.width, features.height))
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = features.width;
    bitmap.height = features.height;
    bitmap.hasAlpha = features.has_alpha;
    bitmap.rgba.resize(size_t(bitmap.width) * size_t(bitmap.height) * 4);
    int stride = bitmap.width * 4;
    if (!WebPDecodeRGBAInto(data.data(), data.size(), bitmap.rgba.data(), bitmap.rgba.size(), stride))
        return std::nullopt;
    return bitmap;
}

std::optional<Data> encodeWebP(const BitmapView& bitmap, float quality)
{
    if (!validView(bitmap))
        return std::nullopt;
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return std::nullopt;
    // Clamping brings an out-of-range quality such as 120 down to 100, where WebPValidateConfig
    // would otherwise reject it.
    config.quality = std::clamp(quality, 0.0f, 100.0f);
    if (!WebPValidateConfig(&config))
        return std::nullopt;

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return std::nullopt;
    picture.width = bitmap.width;
    picture.height = bitmap.height;
    // Lossy coding works in YUV: the import converts straight to it.
    picture.use_argb = 0;
    int stride = bitmap.width * 4;
    // The RGBX import ignores the fourth byte, so an opaque bitmap gets no transparency whatever
    // those bytes hold.
    bool imported = bitmap.hasAlpha ? WebPPictureImportRGBA(&picture, bitmap.rgba.data(), stride)
                                    : WebPPictureImportRGBX(&picture, bitmap.rgba.data(), stride);
    if (!imported) {
        WebPPictureFree(&picture);
        return std::nullopt;
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    bool encoded = WebPEncode(&config, &picture);
    // The encoded bytes are in the writer, not in the picture, so the picture can go whether or
    // not encoding succeeded.
    WebPPictureFree(&picture);
    std::optional<Data> result;
    // The bytes are copied out before WebPMemoryWriterClear frees them.
    if (encoded)
        result = Data(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    return result;
}

std::optional<Bitmap> decodeHEIC(const Data& data)
{
    initialiseHeif();
    HeifContext context(heif_context_alloc());
    // The context reads the caller's bytes in place, so they must outlive it; it is local to this
    // call, which ensures that.
    if (!context
        || heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr).code
            != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    // Wrapped as soon as the call has succeeded, so every later return releases it. The other raw
    // pointers from libheif are treated the same way.
    HeifHandle handle(rawHandle);
    int width = heif_image_handle_get_width(handle.get());
    int height = heif_image_handle_get_height(handle.get());
    if (!acceptable(width, height))
        return std::nullopt;
    heif_image* rawImage = nullptr;
    // RGBA is requested even for an image without alpha, so the row copy below can count on four
    // bytes per pixel.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    HeifImage image(rawImage);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The buffer and the row copies use the size from the handle. A decoded image of another size,
    // or a stride shorter than a row, would make the copies read the wrong bytes or run past the
    // plane.
    if (!plane || heif_image_get_width(image.get(), heif_channel_interleaved) != width
        || heif_image_get_height(image.get(), heif_channel_interleaved) != height || stride < width * 4)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    bitmap.rgba.resize(size_t(width) * size_t(height) * 4);
    // libheif may pad its rows, so each is copied separately. With a width of 5 and a stride of
    // 32, row 2 is read from byte 64 and written at byte 40.
    for (int y = 0; y < height; ++y)
        std::memcpy(&bitmap.rgba[size_t(y) * size_t(width) * 4], plane + size_t(y) * size_t(stride), size_t(width) * 4);
    return bitmap;
}

std::optional<Data> encodeHEIC(const BitmapView& bitmap, int quality)
{
    if (!validView(bitmap))
        return std::nullopt;
    initialiseHeif();
    HeifContext context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return std::nullopt;
    HeifEncoder encoder(rawEncoder);
    if (heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100)).code != heif_error_Ok)
        return std::nullopt;

    heif_image* rawImage = nullptr;
    // An opaque bitmap is handed over as three-byte RGB, so no alpha channel is encoded.
    auto chroma = bitmap.hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_image_create(bitmap.width, bitmap.height, heif_colorspace_RGB, chroma, &rawImage).code != heif_error_Ok)
        return std::nullopt;
    HeifImage image(rawImage);
    // heif_image_create reserves no pixel memory; this does, with 8 bits per channel.
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, bitmap.width, bitmap.height, 8).code
        != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    const std::uint8_t* source = bitmap.rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        std::uint8_t* row = plane + size_t(y) * size_t(stride);
        const std::uint8_t* from = source + size_t(y) * size_t(bitmap.width) * 4;
        if (bitmap.hasAlpha) {
            std::memcpy(row, from, size_t(bitmap.width) * 4);
            continue;
        }
        // Drops the fourth byte of each pixel: pixel 2 is read from byte 8 of the source row and
        // written at byte 6. The plane's own stride sets where the next row begins.
        for (int x = 0; x < bitmap.width; ++x, from += 4, row += 3) {
            row[0] = from[0];
            row[1] = from[1];
            row[2] = from[2];
        }
    }

    heif_image_handle* rawHandle = nullptr;
    // Encoding adds the image to the context, which the write below turns into a file. The
    // returned handle is kept only to be released.
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    HeifHandle handle(rawHandle);
    Data encoded;
    heif_writer writer {};
    writer.writer_api_version = 1;
    writer.write = appendToData;
    if (heif_context_write(context.get(), &writer, &encoded).code != heif_error_Ok || encoded.empty())
        return std::nullopt;
    return encoded;
}

} // namespace

// The functions are matched to the module's fields by position, so their order here must follow
// the struct. The extern "C" form also gives this const object external linkage, which lets it be
// found by its plain name.
extern "C" __attribute__((visibility("default")))
const ImageFormatsModule PlatformImageFormatsModule { &decodeWebP, &encodeWebP, &decodeHEIC, &encodeHEIC };
