/*
 * Builds the update window around its view controller and keeps itself alive while that window is
 * open. The expected order is create, configure, showWindow: creating attaches the window,
 * configuring fills and sizes it, and showing adds the controller to a static list. The window's
 * close notification takes it out of that list again, so callers need not hold a reference.
 */
#include "QZUpdateWindowController.h"

#include "DispatchQueue.h"
#include "NSButton.h"
#include "NSTitlebarButton.h"
#include "QZUpdateManager.h"
#include "QZUpdateViewController.h"

#include <algorithm>

namespace {

// Shown controllers, held until their windows close.
std::vector<std::shared_ptr<QZUpdateWindowController>>& shownControllers()
{
    static std::vector<std::shared_ptr<QZUpdateWindowController>> controllers;
    return controllers;
}

} // namespace

std::shared_ptr<QZUpdateWindowController> QZUpdateWindowController::create()
{
    auto controller = makeObject<QZUpdateWindowController>();
    // Done after construction because the window's delegate is set through shared_from_this, which
    // needs an existing shared owner.
    controller->buildWindow();
    return controller;
}

QZUpdateWindowController::QZUpdateWindowController()
    : m_vc(makeObject<QZUpdateViewController>())
{
}

void QZUpdateWindowController::buildWindow()
{
    auto window = makeObject<NSWindow>(NSRect { { 0, 0 }, { 500, 300 } },
        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable
            | NSWindowStyleMaskFullSizeContentView,
        NSBackingStoreType::buffered, true);
    window->setTitlebarAppearsTransparent(true);
    if (auto zoom = window->standardWindowButton(NSWindowButton::zoomButton))
        zoom->setHidden(true);
    window->setOpaque(false);
    window->setMovableByWindowBackground(true);
    // Attaching the content here lets setInfo find a window to resize when configure runs.
    window->setContentViewController(m_vc);
    setWindow(window);
    window->setDelegate(std::static_pointer_cast<QZUpdateWindowController>(shared_from_this()));
    window->center();
}

void QZUpdateWindowController::configure(const std::string& version, const std::string& info, bool showSkipButton)
{
    if (auto window = this->window())
        window->setTitle(localizedUpdateText("New version found") + ": " + version);
    m_vc->setInfo(info);
    m_vc->setNewVersion(version);
    m_vc->setShowSkipButton(showSkipButton);
    // Hiding acts on the button itself; the flag stored just before only records the choice.
    m_vc->skipBtn()->setHidden(!showSkipButton);
}

void QZUpdateWindowController::showWindow(const NSObjectRef&)
{
    auto shown = window();
    if (!shown)
        return;
    auto self = std::static_pointer_cast<QZUpdateWindowController>(shared_from_this());
    auto& controllers = shownControllers();
    // Showing the same controller twice must not list it twice.
    if (std::find(controllers.begin(), controllers.end(), self) == controllers.end())
        controllers.push_back(self);
    shown->center();
    shown->makeKeyAndOrderFront();
}

void QZUpdateWindowController::windowWillClose(const std::shared_ptr<NSNotification>&)
{
    auto& controllers = shownControllers();
    // This local reference is taken before the erase, which may drop the last other one while the
    // method is still running.
    auto self = std::static_pointer_cast<QZUpdateWindowController>(shared_from_this());
    controllers.erase(std::remove(controllers.begin(), controllers.end(), self), controllers.end());
    // Released once the close has finished, not in the middle of it.
    DispatchQueue::main()->async([self] {});
}

std::vector<std::shared_ptr<QZUpdateWindowController>> QZUpdateWindowController::openControllers()
{
    // Returns a copy, so a caller can close windows while going through the result without
    // disturbing its iteration.
    return shownControllers();
}
