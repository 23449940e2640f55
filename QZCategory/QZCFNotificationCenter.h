#pragma once

#include "NSObject.h"
#include "Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFNotificationCenter;

// Notifications between processes through the distributed centre, with a table of observers per name and
// a request/reply convention: a reply is posted under the request's name followed by "__QZ__callback".
// Handlers, selectors and responders run on the main queue, after the system centre's callback returned.
// One shared instance; called on the main thread. Observers are held strongly until removed.
class QZCFNotificationCenter {
public:
    using UserInfo = std::optional<Dictionary>;
    using Handler = std::function<void(const UserInfo&)>;
    // Posts a reply; valid only during the responder's call.
    using Reply = std::function<void(const UserInfo&)>;
    using Responder = std::function<void(const UserInfo&, const Reply&)>;

    static constexpr const char* kReplySuffix = "__QZ__callback";

    static std::shared_ptr<QZCFNotificationCenter> shared();
    static void setShared(std::shared_ptr<QZCFNotificationCenter>);

    QZCFNotificationCenter();
    ~QZCFNotificationCenter();
    QZCFNotificationCenter(const QZCFNotificationCenter&) = delete;
    QZCFNotificationCenter& operator=(const QZCFNotificationCenter&) = delete;

    void addObserver(const NSObjectRef& observer, const std::string& name, Handler handler);
    // The selector receives an NSNotification carrying the user info, or nothing without user info.
    void addObserver(const NSObjectRef& observer, const std::string& name, const std::string& selector);
    void addObserver(const NSObjectRef& observer, const std::string& name, Responder response);
    void postCFNotification(const std::string& name, const UserInfo& userInfo = std::nullopt);
    // Posts the request and registers the handler for its replies (replacing the observer's earlier one).
    void postCFNotification(
        const std::string& name, const UserInfo& userInfo, const NSObjectRef& observer, Handler handler);
    // Without a name: from every name.
    void removeObserver(const NSObjectRef& observer, const std::optional<std::string>& name);
    void removeAllObservers();

private:
    struct Observer {
        NSObjectRef observer;
        std::optional<std::string> selector;
        Handler receiveHandler;
        Responder callbackHandler;
    };

    void add(const NSObjectRef& observer, const std::string& name, std::optional<std::string> selector,
        Handler receiveHandler, Responder callbackHandler);
    void post(const std::string& name, const UserInfo& userInfo) const;
    void deliver(const std::string& name, const UserInfo& userInfo);
    static void deliver(
        const std::shared_ptr<Observer>&, const std::string& name, const UserInfo& userInfo, bool isSandbox);
    static void callback(CFNotificationCenter* center, void* observer, const std::string& name, const void* object,
        const Dictionary* userInfo);

    std::map<std::string, std::vector<std::shared_ptr<Observer>>> m_observerDict;
    const bool m_isSandbox;
};
