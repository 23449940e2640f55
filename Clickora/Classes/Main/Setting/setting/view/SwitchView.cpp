/*
 * Builds the sidebar and stacks its parts from top to bottom. Each part is created on first access
 * and added by the factory. A choice in the menu passes through a closure to the stored handler,
 * which the owner supplies. In layout() each part is placed from the bottom edge of the one above,
 * so the order of the steps matters.
 */
#include "SwitchView.h"

#include "AppInfo.h"
#include "AppSettings.h"
#include "ColorMacro.h"
#include "MenuView.h"
#include "NSButton+Extensions.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "NSView+Frame.h"
#include "NSVisualEffectView.h"
#include "QZTool.h"
#include "StringLocal.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kLogoSize = 70;
constexpr CGFloat kLogoTop = 60;
constexpr CGFloat kMenuHeight = 360;

} // namespace

std::shared_ptr<SwitchView> SwitchView::withSwitchHandler(SwitchHandler handler, const NSRect& frame)
{
    auto view = std::make_shared<SwitchView>(Passkey {}, frame);
    // Stored before the menu exists, so that a selection reported as early as the menu's creation
    // would find it.
    view->m_switchHandler = std::move(handler);
    // The background goes first to lie beneath the rest. The subviews are added here and not in
    // the constructor because menuView() calls shared_from_this(), which works only once
    // make_shared has returned.
    view->addSubview(view->visualEffectView());
    view->addSubview(view->logoView());
    view->addSubview(view->versionLabel());
    view->addSubview(view->rateBtn());
    view->addSubview(view->menuView());
    return view;
}

SwitchView::SwitchView(Passkey, const NSRect& frame)
    : QZFlipView(frame)
{
}

const std::shared_ptr<NSVisualEffectView>& SwitchView::visualEffectView()
{
    if (!m_visualEffectView) {
        m_visualEffectView = makeObject<NSVisualEffectView>();
        m_visualEffectView->setMaterial(NSVisualEffectMaterial::ultraDark);
        m_visualEffectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
    }
    return m_visualEffectView;
}

const std::shared_ptr<NSImageView>& SwitchView::logoView()
{
    if (!m_logoView) {
        m_logoView = makeObject<NSImageView>();
        m_logoView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
        m_logoView->setImage(NSImage::imageNamed("logo"));
    }
    return m_logoView;
}

const std::shared_ptr<NSTextField>& SwitchView::versionLabel()
{
    if (!m_versionLabel) {
        m_versionLabel = NSTextField::labelWithString(kApp_Name() + ": " + kAPP_Version());
        m_versionLabel->setTextColor(NSColor::whiteColor());
    }
    return m_versionLabel;
}

const std::shared_ptr<NSButton>& SwitchView::rateBtn()
{
    if (!m_rateBtn) {
        m_rateBtn = NSButtonWithTitle(String::local("Rating"), [](NSControl&) {
            // The itms-apps scheme opens the App Store application at the product's page, and the
            // query asks for its review form.
            openUrl(std::string("itms-apps://itunes.apple.com/app/id") + kAppStoreIdentifier + "?action=write-review");
        });
        m_rateBtn->setContentTintColor(ControlAccentColor());
    }
    return m_rateBtn;
}

const std::shared_ptr<MenuView>& SwitchView::menuView()
{
    if (!m_menuView) {
        // The menu belongs to this view, so its closure holds the view weakly to avoid a cycle.
        // The handler is looked up at each choice, so one set later takes effect without
        // rebuilding the menu.
        std::weak_ptr<SwitchView> weakSelf = std::static_pointer_cast<SwitchView>(shared_from_this());
        m_menuView = MenuView::withChangedHandler([weakSelf](long index) {
            auto self = weakSelf.lock();
            if (self && self->m_switchHandler)
                self->m_switchHandler(index);
        });
    }
    return m_menuView;
}

void SwitchView::layout()
{
    QZFlipView::layout();
    auto bounds = this->bounds();
    visualEffectView()->setFrame(bounds);
    // In a sidebar 200 points wide, x is (200 - 70) / 2 = 65, and the logo reaches from y = 60 to
    // 130.
    logoView()->setFrame({ { (bounds.size.width - kLogoSize) / 2, kLogoTop }, { kLogoSize, kLogoSize } });
    // The size is fitted before centring, because the centred position depends on the final width.
    fitSize(*versionLabel(), bounds.size.width);
    setCenterX(*versionLabel(), bounds.size.width / 2);
    // With the logo ending at 130, the label starts at 140; the rating link follows 20 points
    // below the label.
    setY(*versionLabel(), maxY(*logoView()) + 10);
    fitSize(*rateBtn(), bounds.size.width);
    setCenterX(*rateBtn(), bounds.size.width / 2);
    setY(*rateBtn(), maxY(*versionLabel()) + 20);
    // The menu's height is fixed and does not follow the height of the sidebar.
    menuView()->setFrame({ { 0, maxY(*rateBtn()) + 40 }, { bounds.size.width, kMenuHeight } });
}
