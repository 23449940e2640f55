// The platform module "PlatformImageFormats": TIFF with libtiff, WebP with libwebp and HEIC with libheif (see
// ImageFormatsModule.h).
#include "ImageFormatsModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace {

using ImageCodec::Bitmap;
using ImageCodec::BitmapView;
using ImageCodec::kMaximumPixels;

bool acceptable(long width, long height) { return width > 0 && height > 0 && width <= kMaximumPixels / height; }

bool validView(const BitmapView& bitmap)
{
    return acceptable(bitmap.width, bitmap.height)
        && bitmap.rgba.size() == size_t(bitmap.width) * size_t(bitmap.height) * 4;
}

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

heif_error appendToData(heif_context*, const void* bytes, size_t size, void* userData)
{
    auto* data = static_cast<Data*>(userData);
    auto* first = static_cast<const std::uint8_t*>(bytes);
    data->insert(data->end(), first, first + size);
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// --- TIFF ---

struct MemoryFile {
    const Data* input { nullptr };
    Data* output { nullptr };
    toff_t offset { 0 };

    toff_t size() const { return input ? input->size() : output->size(); }
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->input || count < 0 || file->offset >= file->input->size())
        return 0;
    size_t available = file->input->size() - size_t(file->offset);
    size_t amount = std::min(available, size_t(count));
    std::memcpy(buffer, file->input->data() + file->offset, amount);
    file->offset += amount;
    return tmsize_t(amount);
}

tmsize_t tiffWrite(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->output || count < 0)
        return -1;
    size_t end = size_t(file->offset) + size_t(count);
    if (file->output->size() < end)
        file->output->resize(end);
    std::memcpy(file->output->data() + file->offset, buffer, size_t(count));
    file->offset = end;
    return count;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = whence == SEEK_CUR ? file->offset : whence == SEEK_END ? file->size() : 0;
    file->offset = base + offset;
    return file->offset;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size(); }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) { }

TIFF* openTIFF(MemoryFile& file, const char* mode)
{
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    return TIFFClientOpen(
        "memory", mode, &file, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
}

void unpremultiply(std::uint8_t* pixel)
{
    unsigned alpha = pixel[3];
    if (alpha == 0 || alpha == 255)
        return;
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = std::uint8_t(std::min(255u, (pixel[channel] * 255u + alpha / 2) / alpha));
}

std::optional<Bitmap> decodeTIFF(const Data& data)
{
    MemoryFile file { &data, nullptr, 0 };
    TIFF* tiff = openTIFF(file, "r");
    if (!tiff)
        return std::nullopt;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!acceptable(width, height)) {
        TIFFClose(tiff);
        return std::nullopt;
    }
    std::vector<std::uint32_t> raster(size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        TIFFClose(tiff);
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = int(width);
    bitmap.height = int(height);
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    bitmap.hasAlpha = TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;
    float resolutionX = 0, resolutionY = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolutionX) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolutionY)
        && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
        bitmap.resolutionX = resolutionX * factor;
        bitmap.resolutionY = resolutionY * factor;
    }
    TIFFClose(tiff);
    bitmap.rgba.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        std::uint8_t* pixel = &bitmap.rgba[i * 4];
        pixel[0] = std::uint8_t(TIFFGetR(raster[i]));
        pixel[1] = std::uint8_t(TIFFGetG(raster[i]));
        pixel[2] = std::uint8_t(TIFFGetB(raster[i]));
        pixel[3] = std::uint8_t(TIFFGetA(raster[i]));
        if (bitmap.hasAlpha)
            unpremultiply(pixel);
    }
    return bitmap;
}

std::optional<Data> encodeTIFF(const BitmapView& bitmap)
{
    if (!validView(bitmap))
        return std::nullopt;
    Data encoded;
    MemoryFile file { nullptr, &encoded, 0 };
    TIFF* tiff = openTIFF(file, "w");
    if (!tiff)
        return std::nullopt;
    std::uint16_t samples = bitmap.hasAlpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(bitmap.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(bitmap.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // LZW with the horizontal predictor, which every TIFF reader understands: icons stored in settings
    // shrink several times, and the settings file with them.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (bitmap.hasAlpha) {
        std::uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    double resolutionX = bitmap.resolutionX > 0 ? bitmap.resolutionX : 72;
    double resolutionY = bitmap.resolutionY > 0 ? bitmap.resolutionY : 72;
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(resolutionX));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(resolutionY));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<std::uint8_t> row(size_t(bitmap.width) * samples);
    bool ok = true;
    for (int y = 0; y < bitmap.height && ok; ++y) {
        const std::uint8_t* source = &bitmap.rgba[size_t(y) * bitmap.width * 4];
        for (int x = 0; x < bitmap.width; ++x)
            std::memcpy(&row[size_t(x) * samples], source + size_t(x) * 4, samples);
        ok = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    if (!ok)
        return std::nullopt;
    return encoded;
}

std::optional<Bitmap> decodeWebP(const Data& data)
{
    WebPBitstreamFeatures features;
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
    WebPPictureFree(&picture);
    std::optional<Data> result;
    if (encoded)
        result = Data(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    return result;
}

std::optional<Bitmap> decodeHEIC(const Data& data)
{
    initialiseHeif();
    HeifContext context(heif_context_alloc());
    if (!context
        || heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr).code
            != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    HeifHandle handle(rawHandle);
    int width = heif_image_handle_get_width(handle.get());
    int height = heif_image_handle_get_height(handle.get());
    if (!acceptable(width, height))
        return std::nullopt;
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    HeifImage image(rawImage);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(image.get(), heif_channel_interleaved) != width
        || heif_image_get_height(image.get(), heif_channel_interleaved) != height || stride < width * 4)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    bitmap.rgba.resize(size_t(width) * size_t(height) * 4);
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
    auto chroma = bitmap.hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_image_create(bitmap.width, bitmap.height, heif_colorspace_RGB, chroma, &rawImage).code != heif_error_Ok)
        return std::nullopt;
    HeifImage image(rawImage);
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
        for (int x = 0; x < bitmap.width; ++x, from += 4, row += 3) {
            row[0] = from[0];
            row[1] = from[1];
            row[2] = from[2];
        }
    }

    heif_image_handle* rawHandle = nullptr;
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

extern "C" __attribute__((visibility("default"))) const ImageFormatsModule PlatformImageFormatsModule { &decodeTIFF,
    &encodeTIFF, &decodeWebP, &encodeWebP, &decodeHEIC, &encodeHEIC };
