#include "OpenInAppToolModel.h"

#include "Const.h"
#include "MenuModelServices.h"
#include "NSBitmapImageRep.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "PropertyList.h"
#include "QZLog.h"

std::shared_ptr<OpenInAppToolModel> OpenInAppToolModel::fromApplication(const std::string& applicationPath)
{
    auto tool = std::shared_ptr<OpenInAppToolModel>(new OpenInAppToolModel());
    tool->setType(ToolType::openInApp);
    tool->setEnable(false);
    tool->m_appName = NSString::deletingPathExtension(NSString::lastPathComponent(applicationPath));

    auto manager = NSFileManager::defaultManager();
    if (auto bytes = manager->contentsAtPath(applicationPath + "/Contents/Info.plist")) {
        auto info = PropertyList::decode(*bytes);
        if (auto* identifier = info ? info->find("CFBundleIdentifier") : nullptr; identifier && identifier->isString())
            tool->m_bundleId = *identifier->string();
    }

    auto image = MenuModelServices::shared().iconForFile(applicationPath);
    tool->setIcon("Open in " + tool->m_appName + ".png");
    std::string iconPath = kOtherAppIconsPath() + *tool->icon();
    auto tiff = image ? image->TIFFRepresentation() : std::nullopt;
    auto bitmap = tiff ? NSBitmapImageRep::imageRepWithData(*tiff) : nullptr;
    auto png = bitmap ? bitmap->representationUsingType(NSBitmapImageFileType::PNG) : std::nullopt;
    if (png && !manager->createFileAtPath(iconPath, *png))
        QZLOG("工具箱 写入logo到group失败: " + iconPath);
    return tool;
}
