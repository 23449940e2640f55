/*
 * Assembles the settings window's content and links the sidebar to the pages. The root view is
 * made first, then filled with the background, sidebar and tab view, which are sized at each
 * layout. A choice in the sidebar travels as an index through a closure to the tab view. The
 * subviews are created on first access, so the accessors can be called in any order. Each
 * appearance also starts a delayed check of the Finder extension.
 */
#include "SettingViewController.h"

#include "AppInfo.h"
#include "Async.h"
#include "ContactUsViewController.h"
#include "DirectoryViewController.h"
#include "FIFinderSyncController.h"
#include "FinderExtensionOpenWindow.h"
#include "FreeAppsViewController.h"
#include "GeneralViewController.h"
#include "IconViewController.h"
#include "LearnViewController.h"
#include "NSAlert+Extensions.h"
#include "NSApplication.h"
#include "NSProcessInfo.h"
#include "NSTabView.h"
#include "NSView+SmoothCorner.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "NewViewController.h"
#include "QZFlipView.h"
#include "SendViewController.h"
#include "StringLocal.h"
#include "SwitchView.h"
#include "TextFormat.h"
#include "ToolViewController.h"

namespace {

constexpr CGFloat kCornerRadius = 24;
constexpr double kExtensionCheckDelay = 0.5;

// The page controllers in sidebar order.
std::vector<std::shared_ptr<BaseViewController>> makePages()
{
    // The position here becomes the tab index: the general page is 0 and the contact page 8.
    // Moving or inserting a page without the same change in the sidebar's list would make entries
    // open the wrong page.
    return {
        makeObject<GeneralViewController>(),
        makeObject<NewViewController>(),
        makeObject<SendViewController>(),
        makeObject<DirectoryViewController>(),
        makeObject<IconViewController>(),
        makeObject<ToolViewController>(),
        makeObject<LearnViewController>(),
        makeObject<FreeAppsViewController>(),
        makeObject<ContactUsViewController>(),
    };
}

} // namespace

void SettingViewController::loadView()
{
    auto root = makeObject<QZFlipView>(NSRect { {}, { kWidth, kHeight } });
    setSmoothCorner(*root, kCornerRadius, kCornerRadius, kCornerRadius, kCornerRadius);
    setView(root);
}

void SettingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    // Later subviews lie above earlier ones, so the background has to go in first.
    root->addSubview(visualEffectView());
    root->addSubview(switchView());
    root->addSubview(tabView());
}

const std::shared_ptr<NSVisualEffectView>& SettingViewController::visualEffectView()
{
    if (!m_visualEffectView) {
        m_visualEffectView = makeObject<NSVisualEffectView>();
        m_visualEffectView->setMaterial(NSVisualEffectMaterial::popover);
        m_visualEffectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
        m_visualEffectView->setState(NSVisualEffectState::active);
    }
    return m_visualEffectView;
}

const std::shared_ptr<SwitchView>& SettingViewController::switchView()
{
    if (!m_switchView) {
        // The tab view exists first, so the sidebar's first selection finds it.
        tabView();
        // This controller owns the sidebar, which stores the closure, so a strong capture would
        // form a cycle and neither would be freed. shared_from_this() also needs the controller to
        // be held by a shared_ptr already, so this cannot run from a constructor.
        std::weak_ptr<SettingViewController> weakSelf
            = std::static_pointer_cast<SettingViewController>(shared_from_this());
        m_switchView = SwitchView::withSwitchHandler([weakSelf](long index) {
            if (auto self = weakSelf.lock())
                self->tabView()->selectTabViewItemAtIndex(index);
        });
    }
    return m_switchView;
}

const std::shared_ptr<NSTabView>& SettingViewController::tabView()
{
    if (!m_tabView) {
        m_tabView = makeObject<NSTabView>();
        // The sidebar takes the place of the tabs, and without a background the translucent view
        // behind stays visible.
        m_tabView->setTabPosition(NSTabPosition::none);
        m_tabView->setTabViewBorderType(NSTabViewBorderType::none);
        m_tabView->setDrawsBackground(false);
        // All the page controllers are made on the first call, not when their tab is first chosen.
        for (auto& page : makePages())
            m_tabView->addTabViewItem(NSTabViewItem::tabViewItemWithViewController(page));
    }
    return m_tabView;
}

void SettingViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    visualEffectView()->setFrame(bounds);
    switchView()->setFrame({ {}, { kSidebarWidth, bounds.size.height } });
    // The pages get the width that the sidebar leaves: 900 - 200 = 700 points. The lower bound of
    // 0 keeps the width from turning negative in a view narrower than the sidebar.
    tabView()->setFrame(
        { { kSidebarWidth, 0 }, { std::max<CGFloat>(0, bounds.size.width - kSidebarWidth), bounds.size.height } });
}

void SettingViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    // This undoes the accessory policy that SettingWindowController sets after the window closes.
    NSApp()->setActivationPolicy(NSApplicationActivationPolicy::regular);
    std::weak_ptr<SettingViewController> weakSelf = std::static_pointer_cast<SettingViewController>(shared_from_this());
    // The check runs after every appearance, so the prompt returns each time for as long as the
    // extension is off. If the controller is gone by then, nothing happens.
    m_extensionCheck = Async::after(kExtensionCheckDelay, [weakSelf] {
        auto self = weakSelf.lock();
        if (self && !FIFinderSyncController::isExtensionEnabled())
            self->showExtensionPrompt();
    });
}

void SettingViewController::showExtensionPrompt()
{
    auto& info = *NSProcessInfo::processInfo();
    // True from 15.0.0 up to, but not including, 15.4.1: version 15.4.0 gets the sheet, while 14.7
    // and 15.4.1 get the alert.
    bool needsTerminal
        = info.isOperatingSystemAtLeastVersion({ 15, 0, 0 }) && !info.isOperatingSystemAtLeastVersion({ 15, 4, 1 });
    if (needsTerminal) {
        auto window = view()->window();
        // A sheet needs a window to attach to; without one this call shows nothing, not even the
        // alert.
        if (window)
            window->beginSheet(FinderExtensionOpenWindow::make());
        return;
    }
    // The handler can ignore its argument because the alert offers a single button.
    NSAlertShow(nullptr,
        { .title = String::local("Kind tips"),
            .message = formatWith(String::local("Enable Finder Extension Prompt"), kApp_Name()),
            .buttons = { String::local("Open System Preferences") } },
        [](long) { FIFinderSyncController::showExtensionManagementInterface(); });
}
