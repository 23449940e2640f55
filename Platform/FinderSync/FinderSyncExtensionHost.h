#pragma once

#include "FIFinderSync.h"
#include "FIFinderSyncController.h"
#include "FinderSyncChannel.h"

#include <memory>

// The plug-in process's end of the Finder's line: answers the Finder's requests (monitored folders, the
// menu of a kind for a selection and target, a click on an item of the last menu by its path of titles,
// the toolbar item) with the principal object, and pushes the monitored folders whenever the controller's
// change. Requests are answered on the main queue, so the principal object lives on the main thread.
class FinderSyncExtensionHost : public std::enable_shared_from_this<FinderSyncExtensionHost> {
public:
    FinderSyncExtensionHost(std::unique_ptr<FinderSyncChannel>, std::shared_ptr<FIFinderSync> principal);
    ~FinderSyncExtensionHost();

    // Starts serving; `closed` runs (on the reader thread) when the Finder goes.
    void start(std::function<void()> closed);

    // The request's answer; runs on the main thread.
    SessionResult handle(const std::string& op, const Dictionary& arguments);

    // The monitored folders as the Finder receives them: { "paths": [...] }.
    static Dictionary foldersPayload(const NSURLList&);

private:
    SessionResult menu(const Dictionary& arguments);
    SessionResult click(const Dictionary& arguments);
    SessionResult toolbar() const;
    static void applySelection(const Dictionary& arguments);

    std::unique_ptr<FinderSyncChannel> m_channel;
    std::shared_ptr<FIFinderSync> m_principal;
    std::shared_ptr<NSMenu> m_lastMenu;
};
