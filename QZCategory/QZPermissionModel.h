#pragma once

#include "QZPermissionAuthType.h"

#include <memory>
#include <string>

// One required permission as the permission window lists it: its kind and an optional explanation line.
// Shared between the manager and the window's rows; main thread.
class QZPermissionModel {
public:
    QZPermissionModel() = default;
    QZPermissionModel(QZPermissionAuthType authType, std::string desc);

    QZPermissionAuthType authType() const { return m_authType; }
    void setAuthType(QZPermissionAuthType authType) { m_authType = authType; }
    const std::string& desc() const { return m_desc; }
    void setDesc(std::string desc) { m_desc = std::move(desc); }

private:
    QZPermissionAuthType m_authType { QZPermissionAuthType::none };
    std::string m_desc;
};

using QZPermissionModelRef = std::shared_ptr<QZPermissionModel>;
