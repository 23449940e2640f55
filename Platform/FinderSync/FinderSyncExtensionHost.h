#pragma once

#include "FIFinderSync.h"
#include "FIFinderSyncController.h"
#include "FinderSyncChannel.h"

#include <cstdint>
#include <memory>
#include <optional>

// The plug-in process's end of the Finder's line: answers the Finder's requests (monitored folders, the
// menu of a kind for a selection and target, a click on an item of the last menu by its path of titles,
// the toolbar item) with the principal object, and pushes the monitored folders whenever the controller's
// change. Requests are read and answered on the main thread, where the principal object lives.
class FinderSyncExtensionHost : public std::enable_shared_from_this<FinderSyncExtensionHost> {
public:
    FinderSyncExtensionHost(std::unique_ptr<FinderSyncChannel>, std::shared_ptr<FIFinderSync> principal);
    ~FinderSyncExtensionHost();

    // Starts serving on the main run loop; `closed` runs (on the main thread) when the Finder goes.
    void start(std::function<void()> closed);

    // The request's answer; runs on the main thread.
    SessionResult handle(const std::string& op, const Dictionary& arguments);
    // The framed reply to a menu request, written straight from the menu (decoding as the reply holding
    // { "menu": describeMenu(menu) }); nullopt when the menu holds what that cannot write.
    static std::optional<Data> framedMenuReply(std::uint64_t id, const NSMenu& menu);

    // The monitored folders as the Finder receives them: { "paths": [...] }.
    static Dictionary foldersPayload(const NSURLList&);

private:
    // Answers a request on the channel: handle's result, the menu's reply written straight from it.
    void answer(std::uint64_t id, const std::string& op, const Dictionary& arguments);
    // Builds the menu of a request into m_lastMenu; the failure to answer with, if any.
    std::optional<SessionResult> makeMenu(const Dictionary& arguments);
    SessionResult menu(const Dictionary& arguments);
    // { "menu": describeMenu(m_lastMenu) }.
    SessionResult describedMenuResult() const;
    SessionResult click(const Dictionary& arguments);
    SessionResult toolbar() const;
    static void applySelection(const Dictionary& arguments);

    std::unique_ptr<FinderSyncChannel> m_channel;
    std::shared_ptr<FIFinderSync> m_principal;
    std::shared_ptr<NSMenu> m_lastMenu;
};
