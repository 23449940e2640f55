/*
 * Takes the explanation by value and moves it into the model.
 */
#include "QZPermissionModel.h"

QZPermissionModel::QZPermissionModel(QZPermissionAuthType authType, std::string desc)
    : m_authType(authType)
    , m_desc(std::move(desc))
{
}
