#pragma once

#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSOpenPanel;
class QZFileAccessOpenPanelDelegate;

// Lasting access to folders the user granted: a grant is a bookmark of a location chosen in an open panel,
// kept in the standard defaults under "QZBookmarkDatas", and covers the location and everything below it.
// A request without a covering grant shows a panel that lets the user choose only the suggested location
// (or, where possible, the root folder). The grants add nothing to what the user's permissions allow.
// One shared instance; main thread.
class QZFileAccess : public NSObject {
public:
    using Completion = std::function<void(bool)>;

    static std::shared_ptr<QZFileAccess> shared();

    bool allowRootOption() const { return m_allowRootOption; }
    void setAllowRootOption(bool allow) { m_allowRootOption = allow; }
    bool rootPathAuthIsAvailable() const { return m_rootPathAuthIsAvailable; }

    // Whether access was started from a stored grant.
    bool loadAccess(const std::string& path);
    bool loadAccess(const NSURL& url);
    void loadAllAccessPath();
    // Modal: true when access works, after a panel when one is needed. Never offers the root folder.
    bool requestAccess(const std::string& path, bool temp);
    bool requestAccess(const NSURL& url, bool temp);
    // The completion runs at once when no panel is needed, else when the panel ends.
    void requestAccess(const std::string& path, bool temp, Completion completion);
    void requestAccess(const NSURL& url, bool temp, Completion completion);
    // Forgets the grant stored under exactly that location; access already started goes on.
    void cancelAccess(const std::string& path);
    void cancelAccess(const NSURL& url);
    void cancelAllAccess();
    // The root option's button action ("authRootPath:").
    void authRootPath(const NSObjectRef& sender);

    const SelectorTable* selectorTable() const override;
    // The pending panel of a request with completion, or nullptr.
    std::shared_ptr<NSOpenPanel> pendingPanel() const
    {
        return m_openPanelModel ? m_openPanelModel->openPanel : nullptr;
    }

    QZFileAccess();

private:
    struct OpenPanelModel {
        std::shared_ptr<NSOpenPanel> openPanel;
        std::shared_ptr<QZFileAccessOpenPanelDelegate> delegate;
        Completion completionHandler;
        bool tempAuth { false };
    };

    Dictionary storedBookmarks() const;
    std::optional<Data> bookmarkData(const std::shared_ptr<NSURL>& url) const;
    void removeBookmark(const NSURL& url);
    void saveBookmark(const Data& data, const NSURL& url);
    bool startAccess(const NSURL& url, bool temp);
    std::optional<OpenPanelModel> makeOpenPanelModel(const NSURL& url);
    void addRootOption(NSOpenPanel& panel);

    bool m_allowRootOption { false };
    bool m_rootPathAuthIsAvailable { true };
    std::optional<OpenPanelModel> m_openPanelModel;
};
