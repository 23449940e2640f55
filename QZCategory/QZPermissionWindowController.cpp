/*
 * Creates the permission window around its view controller and passes its closing on to the stored
 * handler.
 */
#include "QZPermissionWindowController.h"

#include "NSTitlebarButton.h"
#include "QZPermissionResources.h"
#include "QZPermissionViewController.h"

std::shared_ptr<QZPermissionWindowController> QZPermissionWindowController::create()
{
    auto controller = makeObject<QZPermissionWindowController>();
    // Done after construction, because buildWindow takes shared_from_this for the delegate and no
    // shared owner exists inside the constructor.
    controller->buildWindow();
    return controller;
}

QZPermissionWindowController::QZPermissionWindowController()
    : m_permissionVc(makeObject<QZPermissionViewController>())
{
}

void QZPermissionWindowController::buildWindow()
{
    auto window = makeObject<NSWindow>(NSRect {},
        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable
            | NSWindowStyleMaskFullSizeContentView,
        NSBackingStoreType::buffered, true);
    window->setTitlebarAppearsTransparent(true);
    window->setTitle(permissionTextWithAppName("Permission Title"));
    if (auto zoom = window->standardWindowButton(NSWindowButton::zoomButton))
        zoom->setHidden(true);
    window->setOpaque(false);
    window->setMovableByWindowBackground(true);
    window->setContentViewController(m_permissionVc);
    setWindow(window);
    window->setDelegate(std::static_pointer_cast<QZPermissionWindowController>(shared_from_this()));
    // Comes last, as the window starts from an empty rectangle and gets its content only above.
    window->center();
}

void QZPermissionWindowController::windowWillClose(const std::shared_ptr<NSNotification>&)
{
    if (m_closeHandler) {
        // Calls a copy, so the handler may clear or replace the stored one without destroying
        // itself.
        auto handler = m_closeHandler;
        handler();
    }
}
