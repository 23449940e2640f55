/*
 * Holds the icon operations that need images and access to the user's files. Setting and deleting
 * share changeIcons(), which requests access and, once it is granted, applies one image, or none,
 * to every path through setIcon().
 */
#include "FileIconModel.h"

#include "FinderMetadata.h"
#include "MenuModelServices.h"
#include "NSBitmapImageRep.h"
#include "NSImage.h"
#include "NSString.h"
#include "QZLog.h"

namespace {

// The one path itself, or the folder of the first of several; none for no paths.
std::optional<std::string> accessFolder(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return std::nullopt;
    if (paths.size() == 1)
        return paths.front();
    // For "/a/x" and "/a/y" this gives "/a", so one request is made instead of one for each item.
    return NSString::deletingLastPathComponent(paths.front());
}

// The workspace's setIcon: the image as the item's custom icon (kept as TIFF), or none to remove it.
bool setIcon(const NSImageRef& image, const std::string& path)
{
    std::optional<Data> icon;
    if (image) {
        icon = image->TIFFRepresentation();
        // Stops here because an empty icon means removal to the call below: a failed conversion
        // would otherwise erase the item's present icon.
        if (!icon)
            return false;
    }
    return FinderMetadata::setCustomIcon(path, icon);
}

void changeIcons(const std::vector<std::string>& paths, std::optional<Data> iconData, const char* failure)
{
    auto folder = accessFolder(paths);
    if (!folder)
        return;
    // The answer may arrive after the caller has returned, so the paths and bytes are held by the
    // closure. The failure text is kept as a bare pointer and must therefore be a string literal
    // or live as long.
    MenuModelServices::shared().requestFileAccess(
        *folder, false, [paths, iconData = std::move(iconData), failure](bool granted) {
            if (!granted)
                return;
            NSImageRef image = iconData ? NSImage::imageWithData(*iconData) : nullptr;
            for (auto& path : paths) {
                if (!setIcon(image, path))
                    QZLOG(failure + path);
            }
        });
}

} // namespace

const std::shared_ptr<NSImage>& FileIconModel::iconImage() const
{
    // A failed decode leaves the pointer null, so bytes that are no image are tried again at each
    // call.
    if (!m_iconImage)
        m_iconImage = NSImage::imageWithData(m_icon);
    return m_iconImage;
}

void FileIconModel::setCustomIcon(const std::vector<std::string>& paths) const
{
    changeIcons(paths, *m_icon, "设置自定义图标失败: ");
}

void FileIconModel::deleteCustomIcon(const std::vector<std::string>& paths)
{
    changeIcons(paths, std::nullopt, "删除自定义图标失败: ");
}

Array FileIconModel::jsonList(const std::vector<FileIconModelRef>& list)
{
    Array json;
    json.reserve(list.size());
    for (auto& entry : list)
        json.push_back(entry->toJson());
    return json;
}
