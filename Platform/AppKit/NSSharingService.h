#pragma once

#include "NSObject.h"
#include "NSURL.h"

#include <memory>
#include <string>
#include <vector>

using NSSharingServiceName = std::string;
inline const NSSharingServiceName NSSharingServiceNameSendViaAirDrop = "com.apple.share.AirDrop.send";
// Posted on the distributed centre for the system's sharing window: "service" is the service's name, "items"
// the URL texts of the items.
inline const std::string NSSharingServicePerformNotification = "PlatformSharingServicePerform";

// A system sharing service (this platform offers AirDrop only). Performing hands the items to the system's
// sharing window, which here is whoever observes the perform notification through the session; the service
// is available while the session is reachable. Main thread.
class NSSharingService : public NSObject {
public:
    // The service of that name, or nullptr when the system has none.
    static std::shared_ptr<NSSharingService> sharingServiceNamed(const NSSharingServiceName& name);

    explicit NSSharingService(NSSharingServiceName name);

    const NSSharingServiceName& name() const { return m_name; }
    // Some items, all of them file URLs, and the session reachable.
    bool canPerformWithItems(const std::vector<std::shared_ptr<NSURL>>& items) const;
    // Nothing happens when the service cannot perform with the items.
    void performWithItems(const std::vector<std::shared_ptr<NSURL>>& items);

private:
    NSSharingServiceName m_name;
};
