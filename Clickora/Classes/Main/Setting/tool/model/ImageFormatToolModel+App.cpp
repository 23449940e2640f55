/*
 * Converts selected images to another format, or builds an icon set or ICNS file from one of them.
 * After folder access is granted, execute filters the selection and passes it either to
 * convertEach, which encodes each file in process, or to makeIcons, which runs one shell script of
 * sips calls. Results go beside the source under free names, and both routes end with a success or
 * failure sound.
 */
#include "ImageFormatToolModel.h"

#include "ImageCodec.h"
#include "NSFileManager.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "String+Path.h"
#include "UTType.h"

#include <cmath>
#include <fmt/format.h>

namespace {

// One per-file format: its encoder, extension and log texts.
struct FileFormat {
    // Includes the dot, since it is appended to a path whose extension was removed.
    const char* extension;
    // Logged alike when reading, decoding or encoding fails.
    const char* readError;
    const char* writeError;
    // A plain function pointer, so the lambdas assigned to it must not capture anything.
    std::optional<Data> (*encode)(const ImageCodec::BitmapView&);
};

const FileFormat kWebP { ".webp", "Image Format webp encode error", "Image Format webp error: ",
    [](const ImageCodec::BitmapView& bitmap) { return ImageCodec::encodeWebP(bitmap, 80); } };
const FileFormat kHEIC { ".heic", "Image Format heic error", "Image Format heic write error: ",
    [](const ImageCodec::BitmapView& bitmap) { return ImageCodec::encodeHEIC(bitmap, 80); } };
const FileFormat kJPEG { ".jpg", "Image Format jpg error", "Image Format jpg write error: ",
    [](const ImageCodec::BitmapView& bitmap) { return ImageCodec::encodeJPEG(bitmap, 70); } };
const FileFormat kPNG { ".png", "Image Format png error", "Image Format png write error: ",
    [](const ImageCodec::BitmapView& bitmap) { return ImageCodec::encodePNG(bitmap); } };

// One file of an icon set: base size in points, scale, and whether it is an iPad file.
struct IconFile {
    // Fractional because of the 83.5 point icon, which at scale 2 is 167 pixels.
    double size;
    int scale;
    // Changes only the file name, not the pixel size.
    bool iPad { false };
};

// Five sizes at two scales give ten files. 16 at scale 2 and 32 at scale 1 are both 32 pixels wide
// but keep separate names.
std::vector<IconFile> macOSFiles()
{
    std::vector<IconFile> files;
    for (double size : { 16, 32, 128, 256, 512 }) {
        files.push_back({ size, 1 });
        files.push_back({ size, 2 });
    }
    return files;
}

std::vector<IconFile> iOSFiles()
{
    std::vector<IconFile> files;
    for (double size : { 29, 40, 50, 57, 72, 76, 1024 })
        files.push_back({ size, 1 });
    // Written as doubles throughout because a braced list in a range-for needs a single element
    // type, and 83.5 is not whole.
    for (double size : { 20.0, 29.0, 40.0, 50.0, 57.0, 60.0, 72.0, 76.0, 83.5 })
        files.push_back({ size, 2 });
    for (double size : { 20, 29, 40, 60 })
        files.push_back({ size, 3 });
    // 29 at both scales and 20 at scale 2 are also in the lists above; the iPad mark keeps those
    // files from sharing a name.
    for (double size : { 20, 29 }) {
        files.push_back({ size, 1, true });
        files.push_back({ size, 2, true });
    }
    return files;
}

// "icon-16x16@2x.png", or with the separator that the icon-set format (and iconutil) requires, "icon_".
std::string iconFileName(const IconFile& file, char separator)
{
    // Whole sizes print without decimals, giving "16", while 83.5 stays "83.5".
    auto size
        = file.size == std::floor(file.size) ? fmt::format("{:.0f}", file.size) : fmt::format("{:.1f}", file.size);
    std::string name = fmt::format("icon{}{}x{}", separator, size, size);
    if (file.scale > 1)
        name += fmt::format("@{}x", file.scale);
    if (file.iPad)
        name += "-ipad";
    return name + ".png";
}

bool convertibleImage(const std::string& path, ImageFormatToolType format)
{
    auto url = String::fileUrl(path);
    if (!fileConforms(*url, kUTTypeImage))
        return false;
    // JPEG and JPEG 2000 sources are left out for WebP only; the other formats take any image
    // type.
    return format != ImageFormatToolType::webp
        || !(fileConforms(*url, kUTTypeJPEG) || fileConforms(*url, kUTTypeJPEG2000));
}

void convertEach(const std::vector<std::string>& images, const FileFormat& format)
{
    auto manager = NSFileManager::defaultManager();
    std::size_t converted = 0;
    for (auto& path : images) {
        auto bytes = manager->contentsAtPath(path);
        // Each step runs only if the one before gave a value, so a single test below covers all
        // three.
        auto bitmap = bytes ? ImageCodec::decode(*bytes) : std::nullopt;
        auto encoded = bitmap ? format.encode(*bitmap) : std::nullopt;
        if (!encoded) {
            QZLOG(std::string(format.readError) + " " + path);
            continue;
        }
        // Looked up after earlier files were written, so when a.png and a.tiff both become a.jpg,
        // the second lookup can see the first result.
        auto target = availableFilePath(String::deletingPathExtension(path) + format.extension);
        NSError error;
        if (!manager->createFileAtPath(target, *encoded, {}, &error)) {
            QZLOG(format.writeError + error.localizedDescription);
            continue;
        }
        ++converted;
    }
    // One failed file does not stop the others but decides the sound: two of three converted plays
    // failure.
    playSound(converted == images.size() ? SoundType::success : SoundType::failure);
}

// A sips line writing the source, resized to the file's pixel size, as a PNG into the folder.
std::string resizeLine(const std::string& source, const std::string& folder, const IconFile& file, char separator)
{
    // The same number serves as height and width, so the output is square and a source that is not
    // square gets stretched.
    auto pixels = fmt::format("{:.0f}", file.size * file.scale);
    return "sips -s format png -z " + pixels + " " + pixels + " " + String::shellFilePath(source) + " -o "
        + String::shellFilePath(folder + "/" + iconFileName(file, separator));
}

// The icon formats: a fresh folder of icon files, and for ICNS the file made from it.
void makeIcons(const std::string& source, ImageFormatToolType format)
{
    auto base = String::deletingPathExtension(source);
    bool icns = format == ImageFormatToolType::icns;
    bool iOS = format == ImageFormatToolType::iOSSet;
    // The ICNS file takes a free name of its own; the icon set beside it is a free name with its extension.
    std::string icnsPath = icns ? availableFilePath(base + "(Mac).icns") : std::string();
    // The folder name comes from the free ICNS name, so logo.png leads to "logo(Mac).icns" and
    // "logo(Mac).iconset".
    std::string folder = icns ? availableFilePath(String::deletingPathExtension(icnsPath) + ".iconset")
                              : availableFilePath(base + (iOS ? "(iOS)" : "(Mac)"));

    // Made here and nowhere else: a folder that already exists is never filled.
    NSError error;
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(folder, false, {}, &error)) {
        const char* line = icns ? "Image Format icns create dir error: "
            : iOS               ? "Image Format iOS set create dir error: "
                                : "Image Format macOS set create dir error: ";
        QZLOG(line + error.localizedDescription);
        playSound(SoundType::failure);
        return;
    }

    char separator = icns ? '_' : '-';
    // The resizes run side by side; the script goes on only when every one of them succeeded.
    std::vector<std::string> lines { "set -e", "pids=" };
    // Each resize goes to the background and its process id is collected. Starting a job counts as
    // success, so "set -e" does not notice a resize that fails later.
    for (auto& file : iOS ? iOSFiles() : macOSFiles())
        lines.push_back(resizeLine(source, folder, file, separator) + " & pids=\"$pids $!\"");
    lines.push_back("status=0");
    // Waiting for each id separately is what reveals failures, as a bare wait returns zero
    // regardless. The "|| status=1" keeps "set -e" from ending the script while other resizes
    // still run.
    lines.push_back("for pid in $pids; do wait \"$pid\" || status=1; done");
    // Turns a recorded failure into the end of the script; for the plain icon sets it is also the
    // last line and sets the exit status.
    lines.push_back("[ \"$status\" -eq 0 ]");
    if (icns) {
        // If iconutil fails, "set -e" stops before the rm, and the folder is removed by the
        // failure branch below instead.
        lines.push_back("iconutil -c icns -o " + String::shellFilePath(icnsPath) + " " + String::shellFilePath(folder));
        lines.push_back("rm -rf " + String::shellFilePath(folder));
    }
    std::string script;
    for (auto& line : lines)
        script += (script.empty() ? "" : "\n") + line;

    bool succeeded = executeCMD(script).has_value();
    if (!succeeded) {
        QZLOG("Image Format icon script error: " + folder);
        // The folder is this run's own: nothing half made stays under a real name.
        NSFileManager::defaultManager()->removeItemAtPath(folder);
    }
    playSound(succeeded ? SoundType::success : SoundType::failure);
}

} // namespace

void ImageFormatToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG("ImageFormat execute \"" + rawValue(m_format) + "\" -> "
        + Value(Array(urls.begin(), urls.end())).description());
    if (urls.empty())
        return;
    // The callback holds its own copies of the format and paths, so it does not depend on this
    // model or the caller's list still existing when it runs.
    auto format = m_format;
    QZFileAccess::shared()->requestAccess(
        String::deletingLastPathComponent(urls.front()), false, [urls, format](bool granted) {
            if (!granted)
                return;
            std::vector<std::string> images;
            for (auto& path : urls) {
                if (convertibleImage(path, format))
                    images.push_back(path);
            }
            // Ends without a sound or log line, for instance when only JPEG files were selected
            // for WebP.
            if (images.empty())
                return;
            switch (format) {
            case ImageFormatToolType::webp:
                return convertEach(images, kWebP);
            case ImageFormatToolType::heic:
                return convertEach(images, kHEIC);
            case ImageFormatToolType::jpg:
                return convertEach(images, kJPEG);
            case ImageFormatToolType::png:
                return convertEach(images, kPNG);
            case ImageFormatToolType::icns:
            case ImageFormatToolType::macOSSet:
            case ImageFormatToolType::iOSSet:
                // Icons are made from the first suitable image only; further ones in the selection
                // are ignored.
                return makeIcons(images.front(), format);
            }
        });
}
