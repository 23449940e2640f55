/*
 * Converts the toolbox enumerations to their stored values and back. The string vocabularies each
 * have a table whose positions follow the enumerators: rawValue indexes it and fromRaw searches it
 * through lookup. ToolType and MenuItemTag are stored as their own numbers and need no table. The
 * tables are built during static initialisation, so a static initialiser in another source file
 * must not rely on them.
 */
#include "ToolType.h"

#include <array>
#include <cstddef>

namespace {

// Searches from the front and turns the matching position into the enumerator, so "Cut" at
// position 5 gives FinderToolType::cut. This holds only while the enumerators count up from 0
// without gaps. Text that matches no entry gives none, and the caller picks the fallback.
template <typename E, std::size_t N>
std::optional<E> lookup(const std::array<std::string, N>& raws, const std::string& raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (raws[i] == raw)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The strings are stored in settings, so rewording one makes saved records unreadable under that
// value. A new enumerator needs its string at the same position and a larger array size; a size
// raised without a string compiles and leaves an empty entry.
const std::array<std::string, 19> kFinderToolTypes {
    "File Information",
    "Send Shortcut to Desktop",
    "AirDrop",
    "Copy File(Folder) Name",
    "Create Folder by File Name",
    "Cut",
    "Paste",
    "Dissolve Folder",
    "Set as Wallpaper",
    "Copy Path",
    "Add to common path",
    "Delete directly",
    "Grant write permission to selected files",
    "Nohidden All Files in Path",
    "Hidden All Files in Path",
    "Nohidden Selected Files",
    "Hidden Selected Files",
    "Hide/Show file extension",
    "Fix garbled filename",
};

// "Image to Icns for mac" and "Image to Icons for mac" differ by one letter but stand for icns and
// macOSSet, so the spelling must be kept exactly.
const std::array<std::string, 7> kImageFormatToolTypes {
    "Convert to webp format image",
    "Convert to heic format image",
    "Convert to jpg format image",
    "Convert to png format image",
    "Image to Icns for mac",
    "Image to Icons for mac",
    "Image to Icons for iOS",
};

// The fourth character of the first value is the ideographic comma U+3001.
const std::array<std::string, 2> kSnapbayToolTypes { "Pin\u3001Annotation by Snapbay", "Screenshots by Snapbay" };

const std::array<std::string, 3> kPackwellToolTypes {
    "Compressed to 7z By Packwell",
    "Compressed to zip By Packwell",
    "Decompress to the current folder By Packwell",
};

// The service records use the same words as icon names in a table of their own; changing an icon
// there does not require a change here.
const std::array<std::string, 3> kServiceToolTypes { "Translate by Baidu", "Translate by Google", "Change to QR Code" };

// Grouped as in the enumeration: position 5, quickCompressAs7z, is "Quick compress as 7z". An
// entry inserted in one place only would shift the meaning of those after it.
const std::array<std::string, 27> kPackwellRightMenuItems {
    "Decompress to current folder",
    "Decompress to separate folder",
    "Decompress to current folder and delete original archive",
    "Decompress to separate folder and delete original archive",
    "Preview",
    "Quick compress as 7z",
    "Quick compress as zip",
    "Quick compress as 7z and delete original files",
    "Quick compress as zip and delete original files",
    "Quick compress to separate 7z",
    "Quick compress to separate zip",
    "Quick compress to separate 7z and delete original files",
    "Quick compress to separate zip and delete original files",
    "Compress as 7z",
    "Compress as zip",
    "Compress as 7z and delete original files",
    "Compress as zip and delete original files",
    "Compress to separate 7z",
    "Compress to separate zip",
    "Compress to separate 7z and delete original files",
    "Compress to separate zip and delete original files",
    "Encrypt and compress as 7z",
    "Encrypt and compress as zip",
    "Encrypt and compress to separate 7z",
    "Encrypt and compress to separate zip",
    "Custom compression",
    "Set encryption password",
};

} // namespace

std::uint8_t rawValue(ToolType type) { return static_cast<std::uint8_t>(type); }

template <> std::optional<ToolType> fromRaw<ToolType>(std::int64_t raw)
{
    // 5 is ToolType::service, the last kind; a further kind stays unreadable until this bound is
    // raised. The check comes before the cast because the cast narrows to 8 bits, where 256 would
    // become 0.
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return static_cast<ToolType>(raw);
}

// Returns a reference into the table, which lives as long as the program. The index is not
// checked, so the value must be a declared enumerator; the string overloads below work alike.
const std::string& rawValue(FinderToolType type) { return kFinderToolTypes[static_cast<std::size_t>(type)]; }
template <> std::optional<FinderToolType> fromRaw<FinderToolType>(const std::string& raw)
{
    return lookup<FinderToolType>(kFinderToolTypes, raw);
}

const std::string& rawValue(ImageFormatToolType type) { return kImageFormatToolTypes[static_cast<std::size_t>(type)]; }
template <> std::optional<ImageFormatToolType> fromRaw<ImageFormatToolType>(const std::string& raw)
{
    return lookup<ImageFormatToolType>(kImageFormatToolTypes, raw);
}

const std::string& rawValue(SnapbayToolType type) { return kSnapbayToolTypes[static_cast<std::size_t>(type)]; }
template <> std::optional<SnapbayToolType> fromRaw<SnapbayToolType>(const std::string& raw)
{
    return lookup<SnapbayToolType>(kSnapbayToolTypes, raw);
}

const std::string& rawValue(PackwellToolType type) { return kPackwellToolTypes[static_cast<std::size_t>(type)]; }
template <> std::optional<PackwellToolType> fromRaw<PackwellToolType>(const std::string& raw)
{
    return lookup<PackwellToolType>(kPackwellToolTypes, raw);
}

const std::string& rawValue(ServiceToolType type) { return kServiceToolTypes[static_cast<std::size_t>(type)]; }
template <> std::optional<ServiceToolType> fromRaw<ServiceToolType>(const std::string& raw)
{
    return lookup<ServiceToolType>(kServiceToolTypes, raw);
}

const std::string& rawValue(PackwellRightMenuItem item)
{
    return kPackwellRightMenuItems[static_cast<std::size_t>(item)];
}
template <> std::optional<PackwellRightMenuItem> fromRaw<PackwellRightMenuItem>(const std::string& raw)
{
    return lookup<PackwellRightMenuItem>(kPackwellRightMenuItems, raw);
}

// The tag is its own stored number, so MenuItemTag::md5 gives 10003.
std::int64_t rawValue(MenuItemTag tag) { return static_cast<std::int64_t>(tag); }
