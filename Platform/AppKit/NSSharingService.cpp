/*
 * Offers the AirDrop service by name and hands file URLs over as text in a distributed
 * notification. performWithItems() repeats the canPerformWithItems() check, so callers may skip
 * it.
 */
#include "NSSharingService.h"

#include "NSDistributedNotificationCenter.h"
#include "Session.h"

#include <algorithm>

std::shared_ptr<NSSharingService> NSSharingService::sharingServiceNamed(const NSSharingServiceName& name)
{
    if (name != NSSharingServiceNameSendViaAirDrop)
        return nullptr;
    return makeObject<NSSharingService>(name);
}

NSSharingService::NSSharingService(NSSharingServiceName name)
    : m_name(std::move(name))
{
}

bool NSSharingService::canPerformWithItems(const std::vector<std::shared_ptr<NSURL>>& items) const
{
    // The empty check is needed because all_of is true for an empty list; one null or non-file URL
    // rejects the whole list.
    return !items.empty() && Session::current()
        && std::all_of(items.begin(), items.end(), [](auto& url) { return url && url->isFileURL(); });
}

void NSSharingService::performWithItems(const std::vector<std::shared_ptr<NSURL>>& items)
{
    if (!canPerformWithItems(items))
        return;
    Array texts;
    for (auto& url : items)
        texts.push_back(Value(url->absoluteString()));
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(NSSharingServicePerformNotification,
        Dictionary { { "service", Value(m_name) }, { "items", Value(texts) } }, true);
}
