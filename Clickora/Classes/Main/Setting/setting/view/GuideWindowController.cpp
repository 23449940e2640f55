/*
 * Assembles the guide's window, page controller and miniaturize button as one bundle, then hands
 * them to the controller. Both public constructors delegate to the private one that takes this
 * bundle.
 */
#include "GuideWindowController.h"

#include "GuideViewController.h"
#include "NSAppearance.h"
#include "NSView.h"
#include "NSWindow+Extensions.h"
#include "NSWindow.h"
#include "QZWindowOperateView.h"

namespace {

constexpr NSRect kOperateViewFrame { { 20, 15 }, { 20, 15 } };

} // namespace

// The base class needs the finished window before the members exist, so everything is built here
// first.
struct GuideWindowController::Parts {
    std::shared_ptr<GuideViewController> vc;
    std::shared_ptr<QZWindowOperateView> operateView;
    std::shared_ptr<NSWindow> window;

    // The window is built before the controller exists, so the controller only has to take it.
    static Parts make()
    {
        Parts parts { makeObject<GuideViewController>(),
            QZWindowOperateView::withButtonTypes({ QZWindowButtonType::miniaturize }), transparentWindow() };
        auto& window = parts.window;
        window->setStyleMask(window->styleMask() & ~NSWindowStyleMaskClosable);
        window->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
        // This makes the controller's view the window's content view and sizes the window to it.
        // Centring therefore comes after it, as does adding the operate view, which lands in front
        // of the guide's own subviews.
        window->setContentViewController(parts.vc);
        window->center();
        parts.operateView->setFrame(kOperateViewFrame);
        window->contentView()->addSubview(parts.operateView);
        return parts;
    }
};

GuideWindowController::GuideWindowController()
    : GuideWindowController(Parts::make())
{
}

GuideWindowController::GuideWindowController(const std::shared_ptr<NSWindow>&)
    : GuideWindowController(Parts::make())
{
}

GuideWindowController::GuideWindowController(Parts parts)
    : NSWindowController(parts.window)
    , m_vc(std::move(parts.vc))
    , m_operateView(std::move(parts.operateView))
{
}
