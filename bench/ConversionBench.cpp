// Image conversion through the application's executor, side by side with the reference command-line tools on
// the same 12-megapixel photo in the same run: WebP against `cwebp -q 80`, HEIC against `heif-enc -q 80`,
// JPEG against `cjpeg -quality 70` (which reads PPM, not PNG: BM_DecodePNG gives the PNG decoding the
// executor does on top, BM_EncodeJPEG its encoding alone). Then the macOS icon set and the ICNS file from a 1024-pixel
// logo, the executor's whole script of sips and iconutil runs. Each run writes a fresh output, removed outside the
// timing.
#include "ImageCodec.h"
#include "ImageFormatToolModel.h"
#include "NSBundle.h"
#include "NSTask.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "SecurityScopedBookmark.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A synthetic picture: smooth light and edges, with the fine grain of a photo or without it as in a logo.
ImageCodec::Bitmap photo(int width, int height, bool alpha, bool grain = true)
{
    ImageCodec::Bitmap bitmap { width, height, alpha, std::vector<std::uint8_t>(size_t(width) * height * 4) };
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            double noise = grain ? double(seed >> 24) / 255.0 * 18 - 9 : 0;
            double u = double(x) / width, v = double(y) / height;
            double light = 90 + 80 * std::sin(u * 3.1 + v * 1.7) + 40 * std::cos(v * 9.0);
            bool edge = std::fmod(u * 7 + v * 5, 1.0) < 0.5;
            auto* pixel = &bitmap.rgba[(size_t(y) * width + x) * 4];
            pixel[0] = std::uint8_t(std::clamp(light + (edge ? 40 : 0) + noise, 0.0, 255.0));
            pixel[1] = std::uint8_t(std::clamp(light * 0.8 + 30 * std::sin(u * 40) + noise, 0.0, 255.0));
            pixel[2] = std::uint8_t(std::clamp(200 - light * 0.5 + (edge ? 0 : 30) + noise, 0.0, 255.0));
            pixel[3] = alpha ? std::uint8_t(128 + 127 * std::sin(u * 6.28)) : 255;
        }
    }
    return bitmap;
}

void writeFile(const std::string& path, const Data& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

struct Environment {
    Environment()
    {
        auto source = photo(4000, 3000, false);
        writeFile(pngPath, *ImageCodec::encodePNG(source));
        std::ofstream ppm(ppmPath, std::ios::binary);
        ppm << "P6\n4000 3000\n255\n";
        for (size_t i = 0; i < source.rgba.size(); i += 4)
            ppm.write(reinterpret_cast<const char*>(&source.rgba[i]), 3);
        ppm.close();
        writeFile(logoPath, *ImageCodec::encodePNG(photo(1024, 1024, true, false)));

        // The executor asks for the folder: a grant stored as an earlier launch would have left it.
        SecurityScopedBookmark::resetForTesting();
        auto url = NSURL::fileURLWithPath(folder.path(), true);
        auto bookmark = SecurityScopedBookmark::bookmarkData(*url, NSURLBookmarkCreationWithSecurityScope);
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(Value(Dictionary { { url->absoluteString(), Value(*bookmark) } }), "QZBookmarkDatas");
        defaults->synchronize();
    }

    ScopedPlatformHome home;
    TemporaryDirectory folder;
    std::string pngPath = folder / "photo.png";
    std::string ppmPath = folder / "photo.ppm";
    std::string logoPath = folder / "logo.png";
};

Environment& environment()
{
    static Environment shared;
    return shared;
}

void removeOutputs(const std::vector<std::string>& paths)
{
    for (auto& path : paths)
        fs::remove_all(path);
}

void convert(benchmark::State& state, ImageFormatToolType format, const std::string& source,
    const std::vector<std::string>& outputs)
{
    auto& env = environment();
    auto tool = makeObject<ImageFormatToolModel>(format, true);
    for (auto _ : state) {
        tool->execute({ source });
        state.PauseTiming();
        if (!fs::exists(outputs.front()))
            state.SkipWithError("the executor wrote nothing");
        removeOutputs(outputs);
        state.ResumeTiming();
    }
    (void)env;
}

void reference(
    benchmark::State& state, const std::string& tool, std::vector<std::string> arguments, const std::string& output)
{
    environment();
    for (auto _ : state) {
        auto result = NSTask::runAndCollect({ .launchPath = tool, .arguments = arguments });
        state.PauseTiming();
        if (!result.launched || result.terminationStatus != 0)
            state.SkipWithError((tool + " failed").c_str());
        fs::remove(output);
        state.ResumeTiming();
    }
}

void BM_ExecutorWebP(benchmark::State& state)
{
    auto& env = environment();
    convert(state, ImageFormatToolType::webp, env.pngPath, { env.folder / "photo.webp" });
}
void BM_ReferenceCwebp(benchmark::State& state)
{
    auto& env = environment();
    reference(state, "/usr/bin/cwebp", { "-quiet", "-q", "80", env.pngPath, "-o", env.folder / "ref.webp" },
        env.folder / "ref.webp");
}
void BM_ExecutorHEIC(benchmark::State& state)
{
    auto& env = environment();
    convert(state, ImageFormatToolType::heic, env.pngPath, { env.folder / "photo.heic" });
}
void BM_ReferenceHeifEnc(benchmark::State& state)
{
    auto& env = environment();
    reference(state, "/usr/bin/heif-enc", { "-q", "80", "-o", env.folder / "ref.heic", env.pngPath },
        env.folder / "ref.heic");
}
void BM_ExecutorJPEG(benchmark::State& state)
{
    auto& env = environment();
    convert(state, ImageFormatToolType::jpg, env.pngPath, { env.folder / "photo.jpg" });
}
void BM_ReferenceCjpeg(benchmark::State& state)
{
    auto& env = environment();
    reference(state, "/usr/bin/cjpeg", { "-quality", "70", "-outfile", env.folder / "ref.jpg", env.ppmPath },
        env.folder / "ref.jpg");
}
void BM_DecodePNG(benchmark::State& state)
{
    auto& env = environment();
    std::ifstream in(env.pngPath, std::ios::binary);
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::decode(bytes));
}
// The executor's JPEG step alone, from the decoded pixels, to set beside cjpeg reading its PPM.
void BM_EncodeJPEG(benchmark::State& state)
{
    auto& env = environment();
    std::ifstream in(env.pngPath, std::ios::binary);
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bitmap = ImageCodec::decode(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::encodeJPEG(*bitmap, 70));
}
void BM_ExecutorIcnsFrom1024(benchmark::State& state)
{
    auto& env = environment();
    convert(state, ImageFormatToolType::icns, env.logoPath, { env.folder / "logo(Mac).icns" });
}
void BM_ExecutorMacIconSetFrom1024(benchmark::State& state)
{
    auto& env = environment();
    convert(state, ImageFormatToolType::macOSSet, env.logoPath, { env.folder / "logo(Mac)" });
}

BENCHMARK(BM_ExecutorWebP)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReferenceCwebp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExecutorHEIC)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenceHeifEnc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExecutorJPEG)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReferenceCjpeg)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EncodeJPEG)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExecutorIcnsFrom1024)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExecutorMacIconSetFrom1024)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
