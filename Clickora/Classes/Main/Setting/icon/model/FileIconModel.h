#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

class FileIconModel;
class NSImage;
using FileIconModelRef = std::shared_ptr<FileIconModel>;

// One custom icon the user can put on files and folders: the image bytes (any format NSImage reads), its name
// and whether the File Icon submenu offers it. Compared by identity. The icon operations run on the
// application's main thread.
class FileIconModel : public NSObject {
public:
    FileIconModel(Data icon, std::string name, bool enable);
    FileIconModel(std::shared_ptr<const Data> icon, std::string name, bool enable);
    // "name" when a string, "icon" when data, "enable" when a Boolean; else empty, empty, false.
    explicit FileIconModel(const Dictionary& json);

    const Data& icon() const { return *m_icon; }
    // The same bytes, shared rather than copied.
    const std::shared_ptr<const Data>& sharedIcon() const { return m_icon; }
    void setIcon(Data icon)
    {
        m_icon = std::make_shared<const Data>(std::move(icon));
        m_iconImage = nullptr;
    }
    // Application only. The icon as an image, made on first use and kept with the bytes (its pixels are decoded
    // once, however often the rows showing it are made); nullptr for bytes that are no image.
    const std::shared_ptr<NSImage>& iconImage() const;
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }

    Dictionary toJson() const;

    // Application only. Both ask for access to the one path, or to the first path's folder, and then change
    // every path; a path that fails is logged and skipped. Icon data that is no image removes the icons.
    void setCustomIcon(const std::vector<std::string>& paths) const;
    static void deleteCustomIcon(const std::vector<std::string>& paths);

    static std::vector<FileIconModelRef> listFromJson(const std::vector<Dictionary>& json);
    static std::vector<FileIconModelRef> listFromJson(const std::vector<const Dictionary*>& json);
    // Application only.
    static Array jsonList(const std::vector<FileIconModelRef>& list);
    // The 20 built-in icons from the bundle's images, enabled; fresh on every call, names looked up now.
    static std::vector<FileIconModelRef> defaultList();

private:
    std::shared_ptr<const Data> m_icon; // never null
    mutable std::shared_ptr<NSImage> m_iconImage;
    std::string m_name;
    bool m_enable { false };
};
