// Stand-in of the iconutil command, converting an icon set folder into an ICNS file:
//
//   iconutil -c icns [-o output.icns] folder.iconset
//
// The folder must hold the ten files of a macOS icon set (icon_16x16.png, icon_16x16@2x.png, ... ,
// icon_512x512@2x.png), each a PNG of its pixel size. The ICNS file carries them as PNG entries ('icp4',
// 'ic11', 'icp5', 'ic12', 'ic07', 'ic13', 'ic08', 'ic14', 'ic09', 'ic10'); without -o it is written beside the
// folder under the folder's name with the extension "icns". The file is written under a temporary name and
// renamed into place. Exits with status 1 and a message on standard error when anything is missing or wrong.
#include "ImageCodec.h"
#include "NSFileManager.h"

#include <cstdio>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "iconutil: %s\n", message.c_str());
    return 1;
}

void appendBigEndian32(Data& data, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(std::uint8_t(value >> shift));
}

void appendType(Data& data, std::string_view type) { data.insert(data.end(), type.begin(), type.end()); }

// The icon set's file of the entry: icon_16x16.png, icon_16x16@2x.png, ...
std::string fileName(const ImageCodec::IconFamilyType& entry)
{
    auto points = std::to_string(entry.points);
    return "icon_" + points + "x" + points + (entry.scale == 2 ? "@2x" : "") + ".png";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::puts("Usage: iconutil -c icns [-o file.icns] folder.iconset");
        return 0;
    }
    std::string conversion, output, folder;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if ((argument == "-c" || argument == "--convert") && i + 1 < argc)
            conversion = argv[++i];
        else if ((argument == "-o" || argument == "--output") && i + 1 < argc)
            output = argv[++i];
        else if (folder.empty() && !argument.empty() && argument.front() != '-')
            folder = argument;
        else
            return fail("unexpected argument " + argument);
    }
    if (conversion != "icns")
        return fail("only -c icns is supported");
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string suffix = ".iconset";
    if (folder.size() <= suffix.size() || folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
        return fail(folder + " is not an .iconset folder");
    if (output.empty())
        output = folder.substr(0, folder.size() - suffix.size()) + ".icns";

    auto manager = NSFileManager::defaultManager();
    Data body;
    for (auto& entry : ImageCodec::kIconFamilyTypes) {
        auto path = folder + "/" + fileName(entry);
        int pixels = entry.points * entry.scale;
        auto png = manager->contentsAtPath(path);
        auto header = png ? ImageCodec::readHeader(*png) : std::nullopt;
        if (!header || header->format != ImageCodec::Format::PNG)
            return fail(path + " is missing or not a PNG image");
        if (header->width != pixels || header->height != pixels)
            return fail(path + " is not " + std::to_string(pixels) + " pixels square");
        appendType(body, entry.type);
        appendBigEndian32(body, std::uint32_t(png->size() + 8));
        body.insert(body.end(), png->begin(), png->end());
    }
    Data file;
    appendType(file, "icns");
    appendBigEndian32(file, std::uint32_t(body.size() + 8));
    file.insert(file.end(), body.begin(), body.end());
    NSError error;
    if (!manager->createFileAtPath(output, file, {}, &error))
        return fail("cannot write " + output + ": " + error.localizedDescription);
    return 0;
}
