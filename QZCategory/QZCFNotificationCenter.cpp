/*
 * Passes distributed notifications between processes and fans each one out to the observers
 * recorded under its name. The system centre is registered with once per name, and its callback
 * looks the name up in the shared instance's table and queues one main-queue block per record. A
 * record answers by selector, by handler or by responder, and a responder may post a reply under a
 * derived name. The requester listens for that name through the same table, so replies take the
 * same path as requests.
 */
#include "QZCFNotificationCenter.h"

#include "CFNotificationCenter.h"
#include "DispatchQueue.h"
#include "NSNotification.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Guards only the slot that holds the shared instance, not the observer tables inside the
// instances.
std::mutex sharedMutex;
std::shared_ptr<QZCFNotificationCenter>& sharedSlot()
{
    static std::shared_ptr<QZCFNotificationCenter> shared;
    return shared;
}

void postToSystem(const std::string& name, const QZCFNotificationCenter::UserInfo& userInfo, bool isSandbox)
{
    // A sandboxed process never sends user info; the notification itself still goes out.
    const Dictionary* info = userInfo && !isSandbox ? &*userInfo : nullptr;
    // The closing true asks for immediate delivery, even to receivers that are suspended.
    CFNotificationCenterPostNotification(CFNotificationCenterGetDistributedCenter(), name, nullptr, info, true);
}

}

std::shared_ptr<QZCFNotificationCenter> QZCFNotificationCenter::shared()
{
    std::lock_guard lock(sharedMutex);
    auto& shared = sharedSlot();
    if (!shared)
        shared = std::make_shared<QZCFNotificationCenter>();
    return shared;
}

void QZCFNotificationCenter::setShared(std::shared_ptr<QZCFNotificationCenter> center)
{
    // Holds the old instance until the lock is released. If this is its last reference, its
    // destructor unregisters every name with the system centre, and that work stays outside the
    // mutex.
    std::shared_ptr<QZCFNotificationCenter> previous;
    {
        std::lock_guard lock(sharedMutex);
        previous = std::exchange(sharedSlot(), std::move(center));
    }
}

QZCFNotificationCenter::QZCFNotificationCenter()
    : m_isSandbox(std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr)
{
}

// The system centre was given the raw this pointer as its observer, so the registrations must not
// outlive the object.
QZCFNotificationCenter::~QZCFNotificationCenter() { removeAllObservers(); }

void QZCFNotificationCenter::addObserver(const NSObjectRef& observer, const std::string& name, Handler handler)
{
    add(observer, name, std::nullopt, std::move(handler), nullptr);
}

void QZCFNotificationCenter::addObserver(
    const NSObjectRef& observer, const std::string& name, const std::string& selector)
{
    add(observer, name, selector, nullptr, nullptr);
}

void QZCFNotificationCenter::addObserver(const NSObjectRef& observer, const std::string& name, Responder response)
{
    add(observer, name, std::nullopt, nullptr, std::move(response));
}

// Common end of the three public registrations, each of which fills one kind. The pair of observer
// and name is unique: registering it again overwrites the record in place, while another observer
// is appended to the list.
void QZCFNotificationCenter::add(const NSObjectRef& observer, const std::string& name,
    std::optional<std::string> selector, Handler receiveHandler, Responder callbackHandler)
{
    if (name.empty())
        return;
    auto found = m_observerDict.find(name);
    if (found != m_observerDict.end()) {
        for (auto& record : found->second) {
            if (record->observer == observer) {
                // One record holds one kind of registration: the kinds not given are cleared.
                record->selector = std::move(selector);
                record->receiveHandler = std::move(receiveHandler);
                record->callbackHandler = std::move(callbackHandler);
                return;
            }
        }
        found->second.push_back(std::make_shared<Observer>(
            Observer { observer, std::move(selector), std::move(receiveHandler), std::move(callbackHandler) }));
        return;
    }
    // Reached only for the first observer of a name. Later ones share this registration, so a
    // notification calls back once, however many observers wait for it.
    CFNotificationCenterAddObserver(CFNotificationCenterGetDistributedCenter(), this, &callback, name, nullptr,
        CFNotificationSuspensionBehaviorDeliverImmediately);
    m_observerDict[name].push_back(std::make_shared<Observer>(
        Observer { observer, std::move(selector), std::move(receiveHandler), std::move(callbackHandler) }));
}

void QZCFNotificationCenter::post(const std::string& name, const UserInfo& userInfo) const
{
    postToSystem(name, userInfo, m_isSandbox);
}

void QZCFNotificationCenter::postCFNotification(const std::string& name, const UserInfo& userInfo)
{
    post(name, userInfo);
}

void QZCFNotificationCenter::postCFNotification(
    const std::string& name, const UserInfo& userInfo, const NSObjectRef& observer, Handler handler)
{
    // Registered before the request leaves, so that a reply that comes back at once is not lost.
    add(observer, name + kReplySuffix, std::nullopt, std::move(handler), nullptr);
    post(name, userInfo);
}

void QZCFNotificationCenter::removeObserver(const NSObjectRef& observer, const std::optional<std::string>& name)
{
    // The names are copied first because the loop below erases entries from the table, which must
    // not happen while walking through it.
    std::vector<std::string> names;
    if (name)
        names.push_back(*name);
    else {
        for (auto& [key, list] : m_observerDict)
            names.push_back(key);
    }
    for (auto& key : names) {
        auto found = m_observerDict.find(key);
        if (found == m_observerDict.end())
            continue;
        // Records without an observer are swept out as well, whoever is being removed.
        std::erase_if(found->second,
            [&](const std::shared_ptr<Observer>& record) { return !record->observer || record->observer == observer; });
        // The system registration ends with the last record. With A and B on one name, removing A
        // leaves it in place and removing B ends it.
        if (found->second.empty()) {
            m_observerDict.erase(found);
            CFNotificationCenterRemoveObserver(CFNotificationCenterGetDistributedCenter(), this, key, nullptr);
        }
    }
}

void QZCFNotificationCenter::removeAllObservers()
{
    for (auto& [name, list] : m_observerDict)
        CFNotificationCenterRemoveObserver(CFNotificationCenterGetDistributedCenter(), this, name, nullptr);
    m_observerDict.clear();
}

void QZCFNotificationCenter::callback(
    CFNotificationCenter*, void*, const std::string& name, const void*, const Dictionary* userInfo)
{
    if (name.empty())
        return;
    // The table of whichever instance is shared now decides, as the observer argument is ignored.
    shared()->deliver(name, userInfo ? UserInfo(*userInfo) : std::nullopt);
}

void QZCFNotificationCenter::deliver(const std::string& name, const UserInfo& userInfo)
{
    auto found = m_observerDict.find(name);
    if (found == m_observerDict.end())
        return;
    for (auto& record : found->second) {
        if (!record->observer)
            continue;
        // The block shares ownership of the record, which therefore stays valid if the table drops
        // it before the block runs. If add overwrites the record in the meantime, the new
        // registration is the one that answers.
        DispatchQueue::main()->async(
            [record, name, userInfo, isSandbox = m_isSandbox] { deliver(record, name, userInfo, isSandbox); });
    }
}

// Runs one record on the main queue. The selector is tested first, then the handler, then the
// responder, and the first one present ends the call.
void QZCFNotificationCenter::deliver(
    const std::shared_ptr<Observer>& record, const std::string& name, const UserInfo& userInfo, bool isSandbox)
{
    if (record->selector) {
        if (record->observer) {
            NSObjectRef argument;
            if (userInfo)
                argument = std::make_shared<NSNotification>(name, nullptr, userInfo);
            record->observer->performSelector(*record->selector, argument);
        }
        return;
    }
    if (record->receiveHandler) {
        record->receiveHandler(userInfo);
        return;
    }
    if (!record->callbackHandler)
        return;
    // The reply function works only while the responder runs.
    auto valid = std::make_shared<bool>(true);
    // All copies of the reply share one flag, so a copy kept by the responder does nothing after
    // the call. A request "ping" is answered as "ping__QZ__callback", the name under which
    // postCFNotification registered the requester's handler.
    Reply reply = [valid, replyName = name + kReplySuffix, isSandbox](const UserInfo& replyInfo) {
        if (*valid)
            postToSystem(replyName, replyInfo, isSandbox);
    };
    record->callbackHandler(userInfo, reply);
    *valid = false;
}
