#pragma once

#include "ToolModel.h"

// Opens the selection in an application (terminals, editors, development environments).
class OpenInAppToolModel : public ToolModel {
public:
    // An empty appName with a bundle identifier takes the CFBundleName of the application the workspace finds.
    OpenInAppToolModel(std::string icon, std::string appName, std::string bundleId, bool enable);
    explicit OpenInAppToolModel(const Dictionary& json);
    // Application only: a disabled tool for the application bundle at the path; its icon is saved as a PNG
    // in the open-in icons folder.
    static std::shared_ptr<OpenInAppToolModel> fromApplication(const std::string& applicationPath);

    const std::string& bundleId() const { return m_bundleId; }
    void setBundleId(std::string bundleId) { m_bundleId = std::move(bundleId); }
    const std::string& appName() const { return m_appName; }
    void setAppName(std::string appName) { m_appName = std::move(appName); }

    // The bundle image, else the saved "Open in <appName>.png" of the open-in icons folder.
    NSImageRef iconImage() const override;
    // The looked-up name, else "Open in %@" with the application's display name.
    std::optional<std::string> showName() const override;
    Dictionary toJson() const override;
    // Application only: opens the first selected item in the tool's application.
    void execute(const std::vector<std::string>& urls) const;

private:
    OpenInAppToolModel() = default;

    std::string m_bundleId;
    std::string m_appName;
};
