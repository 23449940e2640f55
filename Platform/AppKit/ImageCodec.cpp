/*
 * Converts PNG, JPEG, TIFF, WebP and HEIC bytes to RGBA bitmaps and writes bitmaps back as PNG,
 * JPEG or TIFF. Calls to decode go through sniff, which picks the decoder from the leading bytes;
 * readHeader uses the same test but walks PNG chunks or TIFF tags itself and leaves the pixels
 * compressed. The encoders first pass their input through validBitmap, so the row arithmetic after
 * it can rely on the buffer's size. The libpng and libjpeg writers and the JPEG reader leave by a
 * long jump on error, so they are split from the callers that own the containers. Failures reach
 * the caller as an empty optional.
 */
#include "ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace ImageCodec {

namespace {

    constexpr double kMetresPerInch = 0.0254;

    // Dividing the limit by the height, instead of multiplying the sides, keeps huge dimensions
    // from overflowing; the height test comes first so that the divisor is not zero.
    bool acceptableSize(long width, long height) { return width > 0 && height > 0 && width <= kMaximumPixels / height; }

    // The caller must have checked that four bytes are there. Each byte is widened before its
    // shift, since a plain byte would become a signed int and 0x80 shifted by 24 would reach the
    // sign bit.
    std::uint32_t readBigEndian32(const std::uint8_t* bytes)
    {
        return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
            | std::uint32_t(bytes[3]);
    }

    // --- PNG ---

    constexpr std::uint8_t kPNGSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

    // Pixels per metre are whole numbers, so 144 dpi is stored as 5669: read back whole dots per inch when that
    // is what the file meant.
    double inchResolution(std::uint32_t pixelsPerMetre)
    {
        // 5669 * 0.0254 is 143.9926, within 0.02 of 144, so 144 is answered; 3000 gives 76.2 and
        // stays as it is. Rounding to a whole pixel per metre shifts the value by at most 0.0127
        // dpi, which the tolerance covers.
        double dpi = pixelsPerMetre * kMetresPerInch;
        double whole = std::round(dpi);
        return std::abs(dpi - whole) < 0.02 ? whole : dpi;
    }

    // The pHYs chunk's resolution in pixels per inch, when it is given per metre.
    void readPNGResolution(const Data& data, Bitmap& bitmap)
    {
        // Chunks start after the eight signature bytes. Each has a four-byte length, a four-byte
        // type, the body and a four-byte checksum, so the next one lies length + 12 further on.
        size_t offset = 8;
        while (offset + 8 <= data.size()) {
            std::uint32_t length = readBigEndian32(&data[offset]);
            const char* type = reinterpret_cast<const char*>(&data[offset + 4]);
            // pHYs has to come before the image data, so the search ends at the first IDAT. The
            // length is compared with what remains after the chunk's eight leading bytes, which
            // keeps the body reads below inside the data.
            if (std::memcmp(type, "IDAT", 4) == 0 || length > data.size() - offset - 8)
                return;
            if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
                const std::uint8_t* body = &data[offset + 8];
                // Unit 1 is the metre. With another unit the two numbers give just the pixel's
                // aspect ratio, and the bitmap keeps the resolution it had.
                if (body[8] == 1) {
                    bitmap.resolutionX = inchResolution(readBigEndian32(body));
                    bitmap.resolutionY = inchResolution(readBigEndian32(body + 4));
                }
                return;
            }
            offset += size_t(length) + 12;
        }
    }

    // Uses libpng's simplified interface in two steps: the first reads the header, so the size can
    // be refused before the pixel buffer is allocated, and the second decodes into that buffer.
    std::optional<Bitmap> decodePNG(const Data& data)
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
            return std::nullopt;
        Bitmap bitmap;
        // Has to be read before the format is overwritten with RGBA below, after which the flag
        // would be set for every picture.
        bitmap.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        if (!acceptableSize(image.width, image.height)) {
            // Leaving between the two steps means releasing libpng's state by hand;
            // png_image_finish_read does it itself, whether it succeeds or fails.
            png_image_free(&image);
            return std::nullopt;
        }
        image.format = PNG_FORMAT_RGBA;
        bitmap.width = int(image.width);
        bitmap.height = int(image.height);
        bitmap.rgba.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows, and no background is needed because the
        // output format keeps its alpha.
        if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr))
            return std::nullopt;
        readPNGResolution(data, bitmap);
        return bitmap;
    }

    // --- JPEG ---

    struct JPEGErrorManager {
        // Must stay the first member: libjpeg hands back a pointer to this base, and jpegErrorExit
        // casts it to the whole structure to find the jump buffer.
        jpeg_error_mgr base;
        std::jmp_buf jump;
    };

    // libjpeg requires this handler not to return, and its default one ends the process. The jump
    // lands in the setjmp of readJPEG or writeJPEG, whichever is running.
    void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->jump, 1); }
    void jpegSilence(j_common_ptr) { }

    // Kept free of C++ objects with destructors: libjpeg reports errors by jumping back here.
    bool readJPEG(const Data& data, Bitmap* bitmap)
    {
        jpeg_decompress_struct info;
        JPEGErrorManager error;
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = jpegErrorExit;
        error.base.output_message = jpegSilence;
        // Armed before the first call that can fail. Setjmp answers 0 on the way in and 1 when an
        // error jumps back, and then the decompressor is destroyed and false returned.
        if (setjmp(error.jump)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&info, TRUE);
        // The header is enough to know the size, so an oversized picture is turned away before its
        // pixel buffer is allocated.
        if (!acceptableSize(info.image_width, info.image_height)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        // A libjpeg-turbo colour space that fills the fourth byte with 255, so rows land directly
        // in the bitmap's layout. It must be chosen after the header is read, which sets the
        // default, and before decompression starts.
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        bitmap->width = int(info.output_width);
        bitmap->height = int(info.output_height);
        bitmap->hasAlpha = false;
        bitmap->rgba.resize(size_t(bitmap->width) * bitmap->height * 4);
        while (info.output_scanline < info.output_height) {
            // Reading a scanline advances output_scanline, so the row's address is worked out
            // again on each turn: at width 10, row 3 begins at byte 120.
            JSAMPROW row = bitmap->rgba.data() + size_t(info.output_scanline) * bitmap->width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Unit 1 is dots per inch and unit 2 dots per centimetre, where 100 becomes 254 per inch.
        // Unit 0 carries an aspect ratio alone, so the resolution is left untouched.
        if (info.density_unit == 1) {
            bitmap->resolutionX = info.X_density;
            bitmap->resolutionY = info.Y_density;
        } else if (info.density_unit == 2) {
            bitmap->resolutionX = info.X_density * 2.54;
            bitmap->resolutionY = info.Y_density * 2.54;
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }

    // Where libjpeg puts the encoded file. The buffer starts null, which makes libjpeg allocate it
    // with malloc; encodeJPEG copies the bytes out and frees it.
    struct JPEGOutput {
        unsigned char* buffer { nullptr };
        unsigned long size { 0 };
    };

    bool writeJPEG(const BitmapView& bitmap, int quality, JPEGOutput* output)
    {
        jpeg_compress_struct info;
        JPEGErrorManager error;
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = jpegErrorExit;
        error.base.output_message = jpegSilence;
        if (setjmp(error.jump)) {
            jpeg_destroy_compress(&info);
            return false;
        }
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &output->buffer, &output->size);
        info.image_width = JDIMENSION(bitmap.width);
        info.image_height = JDIMENSION(bitmap.height);
        // Four bytes per pixel go in, but the X marks the last as padding: alpha is dropped, not
        // blended against a background.
        info.input_components = 4;
        info.in_color_space = JCS_EXT_RGBX;
        // The input colour space must be set before this call, which derives the file's settings
        // from it. Quality and density come after, because the defaults would overwrite them.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        if (bitmap.resolutionX > 0 && bitmap.resolutionY > 0 && bitmap.resolutionX < 65536
            && bitmap.resolutionY < 65536) {
            // Unit 1 is dots per inch. JFIF has whole 16-bit densities, so 72.4 is stored as 72,
            // and a resolution outside the tested range leaves the defaults in place.
            info.density_unit = 1;
            info.X_density = UINT16(std::lround(bitmap.resolutionX));
            info.Y_density = UINT16(std::lround(bitmap.resolutionY));
        }
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(bitmap.rgba.data() + size_t(info.next_scanline) * bitmap.width * 4);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        return true;
    }

    // --- TIFF ---

    struct MemoryFile {
        // An in-memory file for libtiff's callbacks. One of the two pointers is set: input when
        // decoding, output when encoding. Neither is owned, and both directions share the one
        // offset.
        const Data* input { nullptr };
        Data* output { nullptr };
        toff_t offset { 0 };

        toff_t size() const { return input ? input->size() : output->size(); }
    };

    tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t count)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        // At or past the end the answer is 0 bytes, and near it a short count: with 100 bytes and
        // the offset at 90, a request for 20 gives 10.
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
        // The output grows when the write passes its end and otherwise keeps its length, because
        // libtiff goes back to fill in offsets. With 100 bytes written, four bytes at offset 4
        // replace bytes 4 to 7 and leave the rest.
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
        // Any other whence counts from the start. The offset may land beyond the end: a read there
        // gives nothing, and a write makes resize fill the gap with zeros.
        toff_t base = whence == SEEK_CUR ? file->offset : whence == SEEK_END ? file->size() : 0;
        file->offset = base + offset;
        return file->offset;
    }

    // Nothing to release, since the bytes belong to whoever made the MemoryFile.
    int tiffClose(thandle_t) { return 0; }
    toff_t tiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size(); }
    // Answering 0 declines memory mapping, so libtiff fetches its bytes through tiffRead.
    int tiffMap(thandle_t, void**, toff_t*) { return 0; }
    void tiffUnmap(thandle_t, void*, toff_t) { }

    TIFF* openTIFF(MemoryFile& file, const char* mode)
    {
        // The handlers are global to libtiff, so this silences messages for the whole process. A
        // function's static is initialized once, even when several threads arrive together.
        static const bool quiet = [] {
            TIFFSetErrorHandler(nullptr);
            TIFFSetWarningHandler(nullptr);
            return true;
        }();
        (void)quiet;
        // The TIFF keeps the address of the MemoryFile for its callbacks, so the file must outlive
        // it until TIFFClose.
        return TIFFClientOpen(
            "memory", mode, &file, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    }

    // Divides each colour by alpha, with half of alpha added to round: 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and 255 changes nothing, so both
    // return early. A colour above its alpha is capped at 255.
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
        // Zero stands when a tag is absent, and acceptableSize then refuses the picture.
        std::uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        if (!acceptableSize(width, height)) {
            TIFFClose(tiff);
            return std::nullopt;
        }
        std::vector<std::uint32_t> raster(size_t(width) * height);
        // libtiff converts the file's layout to packed RGBA words with colours multiplied by
        // alpha, the top row first. The last argument, 0, lets it carry on after an error in the
        // pixel data.
        if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            TIFFClose(tiff);
            return std::nullopt;
        }
        Bitmap bitmap;
        bitmap.width = int(width);
        bitmap.height = int(height);
        std::uint16_t extraCount = 0;
        std::uint16_t* extraTypes = nullptr;
        // Any extra sample counts as alpha. This and the resolution must be read before TIFFClose,
        // as the tags go with the handle.
        bitmap.hasAlpha = TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;
        float resolutionX = 0, resolutionY = 0;
        std::uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Both axes and a real unit are needed; otherwise the bitmap's resolution is left alone. A
        // file without a unit tag counts as inches.
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolutionX)
            && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolutionY)
            && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
            double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
            bitmap.resolutionX = resolutionX * factor;
            bitmap.resolutionY = resolutionY * factor;
        }
        TIFFClose(tiff);
        bitmap.rgba.resize(raster.size() * 4);
        for (size_t i = 0; i < raster.size(); ++i) {
            std::uint8_t* pixel = &bitmap.rgba[i * 4];
            // The macros take the channels out of the packed word by shifting, so the result does
            // not depend on the machine's byte order.
            pixel[0] = std::uint8_t(TIFFGetR(raster[i]));
            pixel[1] = std::uint8_t(TIFFGetG(raster[i]));
            pixel[2] = std::uint8_t(TIFFGetB(raster[i]));
            pixel[3] = std::uint8_t(TIFFGetA(raster[i]));
            if (bitmap.hasAlpha)
                unpremultiply(pixel);
        }
        return bitmap;
    }

    // libpng calls this for each run of output bytes; the pointer is the Data that writePNG passed
    // to png_set_write_fn.
    void appendPNGBytes(png_structp png, png_bytep bytes, png_size_t length)
    {
        auto* out = static_cast<Data*>(png_get_io_ptr(png));
        out->insert(out->end(), bytes, bytes + length);
    }

    // libpng requires an error handler not to return; this one drops the message and jumps to the
    // setjmp in writePNG.
    [[noreturn]] void raisePNGError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

    void ignorePNGWarning(png_structp, png_const_charp) { }

    // The fast setting, measured on window screenshots: zlib level 3 without row filters takes about a fifth
    // of the time of the default (level 6, adaptive filters) for files about a tenth larger; flat interface
    // pictures gain little from filtering.
    constexpr int kFastCompressionLevel = 3;
    constexpr int kFastFilters = PNG_FILTER_NONE;

    // Holds nothing with a destructor: a libpng error jumps back to the setjmp here.
    bool writePNG(const BitmapView& bitmap, const PNGOptions& options, png_bytep* rows, Data* out)
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, raisePNGError, ignorePNGWarning);
        if (!png)
            return false;
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // Set before the first write call that can raise an error. Bytes already appended stay in
        // the output, which encodePNG then discards.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, out, appendPNGBytes, nullptr);
        png_set_IHDR(png, info, png_uint_32(bitmap.width), png_uint_32(bitmap.height), 8,
            bitmap.hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The file stores pixels per metre: 144 / 0.0254 = 5669.29 is written as 5669, which
        // inchResolution turns back into 144.
        if (bitmap.resolutionX > 0 && bitmap.resolutionY > 0)
            png_set_pHYs(png, info, png_uint_32(std::lround(bitmap.resolutionX / kMetresPerInch)),
                png_uint_32(std::lround(bitmap.resolutionY / kMetresPerInch)), PNG_RESOLUTION_METER);
        if (options.fast) {
            png_set_compression_level(png, kFastCompressionLevel);
            png_set_filter(png, PNG_FILTER_TYPE_BASE, kFastFilters);
        }
        // Goes before the filler call, which needs the colour type that writing the header puts in
        // place.
        png_write_info(png, info);
        // Opaque bitmaps still carry the fourth sample; the writer drops it.
        if (!bitmap.hasAlpha)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_write_image(png, rows);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }

    // --- Headers (size, opacity and resolution without decoding) ---

    std::optional<Header> readPNGHeader(const Data& data)
    {
        // IHDR first; every chunk inside the data; image data present; IEND at the end.
        constexpr size_t kIHDRLength = 13;
        // The least is 33 bytes: the signature, then one chunk of 12 bytes around a 13-byte body.
        // That makes the fixed positions below valid: length at 8, type at 12, body at 16.
        if (data.size() < 8 + 12 + kIHDRLength || readBigEndian32(&data[8]) != kIHDRLength
            || std::memcmp(&data[12], "IHDR", 4) != 0)
            return std::nullopt;
        const std::uint8_t* ihdr = &data[16];
        Header header;
        header.format = Format::PNG;
        std::uint32_t width = readBigEndian32(ihdr);
        std::uint32_t height = readBigEndian32(ihdr + 4);
        if (!acceptableSize(width, height))
            return std::nullopt;
        header.width = int(width);
        header.height = int(height);
        // Types 4 and 6 are grey and RGB with an alpha channel. Other types can still be
        // transparent through a tRNS chunk, which the walk below looks for.
        std::uint8_t colourType = ihdr[9];
        header.hasAlpha = colourType == 4 || colourType == 6;
        bool imageData = false;
        size_t offset = 8;
        while (true) {
            // The offset stays within the data, because the length test below admits a chunk only
            // if its body and 12 further bytes fit. The subtraction therefore cannot wrap, and a
            // file cut off before IEND is refused here.
            if (data.size() - offset < 12)
                return std::nullopt;
            std::uint32_t length = readBigEndian32(&data[offset]);
            if (length > data.size() - offset - 12)
                return std::nullopt;
            const char* type = reinterpret_cast<const char*>(&data[offset + 4]);
            if (std::memcmp(type, "IDAT", 4) == 0)
                imageData = true;
            else if (std::memcmp(type, "tRNS", 4) == 0)
                header.hasAlpha = true;
            else if (std::memcmp(type, "IEND", 4) == 0)
                break;
            offset += size_t(length) + 12;
        }
        if (!imageData)
            return std::nullopt;
        // A scratch bitmap without pixels, so that the header reports the resolution by the same
        // rule as decodePNG.
        Bitmap resolution;
        readPNGResolution(data, resolution);
        header.resolutionX = resolution.resolutionX;
        header.resolutionY = resolution.resolutionY;
        return header;
    }

    // The classic TIFF layout: the first directory's tags, with every strip or tile inside the data.
    class TIFFDirectory {
    public:
        // Needs at least one byte, which sniff has established in readHeader. The data is held by
        // reference and must outlive this object.
        explicit TIFFDirectory(const Data& data)
            : m_data(data)
            , m_bigEndian(data[0] == 'M')
        {
        }

        std::optional<Header> read()
        {
            // Bytes 4 to 7 hold the first directory's position, and one below 8 would overlap the
            // file header.
            auto first = u32(4);
            if (!first || *first < 8)
                return std::nullopt;
            auto count = u16(*first);
            // The directory is a two-byte count followed by 12-byte entries. With the directory at
            // 8 and a count of 10, the data must reach byte 130. Passing this test is what lets
            // entry read the tags without checking each optional.
            if (!count || *count == 0 || size_t(*count) * 12 > m_data.size() - *first - 2)
                return std::nullopt;
            m_entries = *first + 2;
            m_count = *count;

            auto width = integer(TIFFTAG_IMAGEWIDTH);
            auto height = integer(TIFFTAG_IMAGELENGTH);
            if (!width || !height || !acceptableSize(*width, *height))
                return std::nullopt;
            // A picture is stored in strips or in tiles, so one complete pair of tables is enough.
            if (!piecesInside(TIFFTAG_STRIPOFFSETS, TIFFTAG_STRIPBYTECOUNTS)
                && !piecesInside(TIFFTAG_TILEOFFSETS, TIFFTAG_TILEBYTECOUNTS))
                return std::nullopt;
            Header header;
            header.format = Format::TIFF;
            header.width = int(*width);
            header.height = int(*height);
            auto extra = entry(TIFFTAG_EXTRASAMPLES);
            header.hasAlpha = extra && extra->count > 0;
            // Inches when the tag is absent, as in decodeTIFF.
            auto unit = integer(TIFFTAG_RESOLUTIONUNIT).value_or(RESUNIT_INCH);
            auto resolutionX = rational(TIFFTAG_XRESOLUTION);
            auto resolutionY = rational(TIFFTAG_YRESOLUTION);
            if (resolutionX && resolutionY && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
                double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
                header.resolutionX = *resolutionX * factor;
                header.resolutionY = *resolutionY * factor;
            }
            return header;
        }

    private:
        struct Entry {
            std::uint16_t type;
            std::uint32_t count;
            size_t valueOffset; // where the value is: inside the entry when it fits in four bytes
        };

        // Bytes per value of a field type; 0 marks a type not listed, which entry refuses.
        static size_t typeSize(std::uint16_t type)
        {
            switch (type) {
            case TIFF_BYTE:
            case TIFF_ASCII:
            case TIFF_SBYTE:
            case TIFF_UNDEFINED:
                return 1;
            case TIFF_SHORT:
            case TIFF_SSHORT:
                return 2;
            case TIFF_LONG:
            case TIFF_SLONG:
            case TIFF_FLOAT:
            case TIFF_IFD:
                return 4;
            case TIFF_RATIONAL:
            case TIFF_SRATIONAL:
            case TIFF_DOUBLE:
                return 8;
            default:
                return 0;
            }
        }

        // Reads in the file's byte order, or answers nothing past the end. Comparing the offset
        // first and then subtracting avoids the wrap that offset + 2 could have.
        std::optional<std::uint16_t> u16(size_t offset) const
        {
            if (offset > m_data.size() || m_data.size() - offset < 2)
                return std::nullopt;
            const std::uint8_t* b = &m_data[offset];
            return std::uint16_t(m_bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]));
        }

        std::optional<std::uint32_t> u32(size_t offset) const
        {
            if (offset > m_data.size() || m_data.size() - offset < 4)
                return std::nullopt;
            const std::uint8_t* b = &m_data[offset];
            return m_bigEndian
                ? readBigEndian32(b)
                : std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
        }

        // Finds the first entry with the tag and where its values are. Before read has set the
        // table the count is 0, so nothing is found.
        std::optional<Entry> entry(std::uint16_t tag) const
        {
            for (size_t i = 0; i < m_count; ++i) {
                size_t at = m_entries + i * 12;
                if (*u16(at) != tag)
                    continue;
                std::uint16_t type = *u16(at + 2);
                std::uint32_t count = *u32(at + 4);
                size_t size = typeSize(type);
                // Dividing the data's size by the count bounds size * count before it is
                // multiplied, so a huge count cannot overflow the total.
                if (size == 0 || (count > 0 && size > (m_data.size() / count)))
                    return std::nullopt;
                size_t total = size * count;
                // Up to four bytes sit in the entry itself: two SHORTs do, while three SHORTs or
                // one RATIONAL are elsewhere, and the field holds their offset.
                size_t valueOffset = total <= 4 ? at + 8 : *u32(at + 8);
                if (valueOffset > m_data.size() || m_data.size() - valueOffset < total)
                    return std::nullopt;
                return Entry { type, count, valueOffset };
            }
            return std::nullopt;
        }

        // Reads one value of a SHORT or LONG array, widened to 32 bits. Other types answer
        // nothing, so a width stored as BYTE makes the header fail.
        std::optional<std::uint32_t> element(const Entry& found, std::uint32_t index) const
        {
            if (index >= found.count)
                return std::nullopt;
            if (found.type == TIFF_SHORT)
                return u16(found.valueOffset + size_t(index) * 2);
            if (found.type == TIFF_LONG)
                return u32(found.valueOffset + size_t(index) * 4);
            return std::nullopt;
        }

        std::optional<std::uint32_t> integer(std::uint16_t tag) const
        {
            auto found = entry(tag);
            return found ? element(*found, 0) : std::nullopt;
        }

        std::optional<double> rational(std::uint16_t tag) const
        {
            auto found = entry(tag);
            if (!found || found->type != TIFF_RATIONAL || found->count < 1)
                return std::nullopt;
            auto numerator = u32(found->valueOffset);
            auto denominator = u32(found->valueOffset + 4);
            if (!numerator || !denominator)
                return std::nullopt;
            // Read as the library reads it: a float.
            return double(*denominator == 0 ? 0.0f : float(double(*numerator) / double(*denominator)));
        }

        // Pairs each piece's offset with its length and requires it to end within the data: of
        // 1000 bytes, a strip at 900 may have 100 bytes but not 101. Absent or empty tables and
        // unequal counts also give false.
        bool piecesInside(std::uint16_t offsetsTag, std::uint16_t countsTag) const
        {
            auto offsets = entry(offsetsTag);
            auto counts = entry(countsTag);
            if (!offsets || !counts || offsets->count == 0 || offsets->count != counts->count)
                return false;
            for (std::uint32_t i = 0; i < offsets->count; ++i) {
                auto start = element(*offsets, i);
                auto length = element(*counts, i);
                if (!start || !length || *start > m_data.size() || m_data.size() - *start < *length)
                    return false;
            }
            return true;
        }

        const Data& m_data;
        bool m_bigEndian;
        size_t m_entries { 0 };
        size_t m_count { 0 };
    };

    // The buffer must hold exactly four bytes per pixel, so 2 by 3 needs 24. The encoders index
    // rows on the strength of this.
    bool validBitmap(const BitmapView& bitmap)
    {
        return acceptableSize(bitmap.width, bitmap.height)
            && bitmap.rgba.size() == size_t(bitmap.width) * bitmap.height * 4;
    }

} // namespace

std::optional<Format> sniff(const Data& data)
{
    if (data.size() >= 8 && std::memcmp(data.data(), kPNGSignature, 8) == 0)
        return Format::PNG;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return Format::JPEG;
    // The number 42 in either byte order, after II for little-endian or MM for big-endian.
    // TIFFDirectory relies on this when it takes the order from the first byte alone. BigTIFF has
    // 43 here and is not matched.
    if (data.size() >= 4
        && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
            || (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
        return Format::TIFF;
    if (isWebP(data))
        return Format::WebP;
    if (isHEIC(data))
        return Format::HEIC;
    return std::nullopt;
}

// An empty answer means either a damaged file or a format other than PNG and TIFF, so it does not
// show that decode would fail.
std::optional<Header> readHeader(const Data& data)
{
    auto format = sniff(data);
    if (format == Format::PNG)
        return readPNGHeader(data);
    if (format == Format::TIFF)
        return TIFFDirectory(data).read();
    return std::nullopt;
}

std::optional<Bitmap> decode(const Data& data)
{
    auto format = sniff(data);
    if (!format)
        return std::nullopt;
    switch (*format) {
    case Format::PNG:
        return decodePNG(data);
    case Format::JPEG: {
        Bitmap bitmap;
        if (!readJPEG(data, &bitmap))
            return std::nullopt;
        return bitmap;
    }
    case Format::TIFF:
        return decodeTIFF(data);
    case Format::WebP:
        return decodeWebP(data);
    case Format::HEIC:
        return decodeHEIC(data);
    }
    return std::nullopt;
}

std::optional<Data> encodePNG(const BitmapView& bitmap, const PNGOptions& options)
{
    if (!validBitmap(bitmap))
        return std::nullopt;
    // The row pointers live here and not in writePNG, where a jump out of libpng would skip the
    // vector's destructor.
    std::vector<png_bytep> rows(size_t(bitmap.height));
    // libpng only reads the rows.
    auto* pixels = const_cast<std::uint8_t*>(bitmap.rgba.data());
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels + y * size_t(bitmap.width) * 4;
    Data encoded;
    // A starting guess to save reallocations; the output grows past it when needed.
    encoded.reserve(bitmap.rgba.size() / 8);
    if (!writePNG(bitmap, options, rows.data(), &encoded))
        return std::nullopt;
    return encoded;
}

std::optional<Data> encodeJPEG(const BitmapView& bitmap, int quality)
{
    if (!validBitmap(bitmap))
        return std::nullopt;
    JPEGOutput output;
    bool written = writeJPEG(bitmap, std::clamp(quality, 0, 100), &output);
    std::optional<Data> result;
    if (written && output.buffer)
        result = Data(output.buffer, output.buffer + output.size);
    // Runs whether or not writing succeeded; freeing null does nothing.
    std::free(output.buffer);
    return result;
}

std::optional<Data> encodeTIFF(const BitmapView& bitmap)
{
    if (!validBitmap(bitmap))
        return std::nullopt;
    Data encoded;
    MemoryFile file { nullptr, &encoded, 0 };
    TIFF* tiff = openTIFF(file, "w");
    if (!tiff)
        return std::nullopt;
    // Opaque bitmaps are written with three samples per pixel, without the alpha byte.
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
    // Must follow the compression tag: the predictor belongs to the LZW codec, and libtiff does
    // not know the tag until that codec is chosen.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (bitmap.hasAlpha) {
        // Declares the colours as not multiplied by alpha, as they are in the bitmap. On decoding,
        // libtiff multiplies them and unpremultiply divides them again.
        std::uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    double resolutionX = bitmap.resolutionX > 0 ? bitmap.resolutionX : 72;
    double resolutionY = bitmap.resolutionY > 0 ? bitmap.resolutionY : 72;
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(resolutionX));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(resolutionY));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The default strip size depends on the row's length, so width, sample count and depth must be
    // set by now.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<std::uint8_t> row(size_t(bitmap.width) * samples);
    bool ok = true;
    for (int y = 0; y < bitmap.height && ok; ++y) {
        // Each pixel's first three or four bytes are packed into the row: opaque pixel 2 moves
        // from byte 8 to byte 6. The row is filled afresh for each line, since libtiff may alter
        // the buffer it is given.
        const std::uint8_t* source = &bitmap.rgba[size_t(y) * bitmap.width * 4];
        for (int x = 0; x < bitmap.width; ++x)
            std::memcpy(&row[size_t(x) * samples], source + size_t(x) * 4, samples);
        ok = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) == 1;
    }
    // Closing writes the last strip and the directory through tiffWrite, so the encoded bytes are
    // complete only after it.
    TIFFClose(tiff);
    if (!ok)
        return std::nullopt;
    return encoded;
}

} // namespace ImageCodec
