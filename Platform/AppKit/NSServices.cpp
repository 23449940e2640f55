/*
 * Connects this process to the session's service calls in both directions. Incoming calls go to
 * the provider, or into a queue until one is set; outgoing ones are requests to the session. The
 * mutex guards the provider, the queue and the listener registration.
 */
#include "NSServices.h"

#include "Session.h"

#include <mutex>
#include <vector>

namespace {

struct ServiceCall {
    std::string message;
    std::string pasteboard;
    std::string userData;
};

std::mutex s_mutex;
std::shared_ptr<NSServicesProvider> s_provider;
std::vector<ServiceCall> s_pending;
std::shared_ptr<void> s_listener;

void perform(const std::shared_ptr<NSServicesProvider>& provider, const ServiceCall& call)
{
    auto methods = provider->serviceMethods();
    auto method = methods.find(call.message);
    // A message the provider does not list is dropped.
    if (method == methods.end())
        return;
    NSPasteboard pasteboard(call.pasteboard);
    std::string error;
    method->second(pasteboard, call.userData, &error);
}

void receive(const Dictionary& payload)
{
    auto text = [&](const char* key) {
        auto found = payload.find(key);
        return found == payload.end() ? std::string() : found->second.toString().value_or("");
    };
    ServiceCall call { text("message"), text("pasteboard"), text("userData") };
    std::shared_ptr<NSServicesProvider> provider;
    {
        // Checking and queueing under one lock keeps a call from being stranded while a provider
        // is being installed.
        std::lock_guard lock(s_mutex);
        if (!s_provider) {
            s_pending.push_back(std::move(call));
            return;
        }
        provider = s_provider;
    }
    // Runs outside the lock, so a service method may itself set the provider without deadlocking.
    perform(provider, call);
}

// Listens for the session's service calls from the first use on; the registration lasts for the process.
void listen()
{
    std::lock_guard lock(s_mutex);
    if (!s_listener)
        s_listener = Session::addListener("performService", receive);
}

} // namespace

void NSSetServicesProvider(std::shared_ptr<NSServicesProvider> provider)
{
    listen();
    std::vector<ServiceCall> pending;
    {
        std::lock_guard lock(s_mutex);
        s_provider = provider;
        // Removing the provider leaves queued calls waiting for the next one.
        if (provider)
            pending.swap(s_pending);
    }
    for (auto& call : pending)
        perform(provider, call);
}

bool NSPerformService(const std::string& itemName, const std::shared_ptr<NSPasteboard>& pasteboard)
{
    if (itemName.empty() || !pasteboard)
        return false;
    // Only the pasteboard's name is sent, not its contents.
    return Session::request(
        "performService", { { "name", Value(itemName) }, { "pasteboard", Value(pasteboard->name()) } })
        .ok();
}

void NSUpdateDynamicServices() { }
