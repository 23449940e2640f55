#pragma once

#include "ToolModel.h"

// A text service (web translation, QR code); listed in the toolbox, offered as a system service, never in the
// context menu.
class ServiceToolModel : public ToolModel {
public:
    ServiceToolModel(ServiceToolType serviceType, bool enable);
    explicit ServiceToolModel(const Dictionary& json);

    ServiceToolType serviceType() const { return m_serviceType; }
    void setServiceType(ServiceToolType type) { m_serviceType = type; }

    Dictionary toJson() const override;

private:
    ServiceToolType m_serviceType { ServiceToolType::baiduTranslate };
};
