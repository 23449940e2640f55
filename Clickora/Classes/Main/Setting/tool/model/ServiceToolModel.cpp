/*
 * Builds text-service records from a table of defaults or from a stored dictionary, and writes
 * them back with the service under "serviceType".
 */
#include "ServiceToolModel.h"

namespace {
struct Defaults {
    const char* name;
    const char* icon;
};
// In the order of ServiceToolType.
const Defaults kDefaults[] = {
    { "Translate with Baidu", "Translate by Baidu" },
    { "Translate with Google", "Translate by Google" },
    { "Generate QR Code", "Change to QR Code" },
};
} // namespace

ServiceToolModel::ServiceToolModel(ServiceToolType serviceType, bool enable)
    : m_serviceType(serviceType)
{
    setType(ToolType::service);
    setEnable(enable);
    // The index is unchecked: convertToQRCode is 2 and takes the third row, so a new service needs
    // a row at its own position.
    auto& defaults = kDefaults[static_cast<std::size_t>(serviceType)];
    setName(defaults.name);
    setIcon(defaults.icon);
}

ServiceToolModel::ServiceToolModel(const Dictionary& json)
{
    setupWith(json);
    auto raw = JsonRead::string(json, "serviceType");
    // An absent or unknown value falls back to baiduTranslate, so the record is kept.
    m_serviceType = (raw ? fromRaw<ServiceToolType>(*raw) : std::nullopt).value_or(ServiceToolType::baiduTranslate);
}

Dictionary ServiceToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["serviceType"] = rawValue(m_serviceType);
    return json;
}
