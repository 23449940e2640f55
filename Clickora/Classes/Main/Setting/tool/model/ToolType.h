#pragma once

#include "RawValue.h"

#include <cstdint>
#include <optional>
#include <string>

// The closed vocabularies of the toolbox, the archive application's menu and the special menu items. Their raw
// values are the stored form in the settings dictionary and in the hand-off URL; the string raw values are
// compared exactly (no trimming, case folding or localisation).

// The kind of a toolbox tool; stored under "type".
enum class ToolType : std::uint8_t {
    finder = 0,
    imageFormat = 1,
    openInApp = 2,
    snapbay = 3,
    packwell = 4,
    service = 5,
};
std::uint8_t rawValue(ToolType);
template <> std::optional<ToolType> fromRaw<ToolType>(std::int64_t raw);

// The Finder operation of a Finder tool; stored under "finderToolType".
enum class FinderToolType {
    fileInfo,
    sendShortcutToDesktop,
    airdrop,
    copyName,
    createFolderByFilename,
    cut,
    paste,
    dissolveFolder,
    setAsWallpaper,
    copyPath,
    addToCommonPath,
    deleteDirectly,
    grantWritePermission,
    unhideAll,
    hideAll,
    unhideSelected,
    hideSelected,
    hideOrShowFileExtension,
    fixGarbledFilename,
};
const std::string& rawValue(FinderToolType);
template <> std::optional<FinderToolType> fromRaw<FinderToolType>(const std::string& raw);

// The target of an image-conversion tool; stored under "format".
enum class ImageFormatToolType { webp, heic, jpg, png, icns, macOSSet, iOSSet };
const std::string& rawValue(ImageFormatToolType);
template <> std::optional<ImageFormatToolType> fromRaw<ImageFormatToolType>(const std::string& raw);

// The request a screenshot-application tool sends; stored under "toolType".
enum class SnapbayToolType { stickerAndMarkup, screenshot };
const std::string& rawValue(SnapbayToolType);
template <> std::optional<SnapbayToolType> fromRaw<SnapbayToolType>(const std::string& raw);

// The request an archive-application tool sends; stored under "toolType".
enum class PackwellToolType { compress7Z, compressZIP, extractToCurrentFloder };
const std::string& rawValue(PackwellToolType);
template <> std::optional<PackwellToolType> fromRaw<PackwellToolType>(const std::string& raw);

// The text service of a service tool; stored under "serviceType".
enum class ServiceToolType { baiduTranslate, googleTranslate, convertToQRCode };
const std::string& rawValue(ServiceToolType);
template <> std::optional<ServiceToolType> fromRaw<ServiceToolType>(const std::string& raw);

// One action of the archive application's own context menu, as that application stores it; the raw values
// are also the English titles of the archive items.
enum class PackwellRightMenuItem {
    decompressToCurrentFolder,
    decompressToSeparateFolder,
    decompressToCurrentFolderAndDeleteOriginalArchive,
    decompressToSeparateFolderAndDeleteOriginalArchive,
    preview,
    quickCompressAs7z,
    quickCompressAsZip,
    quickCompressAs7zAndDeleteOriginalFiles,
    quickCompressAsZipAndDeleteOriginalFiles,
    quickCompressToSeparate7z,
    quickCompressToSeparateZip,
    quickCompressToSeparate7zAndDeleteOriginalFiles,
    quickCompressToSeparateZipAndDeleteOriginalFiles,
    compressAs7z,
    compressAsZip,
    compressAs7zAndDeleteOriginalFiles,
    compressAsZipAndDeleteOriginalFiles,
    compressToSeparate7z,
    compressToSeparateZip,
    compressToSeparate7zAndDeleteOriginalFiles,
    compressToSeparateZipAndDeleteOriginalFiles,
    encryptAndCompressAs7z,
    encryptAndCompressAsZip,
    encryptAndCompressToSeparate7z,
    encryptAndCompressToSeparateZip,
    customCompression,
    setEncryptionPassword,
};
const std::string& rawValue(PackwellRightMenuItem);
template <> std::optional<PackwellRightMenuItem> fromRaw<PackwellRightMenuItem>(const std::string& raw);

// The tags of the special menu items, also sent as "index" and "subIndex" of the hand-off URL. The raw-value
// reader belongs to the application (MenuItemTag+App.cpp).
enum class MenuItemTag : std::int64_t {
    selectFolderForMove = 10000,
    selectFolderForCopy = 10001,
    deleteCustomIcon = 10002,
    md5 = 10003,
    sha1 = 10004,
    sha256 = 10005,
    sha512 = 10006,
    paste = 10007,
};
std::int64_t rawValue(MenuItemTag);
template <> std::optional<MenuItemTag> fromRaw<MenuItemTag>(std::int64_t raw);
