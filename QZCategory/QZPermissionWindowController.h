#pragma once

#include "NSWindow.h"
#include "NSWindowController.h"

#include <functional>

class QZPermissionViewController;

// Owns the permission window and its view controller, and is the window's delegate. Made and held by the
// permission manager while the window is wanted; main thread.
class QZPermissionWindowController : public NSWindowController, public NSWindowDelegate {
public:
    using Handler = std::function<void()>;

    // Builds the window (titled, closable, miniaturizable, full-size content, transparent title bar, no zoom
    // button, centred) around a new view controller.
    static std::shared_ptr<QZPermissionWindowController> create();
    QZPermissionWindowController();

    const Handler& closeHandler() const { return m_closeHandler; }
    void setCloseHandler(Handler handler) { m_closeHandler = std::move(handler); }
    const std::shared_ptr<QZPermissionViewController>& permissionVc() const { return m_permissionVc; }
    void setPermissionVc(std::shared_ptr<QZPermissionViewController> controller)
    {
        m_permissionVc = std::move(controller);
    }

    // However the window closes.
    void windowWillClose(const std::shared_ptr<NSNotification>&) override;

private:
    void buildWindow();

    Handler m_closeHandler;
    std::shared_ptr<QZPermissionViewController> m_permissionVc;
};
