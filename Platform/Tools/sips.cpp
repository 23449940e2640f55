// Stand-in of the sips command for resizing and converting one image:
//
//   sips [-z pixelsHigh pixelsWide] [-s format png|jpeg|tiff|webp|heic] image [-o|--out output]
//
// Resampling goes through cairo's "good" filter (pixman's separable convolution when shrinking). The output
// keeps the source's format unless -s format names another; it is written under a temporary name and renamed
// into place. Without -o the image is changed in place. Exits with status 1 and a message on standard error
// when the arguments are wrong or the image cannot be read, resized, encoded or written.
#include "ImageCodec.h"
#include "NSBitmapImageRep.h"
#include "NSFileManager.h"

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return 1;
}

// Accepts a whole decimal number from 1 to 65536. A leftover character fails the test on end, so
// "12px" is refused, and a number too big for long comes back from strtol as its limit and fails
// the range test. The range is checked before the narrowing to int.
std::optional<int> dimension(const char* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value <= 0 || value > 65536)
        return std::nullopt;
    return int(value);
}

// The source resampled to width × height, with its opacity flag.
std::shared_ptr<NSBitmapImageRep> resized(const ImageCodec::Bitmap& source, int width, int height)
{
    auto input = NSBitmapImageRep::create(source.width, source.height, source.hasAlpha);
    if (!input)
        return nullptr;
    // The pixels are copied as one block, so the new representation must lay out its rows exactly
    // as the source does.
    std::memcpy(input->bitmapData(), source.rgba.data(), source.rgba.size());
    // CAIRO_FORMAT_ARGB32 expects colours premultiplied by alpha. This buffer must live until the
    // surface "from" is destroyed, because cairo uses it in place without copying.
    auto argb = input->premultipliedARGB();
    auto* from = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(argb->data())), CAIRO_FORMAT_ARGB32, source.width,
        source.height, source.width * 4);
    auto* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* cr = cairo_create(to);
    // The two factors are independent, so proportions may change: 1000 × 500 to 250 × 250 scales
    // by 0.25 across and 0.5 down. The scale has to be set before the source, because cairo fixes
    // the pattern to the matrix in force at that call.
    cairo_scale(cr, double(width) / source.width, double(height) / source.height);
    cairo_set_source_surface(cr, from, 0, 0);
    // Filter and extend belong to the source pattern, so they can be set only once the source is
    // in place.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Samples beyond the border repeat the edge pixels; with cairo's default they would be
    // transparent and the borders of the result would fade.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach the memory before the pixels are read directly.
    cairo_surface_flush(to);
    std::shared_ptr<NSBitmapImageRep> result;
    // Cairo calls on a failed surface do nothing, so the status can be checked once here. A size
    // cairo refuses thus ends as a null result.
    if (cairo_surface_status(to) == CAIRO_STATUS_SUCCESS && cairo_surface_status(from) == CAIRO_STATUS_SUCCESS)
        result = NSBitmapImageRep::fromPremultipliedARGB(
            cairo_image_surface_get_data(to), width, height, cairo_image_surface_get_stride(to));
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
    // The drawing surface has an alpha channel in any case; the source's flag is put back so that
    // an opaque image is also encoded as opaque.
    if (result)
        result->setAlpha(source.hasAlpha);
    return result;
}

// The lossy formats use a fixed quality of 75. A format without a case gives no data, which main
// reports as an encoding failure.
std::optional<Data> encode(const ImageCodec::BitmapView& bitmap, ImageCodec::Format format)
{
    switch (format) {
    case ImageCodec::Format::PNG:
        return ImageCodec::encodePNG(bitmap, { .fast = true });
    case ImageCodec::Format::JPEG:
        return ImageCodec::encodeJPEG(bitmap, 75);
    case ImageCodec::Format::TIFF:
        return ImageCodec::encodeTIFF(bitmap);
    case ImageCodec::Format::WebP:
        return ImageCodec::encodeWebP(bitmap, 75);
    case ImageCodec::Format::HEIC:
        return ImageCodec::encodeHEIC(bitmap, 75);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: sips [-z pixelsHigh pixelsWide] [-s format png|jpeg|tiff|webp|heic] image [-o|--out output]");
        return 0;
    }
    const std::map<std::string, ImageCodec::Format> formats { { "png", ImageCodec::Format::PNG },
        { "jpeg", ImageCodec::Format::JPEG }, { "jpg", ImageCodec::Format::JPEG }, { "tiff", ImageCodec::Format::TIFF },
        { "webp", ImageCodec::Format::WebP }, { "heic", ImageCodec::Format::HEIC } };
    std::optional<int> height, width;
    std::optional<ImageCodec::Format> format;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "-z" || argument == "--resampleHeightWidth") {
            // The assignments sit inside the condition: the argument count is checked first, then
            // each number is stored and tested. "-z 100 200" means 100 high and 200 wide.
            if (i + 2 >= argc || !(height = dimension(argv[i + 1])) || !(width = dimension(argv[i + 2])))
                return fail("-z needs a height and a width in pixels");
            i += 2;
        } else if (argument == "-s" || argument == "--setProperty") {
            if (i + 2 >= argc || std::string(argv[i + 1]) != "format")
                return fail("only the format property can be set");
            auto found = formats.find(argv[i + 2]);
            if (found == formats.end())
                return fail(std::string("unknown format ") + argv[i + 2]);
            format = found->second;
            i += 2;
        } else if (argument == "-o" || argument == "--out") {
            if (i + 1 >= argc)
                return fail("-o needs an output path");
            output = argv[++i];
        } else if (input.empty() && !argument.empty() && argument.front() != '-') {
            input = argument;
        } else {
            return fail("unexpected argument " + argument);
        }
    }
    if (input.empty())
        return fail("no image given");
    if (output.empty())
        output = input;

    auto manager = NSFileManager::defaultManager();
    auto bytes = manager->contentsAtPath(input);
    // The whole input is in memory and decoded before anything is written, so output may name the
    // same file.
    auto source = bytes ? ImageCodec::decode(*bytes) : std::nullopt;
    if (!source)
        return fail("cannot read the image " + input);
    // The format comes from the content, not from a file name: a PNG sent to "x.jpg" without -s
    // format stays a PNG.
    if (!format)
        format = ImageCodec::sniff(*bytes);

    std::optional<Data> encoded;
    // Both are set or neither is, since a bad -z has already ended the program. Note that resized
    // takes the width first, the reverse of the option's order.
    if (height && width) {
        auto bitmap = resized(*source, *width, *height);
        if (!bitmap)
            return fail("cannot resize " + input);
        encoded = encode(
            ImageCodec::BitmapView(bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->hasAlpha(), bitmap->pixels()),
            *format);
    } else {
        // Without -z the image is still decoded and encoded again, even when the format stays the
        // same.
        encoded = encode(*source, *format);
    }
    // Failures up to this point leave the output path untouched, which matters when the image is
    // changed in place.
    if (!encoded)
        return fail("cannot encode " + output);
    NSError error;
    if (!manager->createFileAtPath(output, *encoded, {}, &error))
        return fail("cannot write " + output + ": " + error.localizedDescription);
    return 0;
}
