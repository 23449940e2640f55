// Image conversions clicked in the Finder stand-in and carried out by the application on real images.
#include "EndToEndTest.h"
#include "ImageCodec.h"
#include "NSTask.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A picture with four coloured quadrants.
ImageCodec::Bitmap picture(int width, int height, bool alpha)
{
    ImageCodec::Bitmap bitmap { width, height, alpha, std::vector<std::uint8_t>(size_t(width) * height * 4) };
    const std::uint8_t colours[4][4]
        = { { 220, 30, 30, 255 }, { 30, 200, 60, 255 }, { 40, 60, 220, 255 }, { 250, 250, 250, 160 } };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The two comparisons pick a row of the table: the lower half adds 2 and the right
            // half adds 1. In a 120 by 80 picture, column 30 of row 20 gives 0, the red quadrant,
            // and column 60 of row 40 gives 3, the pale one.
            auto* colour = colours[(y >= height / 2) * 2 + (x >= width / 2)];
            std::copy(colour, colour + 4, &bitmap.rgba[(size_t(y) * width + x) * 4]);
            // The fourth colour has an alpha of 160, which must not stay in a bitmap that is
            // marked as having no alpha.
            if (!alpha)
                bitmap.rgba[(size_t(y) * width + x) * 4 + 3] = 255;
        }
    return bitmap;
}

// An encoder that returns nothing becomes an empty string here, so the test still writes its file
// and fails later, where the copy is expected.
std::string bytes(const std::optional<Data>& data) { return data ? std::string(data->begin(), data->end()) : ""; }

std::optional<ImageCodec::Bitmap> decoded(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Data data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ImageCodec::decode(data);
}

} // namespace

// Each case clicks a menu title on a selection and then waits for the named files to appear. No
// name in the written lists exists beforehand or occurs twice, so a wait cannot be satisfied by
// the result of an earlier case.
TEST_F(EndToEndTest, ConversionsOfRealImagesWriteDecodableCopiesUnderFreeNames)
{
    makeFile("photo.png", bytes(ImageCodec::encodePNG(picture(120, 80, true))));
    makeFile("shot.jpg", bytes(ImageCodec::encodeJPEG(picture(120, 80, false), 90)));
    makeFile("phone.heic", bytes(ImageCodec::encodeHEIC(picture(120, 80, false), 90)));
    makeFile("web.webp", bytes(ImageCodec::encodeWebP(picture(120, 80, true), 90)));
    makeFile("photo.webp", "taken"); // the WebP copy of photo.png takes "photo 2.webp"
    makeFile("damaged.png", "\x89PNG\r\n\x1a\nnot an image");
    answer({ documents() });

    struct Case {
        std::vector<std::string> selection;
        const char* title;
        std::vector<std::string> written;
    };
    // The first case selects shot.jpg as well but expects only the copy of photo.png. That
    // shot.webp does not appear is checked after all the cases have run.
    const Case cases[] = {
        { { "photo.png", "shot.jpg" }, "Convert to WebP", { "photo 2.webp" } },
        { { "shot.jpg" }, "Convert to HEIC", { "shot.heic" } },
        { { "phone.heic", "web.webp" }, "Convert to JPG", { "phone.jpg", "web.jpg" } },
        { { "web.webp", "phone.heic" }, "Convert to PNG", { "web.png", "phone.png" } },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.title);
        ASSERT_TRUE(click("items", test.selection, { test.title }).ok());
        for (auto& name : test.written) {
            ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/" + name); })) << name << applicationLog();
            // Written under a temporary name and renamed: once it is there it is whole.
            auto image = decoded(documents() + "/" + name);
            ASSERT_TRUE(image) << name;
            EXPECT_EQ(image->width, 120);
            EXPECT_EQ(image->height, 80);
            // Column 30 of row 20 is the middle of the red quadrant, which is 60 by 40 pixels, at
            // byte (20 * 120 + 30) * 4 = 9720. Lossy formats blend colours near the quadrant
            // borders and shift them slightly elsewhere, hence this spot and the tolerance of 24.
            auto* corner = &image->rgba[(size_t(20) * 120 + 30) * 4];
            EXPECT_NEAR(corner[0], 220, 24) << name;
            EXPECT_NEAR(corner[1], 30, 24) << name;
        }
    }
    EXPECT_EQ(contentsOf(documents() + "/photo.webp"), "taken");
    EXPECT_FALSE(fs::exists(documents() + "/shot.webp"));

    // A damaged image is skipped; the next click is handled after it.
    ASSERT_TRUE(click("items", { "damaged.png" }, { "Convert to JPG" }).ok());
    ASSERT_TRUE(click("items", { "photo.png" }, { "Convert to JPG" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/photo.jpg"); })) << applicationLog();
    // The missing file means something only now: photo.jpg comes from the later click, so the
    // damaged image has already had its turn.
    EXPECT_FALSE(fs::exists(documents() + "/damaged.jpg"));
}

TEST_F(EndToEndTest, IconsAndIcnsFromALargePng)
{
    makeFile("logo.png", bytes(ImageCodec::encodePNG(picture(1024, 1024, true))));
    answer({ documents() });

    // Clicks are handed over one at a time: each waits for the one before to be done.
    ASSERT_TRUE(click("items", { "logo.png" }, { "Convert to ICNS" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/logo(Mac).icns"); }, 60)) << applicationLog();
    ASSERT_TRUE(click("items", { "logo.png" }, { "Convert to Mac Icon Set" }).ok());
    // The folder fills one file at a time, so the wait is for the full count rather than for the
    // folder. Until the folder exists, names() returns an empty list and the wait goes on.
    ASSERT_TRUE(waitUntil([&] { return names(documents() + "/logo(Mac)").size() == 10; }, 60)) << applicationLog();
    ASSERT_TRUE(click("items", { "logo.png" }, { "Convert to iOS Icon Set" }).ok());
    ASSERT_TRUE(waitUntil([&] { return names(documents() + "/logo(iOS)").size() == 24; }, 60)) << applicationLog();
    // The list is exact, so a leftover temporary file would fail it too. In the sorted order "("
    // comes before ".", which puts logo.png last.
    EXPECT_EQ(
        names(documents()), (std::vector<std::string> { "logo(Mac)", "logo(Mac).icns", "logo(iOS)", "logo.png" }));

    // The name gives 83.5 points at double scale: 83.5 * 2 = 167 pixels.
    auto ipad = decoded(documents() + "/logo(iOS)/icon-83.5x83.5@2x.png");
    ASSERT_TRUE(ipad);
    EXPECT_EQ(ipad->width, 167);
    // Read back by an ICNS reader, which extracts the entries of 256, 512 and 1024 pixels.
    auto extractTo = home() + "/extracted";
    fs::create_directories(extractTo);
    auto result = NSTask::runAndCollect({ .launchPath = "/usr/bin/icns2png",
        .arguments = { "-x", "-o", extractTo, documents() + "/logo(Mac).icns" },
        .combineOutput = true });
    EXPECT_EQ(result.terminationStatus, 0) << std::string(result.standardOutput.begin(), result.standardOutput.end());
    // The names sort as text, so 1024 comes before 256 and 512.
    EXPECT_EQ(names(extractTo),
        (std::vector<std::string> {
            "logo(Mac)_1024x1024x32.png", "logo(Mac)_256x256x32.png", "logo(Mac)_512x512x32.png" }));
    auto largest = decoded(extractTo + "/logo(Mac)_1024x1024x32.png");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, 1024);
}
