/*
 * Checks how images are encoded, decoded, looked up by name, drawn and tinted, and how file icons
 * and the screen list behave. Most tests build a small bitmap with known pixels, pass it through
 * an encoder, a file or a drawing callback, and read pixels back from the first representation.
 * Helpers further down assemble icon families byte by byte, so that well-formed and damaged ones
 * come from the same code. The named image resolver, the main bundle path and the screen list
 * outlive a single test, so the tests that change them put them back before they end.
 */
#include "FinderMetadata.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSColor.h"
#include "NSImage.h"
#include "NSScreen.h"
#include "NSWorkspace.h"
#include "PlatformPaths.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A 4 × 3 bitmap with distinct opaque corners and one half-transparent pixel.
std::shared_ptr<NSBitmapImageRep> sampleBitmap()
{
    auto rep = NSBitmapImageRep::create(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            rep->setColor({ 0.2, 0.4, 0.6, 1 }, x, y);
    }
    rep->setColor({ 1, 0, 0, 1 }, 0, 0);
    rep->setColor({ 0, 1, 0, 1 }, 3, 0);
    rep->setColor({ 0, 0, 1, 1 }, 0, 2);
    // An alpha of 128 / 255 lands exactly on an 8-bit sample, so lossless formats can be compared
    // byte for byte; 0.5 would fall between two samples.
    rep->setColor({ 1, 1, 1, 128 / 255.0 }, 3, 2);
    return rep;
}

void expectNear(const CGColor& actual, const CGColor& expected, double tolerance)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

TEST(Image, LosslessRoundTripsKeepEveryPixel)
{
    // Only row 1 is written, so row 0 also checks that the initial contents of a bitmap without
    // alpha survive encoding.
    auto opaque = NSBitmapImageRep::create(5, 2, false);
    for (int x = 0; x < 5; ++x)
        opaque->setColor({ x / 4.0, 0.5, 1 - x / 4.0, 1 }, x, 1);
    struct Case {
        std::shared_ptr<NSBitmapImageRep> rep;
        NSBitmapImageFileType type;
        bool fast;
    };
    // Fast encoding may change the size of the file but not the pixels, so PNG is tried both ways,
    // with and without alpha.
    for (auto& each : { Case { sampleBitmap(), NSBitmapImageFileType::PNG, false },
             Case { sampleBitmap(), NSBitmapImageFileType::PNG, true },
             Case { sampleBitmap(), NSBitmapImageFileType::TIFF, false },
             Case { opaque, NSBitmapImageFileType::PNG, false }, Case { opaque, NSBitmapImageFileType::PNG, true } }) {
        SCOPED_TRACE(
            testing::Message() << int(each.type) << (each.fast ? " fast" : "") << " alpha " << each.rep->hasAlpha());
        auto data = each.rep->representationUsingType(each.type, { .prefersFastEncoding = each.fast });
        ASSERT_TRUE(data);
        auto image = NSImage::imageWithData(*data);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), each.rep->size());
        auto decoded = image->representations().at(0);
        EXPECT_EQ(decoded->pixelsWide(), each.rep->pixelsWide());
        EXPECT_EQ(decoded->pixelsHigh(), each.rep->pixelsHigh());
        EXPECT_EQ(decoded->hasAlpha(), each.rep->hasAlpha());
        // This compares the raw buffers, so even a rounding error of one step in the
        // half-transparent pixel would fail.
        EXPECT_EQ(decoded->pixels(), each.rep->pixels());
    }
}

TEST(Image, JPEGRoundTripIsCloseAndOpaque)
{
    // The colours meet at x = 8. The pixels read back, (2, 2) and (13, 13), lie well away from
    // that edge, where lossy compression blends the two sides.
    auto rep = NSBitmapImageRep::create(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            rep->setColor(x < 8 ? CGColor { 0.9, 0.1, 0.1, 1 } : CGColor { 0.1, 0.1, 0.9, 1 }, x, y);
    }
    auto best = rep->representationUsingType(NSBitmapImageFileType::JPEG, { .compressionFactor = 1.0 });
    auto worst = rep->representationUsingType(NSBitmapImageFileType::JPEG, { .compressionFactor = 0.0 });
    ASSERT_TRUE(best && worst);
    EXPECT_GT(best->size(), worst->size());
    auto decoded = NSBitmapImageRep::imageRepWithData(*best);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasAlpha());
    expectNear(decoded->colorAt(2, 2), { 0.9, 0.1, 0.1, 1 }, 0.05);
    expectNear(decoded->colorAt(13, 13), { 0.1, 0.1, 0.9, 1 }, 0.05);
}

TEST(Image, PointSizeFollowsTheRecordedResolution)
{
    auto rep = sampleBitmap();
    // Four pixels across 2 points is 2 pixels per point, or 144 per inch. PNG records whole pixels
    // per metre, 5669 instead of 5669.29, so the size read back is slightly off and needs a
    // tolerance.
    rep->setSize({ 2, 1.5 });
    for (auto type : { NSBitmapImageFileType::PNG, NSBitmapImageFileType::TIFF, NSBitmapImageFileType::JPEG }) {
        SCOPED_TRACE(int(type));
        auto image = NSImage::imageWithData(*rep->representationUsingType(type));
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->size().width, 2, 0.01);
        EXPECT_NEAR(image->size().height, 1.5, 0.01);
    }
}

TEST(Image, DamagedOrUnknownDataGivesNoImage)
{
    auto png = *sampleBitmap()->representationUsingType(NSBitmapImageFileType::PNG);
    auto tiff = *sampleBitmap()->representationUsingType(NSBitmapImageFileType::TIFF);
    auto jpeg = *sampleBitmap()->representationUsingType(NSBitmapImageFileType::JPEG);
    // The PNG header case keeps the 8-byte signature and 12 bytes of the first chunk, which ends
    // it after the width and before the height. The truncated case loses the 12-byte end chunk and
    // 8 bytes before it. The 8 bytes of TIFF hold only the file header, whose directory offset
    // then points past the end.
    struct Case {
        const char* name;
        Data data;
    } cases[] = {
        { "empty", {} },
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "png header only", Data(png.begin(), png.begin() + 20) },
        { "png truncated", Data(png.begin(), png.begin() + long(png.size()) - 20) },
        { "tiff header only", Data(tiff.begin(), tiff.begin() + 8) },
        { "jpeg header only", Data(jpeg.begin(), jpeg.begin() + 4) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSImage::imageWithData(c.data), nullptr);
    }
    EXPECT_EQ(NSImage::imageWithContentsOfFile("/nonexistent/image.png"), nullptr);
}

TEST(Image, SizeComesFromTheHeaderAndPixelsThatFailToDecodeReadAsTransparent)
{
    auto rep = sampleBitmap();
    rep->setSize({ 2, 1.5 });
    for (auto type : { NSBitmapImageFileType::PNG, NSBitmapImageFileType::TIFF }) {
        SCOPED_TRACE(int(type));
        auto data = *rep->representationUsingType(type);
        // Damage the pixel payload but not the structure: the PNG's compressed stream, the TIFF's first strip.
        size_t payload = type == NSBitmapImageFileType::PNG ? data.size() - 12 - 8 : 8;
        // In the PNG, the 12 bytes stepped over are the end chunk and the 8 are the last four data
        // bytes and their checksum, so the loop hits the end of the compressed stream. In the
        // TIFF, offset 8 is just after the file header. XOR with a non-zero value is certain to
        // change each byte.
        for (size_t i = 0; i < 4; ++i)
            data[payload + i] ^= 0x5A;
        auto image = NSImage::imageWithData(data);
        // Unlike a truncated file, a damaged payload still gives an image, since the structure
        // around it can be read.
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->size().width, 2, 0.01);
        auto decoded = image->representations().at(0);
        EXPECT_EQ(decoded->pixelsWide(), 4);
        // The buffer keeps its full 4 × 3 × 4 = 48 bytes even when decoding fails, so code that
        // indexes pixels stays in range.
        EXPECT_EQ(decoded->pixels().size(), 4u * 3 * 4);
        if (type == NSBitmapImageFileType::PNG)
            EXPECT_EQ(decoded->colorAt(0, 0).alpha, 0) << "a damaged stream reads as transparent";
    }
}

TEST(Image, FromFileAndNamedThroughTheResolver)
{
    TemporaryDirectory folder;
    auto png = *sampleBitmap()->representationUsingType(NSBitmapImageFileType::PNG);
    std::string path = folder.writeFile("icon.png", std::string(png.begin(), png.end()));
    auto image = NSImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), NSMakeSize(4, 3));

    // Nothing has been registered yet, so the default lookup finds no such image.
    EXPECT_EQ(NSImage::imageNamed("icon"), nullptr);
    int asked = 0;
    // The resolver captures local variables by reference, so it must be removed before this test
    // returns.
    NSImage::setNamedImageResolver([&](const std::string& name) -> std::shared_ptr<NSImage> {
        ++asked;
        return name == "icon" ? NSImage::imageWithContentsOfFile(path) : nullptr;
    });
    auto named = NSImage::imageNamed("icon");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "icon");
    EXPECT_EQ(NSImage::imageNamed("icon"), named);
    EXPECT_EQ(NSImage::imageNamed("missing"), nullptr);
    // The first "icon" lookup and the "missing" one reach the resolver, making two calls; the
    // repeated "icon" is answered with the same object without asking again.
    EXPECT_EQ(asked, 2);
    // Passing null restores the default lookup and also drops images already found by name, which
    // is why "icon" is gone on the next line.
    NSImage::setNamedImageResolver(nullptr);
    EXPECT_EQ(NSImage::imageNamed("icon"), nullptr);

    // The default looks in the main bundle's resources.
    TestBundle(folder / "App.app").writeResource("icon.png", std::string(png.begin(), png.end()));
    NSBundle::setMainBundlePathForTesting(folder / "App.app");
    NSImage::setNamedImageResolver(nullptr);
    ASSERT_TRUE(NSImage::imageNamed("icon"));
    EXPECT_EQ(NSImage::imageNamed("icon")->size(), NSMakeSize(4, 3));
    // A name may carry its extension, but it must then match: the PNG does not stand in for
    // "icon.tiff".
    ASSERT_TRUE(NSImage::imageNamed("icon.png"));
    EXPECT_EQ(NSImage::imageNamed("icon.tiff"), nullptr);
    // Put the main bundle back first, then reset the resolver, so that the icon found in the
    // temporary bundle does not stay available to later tests.
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    NSImage::setNamedImageResolver(nullptr);
}

TEST(Image, EmptyImageAndLockFocusDrawing)
{
    NSImage empty;
    EXPECT_EQ(empty.size(), CGSizeZero);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.TIFFRepresentation());

    // Drawing has its origin at the bottom left, while bitmap rows count from the top. At 2 pixels
    // per point, y from 0 to 5 fills rows 10 to 19, so row 15 is red and row 5 stays transparent.
    auto image = NSImage::imageWithSize({ 10, 10 }, false, [](const NSRect&) {
        NSColor::redColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 10, 5)); // the lower half
        return true;
    });
    ASSERT_TRUE(image->isValid());
    auto rep = image->representations().at(0);
    // Drawn at the main screen's scale.
    EXPECT_EQ(rep->pixelsWide(), 20);
    EXPECT_EQ(rep->size(), NSMakeSize(10, 10));
    EXPECT_EQ(rep->colorAt(5, 15), (CGColor { 1, 0, 0, 1 }));
    EXPECT_EQ(rep->colorAt(5, 5).alpha, 0);
    // The context used for the callback must not stay current after drawing.
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);

    // A callback that returns false still gives an image object, but one that is not valid, so
    // callers must check isValid rather than for null.
    auto failed = NSImage::imageWithSize({ 10, 10 }, false, [](const NSRect&) { return false; });
    EXPECT_FALSE(failed->isValid());
}

TEST(Image, TintKeepsShapeAndReplacesColour)
{
    auto source = NSImage::imageWithSize({ 4, 4 }, false, [](const NSRect&) {
        NSColor::blackColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 2, 4)); // the left half
        return true;
    });
    source->setTemplate(true);
    auto tinted = source->tintedWithColor(*NSColor::blueColor());
    EXPECT_FALSE(tinted->isTemplate());
    auto rep = tinted->representations().at(0);
    // The filled half is 2 points wide, or pixel columns 0 to 3 of 8. Column 1 takes the tint and
    // column 6 stays transparent.
    expectNear(rep->colorAt(1, 1), { 0, 0, 1, 1 }, 0.01);
    EXPECT_EQ(rep->colorAt(6, 1).alpha, 0);
}

// A drawn bitmap keeps a premultiplied copy for drawing; written samples must replace it, and a bitmap made from
// premultiplied pixels must read back as straight samples.
TEST(Image, DrawingFollowsWrittenSamples)
{
    auto rep = NSBitmapImageRep::create(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            rep->setColor({ 1, 0, 0, 1 }, x, y);
    auto image = makeObject<NSImage>(NSMakeSize(2, 2));
    image->addRepresentation(rep);
    // Each call draws the bitmap into a new picture at 2 pixels per point, so picture pixels (0,
    // 0) and (1, 1) both come from bitmap pixel (0, 0).
    auto drawn = [&] {
        auto picture = NSImage::imageWithSize({ 2, 2 }, false, [&](const NSRect& rect) {
            image->drawInRect(rect);
            return true;
        });
        return picture->representations().at(0);
    };
    // This first drawing has to come before the writes below; without it there would be no earlier
    // premultiplied copy to go stale.
    expectNear(drawn()->colorAt(1, 1), { 1, 0, 0, 1 }, 0.01);
    // Writes through this pointer happen without any call on the bitmap. Samples are four bytes
    // per pixel, with red at offset 0 and blue at 2, so the loop turns the four pixels from red to
    // blue and leaves green and alpha alone.
    std::uint8_t* samples = rep->bitmapData();
    for (int i = 0; i < 4; ++i) {
        samples[i * 4] = 0;
        samples[i * 4 + 2] = 255;
    }
    auto blue = drawn();
    expectNear(blue->colorAt(1, 1), { 0, 0, 1, 1 }, 0.01);
    rep->setColor({ 0, 1, 0, 0.5 }, 0, 0);
    expectNear(drawn()->colorAt(0, 0), { 0, 1, 0, 0.5 }, 0.01);

    // Half-transparent white, premultiplied: 0x80808080.
    std::uint32_t premultiplied[2] = { 0x80808080u, 0xFF0000FFu };
    auto fromPixels = NSBitmapImageRep::fromPremultipliedARGB(
        reinterpret_cast<const unsigned char*>(premultiplied), 2, 1, int(sizeof premultiplied));
    ASSERT_TRUE(fromPixels);
    // Dividing by alpha turns 128 back into 128 × 255 / 128 = 255, so the colour reads as full
    // white with its alpha kept.
    expectNear(fromPixels->colorAt(0, 0), { 1, 1, 1, 128 / 255.0 }, 0.01);
    EXPECT_EQ(fromPixels->colorAt(1, 0), (CGColor { 0, 0, 1, 1 }));
    EXPECT_EQ(fromPixels->premultipliedARGB()->at(0), 0x80808080u);
    EXPECT_FALSE(NSBitmapImageRep::fromPremultipliedARGB(nullptr, 2, 1, 8));
}

TEST(Image, BestRepresentationCoversTheDestination)
{
    NSImage image({ 10, 10 });
    auto small = NSBitmapImageRep::create(10, 10);
    auto large = NSBitmapImageRep::create(20, 20);
    // The larger bitmap is added first, so the choice cannot simply follow insertion order. A
    // request for 15 takes the smallest that covers it, 20; nothing covers 50, so the largest is
    // used.
    image.addRepresentation(large);
    image.addRepresentation(small);
    EXPECT_EQ(image.bestRepresentationForPixelSize({ 10, 10 }), small);
    EXPECT_EQ(image.bestRepresentationForPixelSize({ 15, 15 }), large);
    EXPECT_EQ(image.bestRepresentationForPixelSize({ 50, 50 }), large);
    EXPECT_EQ(NSBitmapImageRep::create(0, 5), nullptr);
    // 2^20 × 2^20 is 2^40 pixels, more than an int can count; create must return null rather than
    // try to allocate them.
    EXPECT_EQ(NSBitmapImageRep::create(1 << 20, 1 << 20), nullptr);
}

// A square bitmap of one colour, as PNG bytes.
std::string squarePNG(int pixels, const CGColor& color)
{
    auto rep = NSBitmapImageRep::create(pixels, pixels);
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x)
            rep->setColor(color, x, y);
    }
    auto png = *rep->representationUsingType(NSBitmapImageFileType::PNG);
    return { png.begin(), png.end() };
}

std::string bigEndian32(std::size_t value)
{
    // Each cast keeps only the low 8 bits of the shifted value, so 12 becomes 00 00 00 0C and
    // anything above 32 bits is dropped.
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

// An ICNS file of the entries (type, payload).
std::string iconFamily(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Lengths count the 8 bytes of type and length as well as the payload, for entries and for the
    // whole file: a payload of 24 bytes is recorded as 32.
    std::string body;
    for (auto& [type, payload] : entries)
        body += type + bigEndian32(payload.size() + 8) + payload;
    return "icns" + bigEndian32(body.size() + 8) + body;
}

Data bytes(const std::string& text) { return { text.begin(), text.end() }; }

// Each representation's pixel width and the colour at its centre.
std::vector<std::pair<int, CGColor>> signature(const NSImage& image)
{
    std::vector<std::pair<int, CGColor>> result;
    for (auto& rep : image.representations())
        result.push_back({ rep->pixelsWide(), rep->colorAt(rep->pixelsWide() / 2, rep->pixelsHigh() / 2) });
    return result;
}

TEST(Image, IconFamilyGivesARepresentationPerPNGEntry)
{
    const CGColor red { 1, 0, 0, 1 }, green { 0, 1, 0, 1 };
    auto family = iconFamily({ { "TOC ", std::string(8, '\0') }, { "icp4", squarePNG(16, red) },
        { "ic08", "\0\0\0\x0CjP  \r\n" }, // JPEG 2000 under a PNG type
        { "ic07", squarePNG(64, red) }, // not the 128 pixels of its type
        { "ic12", squarePNG(64, green) } });
    auto image = NSImage::imageWithData(bytes(family));
    ASSERT_TRUE(image);
    // Two entries are kept: "icp4" with 16 pixels for 16 points, and "ic12" with 64 pixels for 32
    // points. The image takes the larger point size.
    EXPECT_EQ(image->size(), NSMakeSize(32, 32));
    ASSERT_EQ(image->representations().size(), 2u);
    EXPECT_EQ(image->representations()[0]->size(), NSMakeSize(16, 16));
    EXPECT_EQ(image->representations()[1]->size(), NSMakeSize(32, 32));
    EXPECT_EQ(image->representations()[1]->pixelsWide(), 64);
    // 16 pixels cannot cover 20, so the 64-pixel entry is chosen; its green tells it apart from
    // the red one.
    EXPECT_EQ(image->bestRepresentationForPixelSize({ 20, 20 })->colorAt(10, 10), green);
    EXPECT_EQ(image->bestRepresentationForPixelSize({ 16, 16 })->colorAt(8, 8), red);

    struct Case {
        const char* name;
        std::string data;
    };
    auto whole = iconFamily({ { "icp4", squarePNG(16, red) } });
    // The cut family gets a corrected total length below, so that only the entry's own length runs
    // past the end.
    auto cut = whole.substr(0, whole.size() - 3);
    const Case damaged[] = {
        { "no PNG entry", iconFamily({ { "TOC ", "" } }) },
        { "empty family", iconFamily({}) },
        { "length past the end", "icns" + bigEndian32(whole.size() + 1) + whole.substr(8) },
        { "entry past the end", "icns" + bigEndian32(cut.size()) + cut.substr(8) },
        { "entry shorter than its header", "icns" + bigEndian32(16) + "icp4" + bigEndian32(4) },
    };
    for (auto& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSImage::imageWithData(bytes(c.data)), nullptr);
    }
}

TEST(Workspace, IconForFileByKind)
{
    TemporaryDirectory folder;
    const CGColor blue { 0, 0, 1, 1 };
    // A missing resource gives an empty list rather than stopping the test, because a gtest ASSERT
    // cannot be used in a function that returns a value. The check for an empty expectation in the
    // loop below catches it.
    auto resource = [](const std::string& name) {
        auto image = NSImage::imageWithContentsOfFile(PlatformPaths::resourcesDirectory() + "/" + name + ".icns");
        EXPECT_TRUE(image) << name;
        return image ? signature(*image) : std::vector<std::pair<int, CGColor>> {};
    };
    folder.writeFile("notes.txt", "notes");
    std::filesystem::create_directories(folder / "Work");
    TestBundle(folder / "Plain.app").setInfo({ { "CFBundleIdentifier", Value("com.example.plain") } });
    // The icon name has no extension here and still finds "AppIcon.icns"; "logo.png" below is
    // found by its full name.
    TestBundle(folder / "Icns.app")
        .setInfo({ { "CFBundleIconFile", Value("AppIcon") } })
        .writeResource(
            "AppIcon.icns", iconFamily({ { "icp5", squarePNG(32, blue) }, { "ic12", squarePNG(64, blue) } }));
    TestBundle(folder / "Png.app")
        .setInfo({ { "CFBundleIconFile", Value("logo.png") } })
        .writeResource("logo.png", squarePNG(48, blue));
    // An icon name that leads out of the resources is not followed.
    folder.writeFile("outside.icns", iconFamily({ { "icp5", squarePNG(32, blue) } }));
    // From Contents/Resources, three steps up lead to the temporary folder, where the blue icon
    // really exists. If the path were followed, the result would be blue instead of the generic
    // icon.
    TestBundle(folder / "Escape.app").setInfo({ { "CFBundleIconFile", Value("../../../outside.icns") } });
    TestBundle(folder / "Missing.app").setInfo({ { "CFBundleIconFile", Value("Gone") } });

    struct Case {
        const char* item;
        std::vector<std::pair<int, CGColor>> expected;
    };
    const Case cases[] = {
        { "Work", resource("GenericFolderIcon") },
        { "notes.txt", resource("GenericDocumentIcon") },
        { "absent.txt", resource("GenericDocumentIcon") },
        { "Plain.app", resource("GenericApplicationIcon") },
        { "Escape.app", resource("GenericApplicationIcon") },
        { "Missing.app", resource("GenericApplicationIcon") },
        { "Icns.app", { { 32, blue }, { 64, blue } } },
        { "Png.app", { { 48, blue } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto icon = NSWorkspace::sharedWorkspace()->iconForFile(folder / c.item);
        ASSERT_TRUE(icon);
        // The icon is 32 points whatever its pixels: the 48-pixel PNG keeps them and only its
        // point size changes.
        EXPECT_EQ(icon->size(), NSMakeSize(32, 32));
        EXPECT_FALSE(c.expected.empty());
        EXPECT_EQ(signature(*icon), c.expected);
    }
    // The generic icons have a representation for each size a 32-point icon is drawn at.
    auto generic = NSWorkspace::sharedWorkspace()->iconForFile(folder / "Work");
    for (int pixels : { 16, 32, 64 })
        EXPECT_EQ(generic->bestRepresentationForPixelSize({ CGFloat(pixels), CGFloat(pixels) })->pixelsWide(), pixels);

    // A custom icon comes first, at the same size.
    if (FinderMetadata::setCustomIcon(folder / "Work", bytes(squarePNG(20, blue)))) {
        auto custom = NSWorkspace::sharedWorkspace()->iconForFile(folder / "Work");
        EXPECT_EQ(custom->size(), NSMakeSize(32, 32));
        EXPECT_EQ(signature(*custom), (std::vector<std::pair<int, CGColor>> { { 20, blue } }));
    }
}

TEST(Screen, DefaultListAndSettableList)
{
    auto main = NSScreen::mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame(), CGRectMake(0, 0, 1440, 900));
    EXPECT_EQ(main->backingScaleFactor(), 2);
    EXPECT_LT(main->visibleFrame().size.height, 900);
    EXPECT_EQ(main->deviceDescription().at("NSScreenNumber").toUInt64(), 1u);

    // With an empty list there is no main screen, so callers can get null. The local pointer keeps
    // the old screen alive for reuse below.
    NSScreen::setScreens({});
    EXPECT_EQ(NSScreen::mainScreen(), nullptr);
    auto second = std::make_shared<NSScreen>(NSScreen::Description { .frame = CGRectMake(1440, 0, 1920, 1080),
        .visibleFrame = std::nullopt,
        .backingScaleFactor = 1,
        .displayID = 7 });
    NSScreen::setScreens({ second, main });
    // The first screen in the list is the main one, even though its frame does not start at the
    // origin.
    EXPECT_EQ(NSScreen::mainScreen(), second);
    EXPECT_EQ(NSScreen::screens().size(), 2u);
    // The list is shared by the whole process, and the drawing tests above count on a scale of 2,
    // so the defaults must come back.
    NSScreen::resetScreens();
    EXPECT_EQ(NSScreen::mainScreen()->frame().size.width, 1440);
}

} // namespace
