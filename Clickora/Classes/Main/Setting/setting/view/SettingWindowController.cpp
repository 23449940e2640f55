/*
 * Creates the settings window, joins it to its content and its own buttons, and gives up the Dock
 * icon shortly after a close. The parts are built before the controller because the base class
 * takes the window at construction. The constructor only stores them; make() does the wiring.
 */
#include "SettingWindowController.h"

#include "Async.h"
#include "NSApplication.h"
#include "NSView.h"
#include "NSWindow+Extensions.h"
#include "QZWindowOperateView.h"
#include "SettingViewController.h"

namespace {

constexpr NSRect kOperateViewFrame { { 20, 15 }, { 35, 15 } };
constexpr double kAccessoryDelay = 0.1;

} // namespace

struct SettingWindowController::Parts {
    std::shared_ptr<SettingViewController> vc;
    std::shared_ptr<QZWindowOperateView> operateView;
    std::shared_ptr<NSWindow> window;
};

std::shared_ptr<SettingWindowController> SettingWindowController::make()
{
    Parts parts { makeObject<SettingViewController>(),
        QZWindowOperateView::withButtonTypes({ QZWindowButtonType::close, QZWindowButtonType::miniaturize }),
        transparentWindow() };
    // Kept in a local because parts is moved from on the next line.
    auto window = parts.window;
    auto controller = std::make_shared<SettingWindowController>(std::move(parts));
    window->setDelegate(controller);
    window->setContentViewController(controller->m_settingVc);
    window->center();
    controller->m_operateView->setFrame(kOperateViewFrame);
    // Setting the content view controller replaces the content view, so buttons added before that
    // would be lost.
    window->contentView()->addSubview(controller->m_operateView);
    return controller;
}

SettingWindowController::SettingWindowController(Parts parts)
    : NSWindowController(parts.window)
    , m_settingVc(std::move(parts.vc))
    , m_operateView(std::move(parts.operateView))
{
}

bool SettingWindowController::windowShouldClose(NSWindow&)
{
    // A window shown again within the delay keeps its Dock icon.
    std::weak_ptr<NSWindow> weakWindow = window();
    // The window is still on screen while this runs, so its visibility can only be judged later.
    m_accessoryPolicy = Async::after(kAccessoryDelay, [weakWindow] {
        // A window that no longer exists counts as hidden, so the policy changes then too.
        auto window = weakWindow.lock();
        if (!window || !window->isVisible())
            NSApp()->setActivationPolicy(NSApplicationActivationPolicy::accessory);
    });
    return true;
}
