/*
 * Runs the image format tool on pictures made in memory and judges it by the files it leaves, the
 * sound it plays and the errors it logs. The same four-coloured bitmap is encoded as a source,
 * converted, decoded again and compared at its quadrant centres, which also shows a flipped or
 * wrongly scaled picture. Converted images and icons land beside their source in the work folder,
 * so free names and leftovers are checked by listing that folder. The play log grows with each
 * run: a test either clears it between runs or expects the sounds of its runs in order.
 */
#include "AVAudioPlayer.h"
#include "ExecutorTestFixture.h"
#include "ImageCodec.h"
#include "ImageFormatToolModel.h"
#include "LogCapture.h"
#include "NSFileManager.h"
#include "NSTask.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// Four quadrants: red, green, blue and (half transparent when the bitmap has opacity) white.
ImageCodec::Bitmap quadrants(int width, int height, bool alpha)
{
    // Pixels are rows of four bytes without padding, even when the bitmap has no opacity. The cast
    // comes before the multiplication so that the size is computed in size_t rather than int.
    ImageCodec::Bitmap bitmap { width, height, alpha, std::vector<std::uint8_t>(size_t(width) * height * 4) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* pixel = &bitmap.rgba[(size_t(y) * width + x) * 4];
            // The lower half adds 2 and the right half adds 1. In a 96x64 bitmap the pixel (70,
            // 10) gives 0 + 1, green, and (70, 40) gives 2 + 1, white.
            int quadrant = (y >= height / 2) * 2 + (x >= width / 2);
            const std::uint8_t colours[4][4]
                = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 255, 128 } };
            std::copy(colours[quadrant], colours[quadrant] + 4, pixel);
            if (!alpha)
                pixel[3] = 255;
        }
    }
    return bitmap;
}

// Each quadrant's centre is near its colour (lossy coders and resampling move it a little).
void expectQuadrants(const ImageCodec::Bitmap& bitmap, bool alpha)
{
    // The reference is built at the size of the decoded image, so the same check serves a 96x64
    // picture and a 20-pixel icon.
    auto reference = quadrants(bitmap.width, bitmap.height, alpha);
    for (auto [fx, fy] : { std::pair { 1, 1 }, { 3, 1 }, { 1, 3 }, { 3, 3 } }) {
        // The centres lie at one and three quarters of each side. For 96x64 and the pair 3,1 that
        // is x = 72 and y = 16, so the offset is (16 * 96 + 72) * 4 = 6432.
        size_t offset = (size_t(bitmap.height * fy / 4) * bitmap.width + bitmap.width * fx / 4) * 4;
        for (int channel = 0; channel < (alpha ? 4 : 3); ++channel)
            EXPECT_NEAR(bitmap.rgba[offset + channel], reference.rgba[offset + channel], 24)
                << "quadrant " << fx << "," << fy << " channel " << channel;
    }
}

class ImageFormatTest : public ExecutorTestFixture {
protected:
    static void run(ImageFormatToolType format, const std::vector<std::string>& paths)
    {
        auto tool = makeObject<ImageFormatToolModel>(format, true);
        tool->execute(paths);
    }
    std::string write(const std::string& name, const std::optional<Data>& bytes)
    {
        EXPECT_TRUE(bytes.has_value()) << name;
        auto path = m_work + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is handed to the tool.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        return path;
    }
    // The result is empty both for a file that is not there and for one that does not decode, so
    // callers assert it before looking at the pixels.
    static std::optional<ImageCodec::Bitmap> read(const std::string& path)
    {
        auto bytes = NSFileManager::defaultManager()->contentsAtPath(path);
        return bytes ? ImageCodec::decode(*bytes) : std::nullopt;
    }
    // A missing file reads as an empty string; comparing with a text that is not empty therefore
    // also proves that the file exists.
    static std::string contentsOf(const std::string& path)
    {
        auto bytes = NSFileManager::defaultManager()->contentsAtPath(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The format is judged from the bytes alone, so a file that merely got a new extension does
    // not pass for a converted one.
    static std::optional<ImageCodec::Format> formatOf(const std::string& path)
    {
        auto bytes = NSFileManager::defaultManager()->contentsAtPath(path);
        return bytes ? ImageCodec::sniff(*bytes) : std::nullopt;
    }
    // A 1024-pixel PNG logo.
    std::string logo(const std::string& name = "logo.png")
    {
        // The side equals that of the largest icon asked for, so no icon has to be enlarged.
        return write(name, ImageCodec::encodePNG(quadrants(1024, 1024, true)));
    }
};

TEST_F(ImageFormatTest, EachFormatConvertsEachKindOfImageBesideIt)
{
    auto opaque = quadrants(96, 64, false);
    auto translucent = quadrants(96, 64, true);
    // The first word of each name says which source it is; the check of opacity below relies on
    // it. The JPEG source ends in .jpeg while the tool writes .jpg, so its output does not meet a
    // taken name.
    const std::vector<std::pair<std::string, std::optional<Data>>> sources {
        { "png source.png", ImageCodec::encodePNG(translucent) },
        { "jpeg source.jpeg", ImageCodec::encodeJPEG(opaque, 95) },
        { "heic source.heic", ImageCodec::encodeHEIC(opaque, 90) },
        { "webp source.webp", ImageCodec::encodeWebP(translucent, 95) },
    };
    struct Case {
        ImageFormatToolType format;
        const char* extension;
        ImageCodec::Format written;
        bool keepsOpacity;
    };
    const Case cases[] = {
        { ImageFormatToolType::webp, "webp", ImageCodec::Format::WebP, true },
        { ImageFormatToolType::heic, "heic", ImageCodec::Format::HEIC, true },
        { ImageFormatToolType::jpg, "jpg", ImageCodec::Format::JPEG, false },
        { ImageFormatToolType::png, "png", ImageCodec::Format::PNG, true },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.extension);
        // The folder starts empty for each format. Files from the round before would take names
        // and change the count at the end.
        fs::remove_all(m_work);
        fs::create_directories(m_work);
        AVAudioPlayer::clearPlayLog();
        std::vector<std::string> paths;
        for (auto& [name, bytes] : sources)
            paths.push_back(write(name, bytes));
        run(test.format, paths);

        std::size_t expected = 0;
        for (auto& [name, bytes] : sources) {
            auto stem = fs::path(name).stem().string();
            bool isJPEG = fs::path(name).extension() == ".jpeg";
            if (test.format == ImageFormatToolType::webp && isJPEG)
                continue;
            // A source of the target format itself gets a free name.
            bool sameKind = fs::path(name).extension() == std::string(".") + test.extension;
            // For PNG the first source becomes "png source 2.png", while the HEIC source becomes
            // "heic source.png".
            auto output = m_work + "/" + stem + (sameKind ? " 2." : ".") + test.extension;
            SCOPED_TRACE(output);
            ++expected;
            EXPECT_EQ(formatOf(output), test.written);
            auto decoded = read(output);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->width, 96);
            EXPECT_EQ(decoded->height, 64);
            bool sourceOpacity = name.rfind("png", 0) == 0 || name.rfind("webp", 0) == 0;
            // Opacity is compared only where source and target both hold it. For a JPEG made from
            // a translucent source the last quadrant must still come out near white; blending it
            // with black would give about 128.
            expectQuadrants(*decoded, test.keepsOpacity && sourceOpacity);
        }
        // The count also catches stray working files: 4 + 3 = 7 for WebP, which skips the JPEG
        // source, and 4 + 4 = 8 for the others. The sound comes once for the run, not once for
        // each image.
        EXPECT_EQ(contents(m_work).size(), sources.size() + expected);
        EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
    }
}

TEST_F(ImageFormatTest, WhatIsNotConvertedAndWhatFails)
{
    auto jpeg = write("photo.jpg", ImageCodec::encodeJPEG(quadrants(40, 40, false), 90));
    auto png = write("a.png", ImageCodec::encodePNG(quadrants(40, 40, true)));
    // A folder with an image's extension is passed over and does not make the run fail, since the
    // success sound is expected below.
    fs::create_directories(m_work + "/pictures.png");

    // WebP leaves JPEG images out; with only JPEG images nothing is written and no sound plays.
    run(ImageFormatToolType::webp, { jpeg, m_work + "/pictures.png", png });
    EXPECT_TRUE(fs::exists(m_work + "/a.webp"));
    EXPECT_FALSE(fs::exists(m_work + "/photo.webp"));
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
    AVAudioPlayer::clearPlayLog();
    run(ImageFormatToolType::webp, { jpeg });
    EXPECT_FALSE(fs::exists(m_work + "/photo.webp"));
    EXPECT_THAT(sounds(), IsEmpty());

    // A damaged image and a missing one are logged and make the run fail; the others are still converted, and
    // a name that is taken is never overwritten.
    std::ofstream(m_work + "/broken.png") << "\x89PNG\r\n\x1a\n not really";
    auto webp = *ImageCodec::encodeWebP(quadrants(40, 40, true), 80);
    // Half of a real WebP file keeps its true beginning, so the failure comes from image data that
    // breaks off early.
    write("broken.webp", Data(webp.begin(), webp.begin() + long(webp.size() / 2)));
    write("broken.heic", Data { 0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1' });
    // This file takes the name that a.png would get as a JPEG, which moves the output to "a
    // 2.jpg".
    std::ofstream(m_work + "/a.jpg") << "keep me";
    LogCapture log;
    run(ImageFormatToolType::jpg,
        { m_work + "/broken.png", m_work + "/broken.webp", m_work + "/broken.heic", png, m_work + "/missing.png" });
    for (auto name : { "broken.png", "broken.webp", "broken.heic", "missing.png" })
        EXPECT_TRUE(log.contains("Image Format jpg error " + m_work + "/" + name)) << name;
    EXPECT_EQ(formatOf(m_work + "/a 2.jpg"), ImageCodec::Format::JPEG);
    EXPECT_EQ(contentsOf(m_work + "/a.jpg"), "keep me");
    EXPECT_FALSE(fs::exists(m_work + "/broken.jpg"));
    // The log was cleared earlier and the run with only a JPEG added nothing, so this single entry
    // covers all four failures, although one image was converted.
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
}

TEST_F(ImageFormatTest, IconSetsHoldEveryIconAtItsPixelSize)
{
    auto source = logo();
    run(ImageFormatToolType::iOSSet, { source });
    run(ImageFormatToolType::macOSSet, { source });
    // The repeated run must leave the first folder as it is and write a full second one,
    // "logo(Mac) 2".
    run(ImageFormatToolType::macOSSet, { source });
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff", "Volume Mount.aiff", "Volume Mount.aiff"));

    auto iOS = contents(m_work + "/logo(iOS)");
    EXPECT_EQ(iOS.size(), 24u);
    // The pixel size is the size in the name times its scale: 83.5 * 2 = 167, 60 * 3 = 180 and 29
    // * 2 = 58. Without a scale it is the size itself.
    const std::pair<const char*, int> samples[]
        = { { "icon-29x29.png", 29 }, { "icon-1024x1024.png", 1024 }, { "icon-83.5x83.5@2x.png", 167 },
              { "icon-60x60@3x.png", 180 }, { "icon-20x20-ipad.png", 20 }, { "icon-29x29@2x-ipad.png", 58 } };
    for (auto& [name, pixels] : samples) {
        SCOPED_TRACE(name);
        auto icon = read(m_work + "/logo(iOS)/" + name);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, pixels);
        EXPECT_EQ(icon->height, pixels);
        expectQuadrants(*icon, true);
    }

    std::vector<std::string> macOS;
    for (int size : { 16, 32, 128, 256, 512 }) {
        macOS.push_back(fmt::format("icon-{}x{}.png", size, size));
        macOS.push_back(fmt::format("icon-{}x{}@2x.png", size, size));
    }
    // The names were added by size, but the folder listing is compared in text order, where
    // icon-128x128 comes before icon-16x16.
    std::sort(macOS.begin(), macOS.end());
    EXPECT_EQ(contents(m_work + "/logo(Mac)"), macOS);
    EXPECT_EQ(contents(m_work + "/logo(Mac) 2"), macOS);
    auto largest = read(m_work + "/logo(Mac) 2/icon-512x512@2x.png");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, 1024);
}

TEST_F(ImageFormatTest, IcnsFileReadsBackAndTakesAFreeName)
{
    auto source = logo();
    // A macOS set, an icon set folder and an ICNS file of the names the tool would take are all left alone.
    run(ImageFormatToolType::macOSSet, { source });
    fs::create_directories(m_work + "/logo(Mac).iconset");
    std::ofstream(m_work + "/logo(Mac).iconset/mine.txt") << "mine";
    std::ofstream(m_work + "/logo(Mac).icns") << "older icon";
    // The macOS set made above has already played its sound, which must not count for the ICNS
    // run.
    AVAudioPlayer::clearPlayLog();

    run(ImageFormatToolType::icns, { source });
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
    EXPECT_EQ(contentsOf(m_work + "/logo(Mac).icns"), "older icon");
    EXPECT_THAT(contents(m_work + "/logo(Mac).iconset"), ElementsAre("mine.txt"));
    EXPECT_EQ(contents(m_work + "/logo(Mac)").size(), 10u);
    // This is the whole folder in order: the one new entry is "logo(Mac) 2.icns", and no working
    // folder of the ICNS run remains.
    EXPECT_THAT(contents(m_work),
        ElementsAre("logo(Mac)", "logo(Mac) 2.icns", "logo(Mac).icns", "logo(Mac).iconset", "logo.png"));

    // An ICNS reader lists every size, each as a PNG entry.
    auto result = NSTask::runAndCollect({ .launchPath = "/usr/bin/icns2png",
        .arguments = { "-l", m_work + "/logo(Mac) 2.icns" },
        .combineOutput = true });
    // A reader that cannot be started stops the test here, before its status and listing are
    // looked at. The listing includes error output, so a failed check prints the reader's own
    // message.
    ASSERT_TRUE(result.launched);
    std::string listing(result.standardOutput.begin(), result.standardOutput.end());
    EXPECT_EQ(result.terminationStatus, 0) << listing;
    for (const char* type : { "icp4", "icp5", "ic07", "ic08", "ic09", "ic10", "ic11", "ic12", "ic13", "ic14" })
        EXPECT_NE(listing.find(type), std::string::npos) << type << "\n" << listing;
}

TEST_F(ImageFormatTest, AnIconRunThatFailsLeavesNothingAndPlaysTheFailureSound)
{
    // A PNG whose header is sound but whose pixels are not: the resize fails.
    auto good = ImageCodec::encodePNG(quadrants(64, 64, true));
    // The first 60 bytes stay and zeros fill the rest up to the old length, so the file keeps its
    // size and its header but loses its pixels.
    Data damaged(good->begin(), good->begin() + 60);
    damaged.resize(good->size(), 0);
    auto source = write("damaged.png", damaged);
    LogCapture log;
    for (auto format : { ImageFormatToolType::icns, ImageFormatToolType::macOSSet, ImageFormatToolType::iOSSet })
        run(format, { source });
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff", "Funk.aiff", "Funk.aiff"));
    // None of the three runs may leave a folder, an icon set or an ICNS file, even a partial one;
    // the source is all that remains.
    EXPECT_THAT(contents(m_work), ElementsAre("damaged.png"));
    EXPECT_TRUE(log.contains("Image Format icon script error: "));
}

TEST_F(ImageFormatTest, HostileNamesMakeTheSameIcons)
{
    // The names hold quotes, spaces and characters that a shell would act on. They must reach the
    // icon steps as plain text, because the outputs are looked up under exactly the same stem.
    for (std::string name : { "it's \"my\" logo (1).png", "$(touch pwned); `touch pwned`.png", "a|b & c.png" }) {
        SCOPED_TRACE(name);
        auto source = logo(name);
        auto base = fs::path(name).stem().string();
        AVAudioPlayer::clearPlayLog();
        run(ImageFormatToolType::icns, { source });
        run(ImageFormatToolType::macOSSet, { source });
        EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff", "Volume Mount.aiff"));
        EXPECT_TRUE(fs::is_regular_file(m_work + "/" + base + "(Mac).icns"));
        // The icon set folder is only a working step of the ICNS run and must be gone afterwards,
        // whatever the name. The stems differ, so outputs of an earlier round do not force
        // numbered names.
        EXPECT_FALSE(fs::exists(m_work + "/" + base + "(Mac).iconset"));
        EXPECT_EQ(contents(m_work + "/" + base + "(Mac)").size(), 10u);
    }
}

} // namespace
