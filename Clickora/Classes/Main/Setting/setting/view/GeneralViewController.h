#pragma once

#include "BaseViewController.h"
#include "QZLanguageModel.h"

#include <array>
#include <memory>
#include <vector>

class BaseBox;
class GuideWindowController;
class NSButton;
class NSPopUpButton;
class NSTextField;
class TitleView;

// The "General" page: the status-bar icon, the interface language, the usage scope (system disk, or also
// external disks), the three triggers of the iCloud-folder menu with the first one's modifier, and the way to
// the permission tutorial and guide. Loads its controls from the settings each time it comes on screen and
// stores every change at once. Owned by the settings window's tab view; main thread.
class GeneralViewController : public BaseViewController {
public:
    // The modifier pop-up's titles and the masks they store, in pop-up order.
    static constexpr std::array<std::uint64_t, 4> kModifierMasks { 0x20000, 0x40000, 0x80000, 0x100000 };

    // Loads every control from the settings record; nothing without one.
    void refresh();

    // Actions.
    void statusMenu(const NSObjectRef& sender);
    void languageChanged(const NSObjectRef& sender);
    void diskRangeUsedChanged(const NSObjectRef& sender);
    void iCloudMethod1(const NSObjectRef& sender) { iCloudMethodChanged(sender, 0); }
    void iCloudMethod2(const NSObjectRef& sender) { iCloudMethodChanged(sender, 1); }
    void iCloudMethod3(const NSObjectRef& sender) { iCloudMethodChanged(sender, 2); }

    const std::vector<QZLanguageModel>& languageArr();
    // Made on first use (the one-page external-disk tip) and kept.
    const std::shared_ptr<GuideWindowController>& diskRangeGuideWc();

    const std::shared_ptr<TitleView>& title1View();
    const std::shared_ptr<BaseBox>& box1View();
    const std::shared_ptr<NSButton>& menuItemBtn();
    const std::shared_ptr<NSTextField>& languageTitle();
    const std::shared_ptr<NSPopUpButton>& languageBtn();
    const std::shared_ptr<NSTextField>& diskRangeTitle();
    const std::shared_ptr<NSPopUpButton>& diskRangeBtn();
    const std::shared_ptr<NSButton>& diskRangeHelpBtn();
    const std::shared_ptr<TitleView>& title2View();
    const std::shared_ptr<BaseBox>& box2View();
    const std::shared_ptr<NSButton>& method1Btn();
    const std::shared_ptr<NSPopUpButton>& modiferBtn();
    const std::shared_ptr<NSTextField>& method1RightTitle();
    const std::shared_ptr<NSButton>& method2Btn();
    const std::shared_ptr<NSButton>& method3Btn();
    // The trigger rows' help buttons and text links (index 0 to 2).
    const std::shared_ptr<NSButton>& helpBtn(std::size_t row);
    const std::shared_ptr<NSButton>& lookBtn(std::size_t row);
    const std::shared_ptr<TitleView>& title3View();
    const std::shared_ptr<BaseBox>& box3View();
    const std::shared_ptr<NSTextField>& permissonTips();
    const std::shared_ptr<NSButton>& permissonBtn();
    const std::shared_ptr<NSButton>& guideBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidLayout() override;
    const SelectorTable* selectorTable() const override;

private:
    void iCloudMethodChanged(const NSObjectRef& sender, int index);
    void syncICloudMenuFlag();
    std::weak_ptr<GeneralViewController> weakSelf();

    std::vector<QZLanguageModel> m_languageArr;
    std::shared_ptr<GuideWindowController> m_diskRangeGuideWc;
    std::shared_ptr<TitleView> m_title1View, m_title2View, m_title3View;
    std::shared_ptr<BaseBox> m_box1View, m_box2View, m_box3View;
    std::shared_ptr<NSButton> m_menuItemBtn, m_diskRangeHelpBtn, m_method1Btn, m_method2Btn, m_method3Btn;
    std::shared_ptr<NSTextField> m_languageTitle, m_diskRangeTitle, m_method1RightTitle, m_permissonTips;
    std::shared_ptr<NSPopUpButton> m_languageBtn, m_diskRangeBtn, m_modiferBtn;
    std::array<std::shared_ptr<NSButton>, 3> m_helpBtns, m_lookBtns;
    std::shared_ptr<NSButton> m_permissonBtn, m_guideBtn;
};
