/*
 * Builds the general settings page, three titled boxes of controls, and keeps it in step with the
 * Config held by AppManager. viewDidLoad() adds the boxes and fills the pop-ups, and their item
 * order is what later code relies on. Each appearance calls refresh(), which copies the settings
 * into the controls; the action methods and click handlers write the user's changes back. Controls
 * are created on first use by their accessors, so loading, refreshing and layout share the same
 * objects. The config may be absent, and the code that reads or writes settings then leaves early.
 * viewDidLayout() computes all frames by hand.
 */
#include "GeneralViewController.h"

#include "AppManager.h"
#include "BaseBox.h"
#include "CheckState.h"
#include "ColorMacro.h"
#include "CommandMacro.h"
#include "Config.h"
#include "GuideViewController.h"
#include "GuideWindowController.h"
#include "NSButton+Extensions.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSObject+Notification.h"
#include "NSPopUpButton.h"
#include "NSProcessInfo.h"
#include "NSTextField.h"
#include "NSView+Frame.h"
#include "NSWindow.h"
#include "NotificationNames.h"
#include "QZFlipView.h"
#include "QZLanguage.h"
#include "QZPermissionManager.h"
#include "QZTool.h"
#include "Selector.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"
#include "TitleView.h"

#include <algorithm>
#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kMargin = 40;
constexpr CGFloat kTitleWidth = 200;
constexpr CGFloat kTitleHeight = 20;
constexpr CGFloat kBoxGap = 10;
constexpr CGFloat kSectionGap = 45;
// The heights of the three boxes from top to bottom. The controls inside sit at fixed offsets, so
// a smaller value can push rows out of their box: the second row of the first box is centred at 70
// of its 100 points.
constexpr CGFloat kBoxHeights[3] = { 100, 180, 120 };
constexpr CGFloat kInset = 20;
constexpr CGFloat kLanguageWidth = 150;
constexpr CGFloat kModifierWidth = 100;
// Passed as the width limit for controls on one line, so that they take their natural width.
constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();

// The position links a title to its mask: item i stands for kModifierMasks[i], both when the user
// picks one and when refresh() selects one. The two lists must keep the same order and length.
const char* const kModifierTitles[] = { "Shift", "Control", "Option", "Command" };

std::shared_ptr<NSButton> helpButton(ControlClickedHandler handler)
{
    auto button = NSButton::buttonWithTitle("", nullptr, std::nullopt);
    button->setBezelStyle(NSBezelStyle::helpButton);
    button->setControlSize(NSControlSize::mini);
    setClickedHandler(*button, std::move(handler));
    return button;
}

std::shared_ptr<NSPopUpButton> popUp(const std::shared_ptr<NSObject>& target, const char* action)
{
    auto button = makeObject<NSPopUpButton>();
    button->setTarget(target);
    button->setAction(action);
    return button;
}

// For these four languages refresh() shows the round help button in place of the text link, which
// would otherwise share the row with longer labels.
bool usesLongTexts(LanguageType type)
{
    return type == LanguageType::fr || type == LanguageType::es || type == LanguageType::ptPT
        || type == LanguageType::de;
}

// Before macOS 26 a pop-up sits 2 points lower to line up with its label.
CGFloat popUpOffset() { return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 }) ? 0 : 2; }

} // namespace

const SelectorTable* GeneralViewController::selectorTable() const
{
    // Built once, on the first call, and based on the table of the base class so that inherited
    // actions stay reachable. The names must match the strings given to the controls letter for
    // letter, colon included.
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("statusMenu:", &GeneralViewController::statusMenu),
            SelectorTable::action("languageChanged:", &GeneralViewController::languageChanged),
            SelectorTable::action("diskRangeUsedChanged:", &GeneralViewController::diskRangeUsedChanged),
            SelectorTable::action("iCloudMethod1:", &GeneralViewController::iCloudMethod1),
            SelectorTable::action("iCloudMethod2:", &GeneralViewController::iCloudMethod2),
            SelectorTable::action("iCloudMethod3:", &GeneralViewController::iCloudMethod3) });
    return &table;
}

std::weak_ptr<GeneralViewController> GeneralViewController::weakSelf()
{
    // Needs a shared_ptr that already owns the controller, so it cannot be used from the
    // constructor.
    return std::static_pointer_cast<GeneralViewController>(shared_from_this());
}

void GeneralViewController::loadView() { setView(makeObject<QZFlipView>()); }

void GeneralViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(title1View());
    root->addSubview(box1View());
    root->addSubview(title2View());
    root->addSubview(box2View());
    root->addSubview(title3View());
    root->addSubview(box3View());
    // The items are added here, once, and not in the accessors. refresh() selects by index and so
    // must run after this. Language item i is languageArr()[i]; for the disk range, 0 is the
    // system disk alone and 1 includes external disks.
    std::vector<std::string> titles;
    for (auto& language : languageArr())
        titles.push_back(language.title());
    languageBtn()->addItemsWithTitles(titles);
    diskRangeBtn()->addItemsWithTitles({ String::local("System disk"), String::local("System disk + External disk") });
}

void GeneralViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    // Reading the settings at each appearance, not just after loading, picks up changes made
    // elsewhere while the page was hidden.
    refresh();
}

const std::vector<QZLanguageModel>& GeneralViewController::languageArr()
{
    // The list is kept after the first call, so the indexes of the pop-up and of this array go on
    // meaning the same languages.
    if (m_languageArr.empty())
        m_languageArr = QZLanguage::allLanguages();
    return m_languageArr;
}

const std::shared_ptr<GuideWindowController>& GeneralViewController::diskRangeGuideWc()
{
    if (!m_diskRangeGuideWc) {
        m_diskRangeGuideWc = makeObject<GuideWindowController>();
        m_diskRangeGuideWc->vc()->setIsExternalDiskUse(true);
        // The handler is stored inside the window controller's own view controller, so a strong
        // capture could keep the window controller alive through itself. The one instance serves
        // both the help button and the first switch to external disks.
        std::weak_ptr<GuideWindowController> weakGuide = m_diskRangeGuideWc;
        m_diskRangeGuideWc->vc()->setCompletionHandler([weakGuide] {
            if (auto guide = weakGuide.lock())
                guide->close();
        });
    }
    return m_diskRangeGuideWc;
}

// MARK: Controls

const std::shared_ptr<TitleView>& GeneralViewController::title1View()
{
    if (!m_title1View)
        m_title1View = TitleView::make("start_display", String::local("Login & Display"));
    return m_title1View;
}

const std::shared_ptr<BaseBox>& GeneralViewController::box1View()
{
    if (!m_box1View) {
        // Asking for the box also creates the controls in it. Their frames are set later by
        // viewDidLayout(), in the coordinates of this box and not of the page.
        m_box1View = BaseBox::withFrame();
        auto& content = *m_box1View->contentView();
        content.addSubview(menuItemBtn());
        content.addSubview(languageTitle());
        content.addSubview(languageBtn());
        content.addSubview(diskRangeTitle());
        content.addSubview(diskRangeBtn());
        content.addSubview(diskRangeHelpBtn());
    }
    return m_box1View;
}

const std::shared_ptr<NSButton>& GeneralViewController::menuItemBtn()
{
    if (!m_menuItemBtn)
        m_menuItemBtn
            = NSButton::checkboxWithTitle(String::local("Show menu bar icon"), shared_from_this(), "statusMenu:");
    return m_menuItemBtn;
}

const std::shared_ptr<NSTextField>& GeneralViewController::languageTitle()
{
    if (!m_languageTitle)
        m_languageTitle = NSTextField::labelWithString(String::local("Language："));
    return m_languageTitle;
}

const std::shared_ptr<NSPopUpButton>& GeneralViewController::languageBtn()
{
    if (!m_languageBtn)
        m_languageBtn = popUp(shared_from_this(), "languageChanged:");
    return m_languageBtn;
}

const std::shared_ptr<NSTextField>& GeneralViewController::diskRangeTitle()
{
    if (!m_diskRangeTitle) {
        m_diskRangeTitle = NSTextField::labelWithString(String::local("Usage scope:"));
        m_diskRangeTitle->setTextColor(YellowColor());
    }
    return m_diskRangeTitle;
}

const std::shared_ptr<NSPopUpButton>& GeneralViewController::diskRangeBtn()
{
    if (!m_diskRangeBtn)
        m_diskRangeBtn = popUp(shared_from_this(), "diskRangeUsedChanged:");
    return m_diskRangeBtn;
}

const std::shared_ptr<NSButton>& GeneralViewController::diskRangeHelpBtn()
{
    if (!m_diskRangeHelpBtn) {
        // The button belongs to the controller and keeps the handler, so the capture is weak to
        // avoid a cycle.
        auto weak = weakSelf();
        m_diskRangeHelpBtn = helpButton([weak](NSControl&) {
            if (auto self = weak.lock())
                self->diskRangeGuideWc()->window()->makeKeyAndOrderFront(nullptr);
        });
    }
    return m_diskRangeHelpBtn;
}

const std::shared_ptr<TitleView>& GeneralViewController::title2View()
{
    if (!m_title2View)
        m_title2View = TitleView::make("icloud_menu_icon", String::local("Show menu in iCloud and One Drives"));
    return m_title2View;
}

const std::shared_ptr<BaseBox>& GeneralViewController::box2View()
{
    if (!m_box2View) {
        m_box2View = BaseBox::withFrame();
        // The controls are added row by row. Each row gets both a help button and a text link, and
        // refresh() hides one of the two.
        auto& content = *m_box2View->contentView();
        content.addSubview(method1Btn());
        content.addSubview(modiferBtn());
        content.addSubview(method1RightTitle());
        content.addSubview(helpBtn(0));
        content.addSubview(lookBtn(0));
        content.addSubview(method2Btn());
        content.addSubview(helpBtn(1));
        content.addSubview(lookBtn(1));
        content.addSubview(method3Btn());
        content.addSubview(helpBtn(2));
        content.addSubview(lookBtn(2));
    }
    return m_box2View;
}

const std::shared_ptr<NSButton>& GeneralViewController::method1Btn()
{
    if (!m_method1Btn)
        m_method1Btn
            = NSButton::checkboxWithTitle(String::local("Hold modifier key"), shared_from_this(), "iCloudMethod1:");
    return m_method1Btn;
}

const std::shared_ptr<NSPopUpButton>& GeneralViewController::modiferBtn()
{
    if (!m_modiferBtn) {
        m_modiferBtn = makeObject<NSPopUpButton>();
        m_modiferBtn->addItemsWithTitles({ std::begin(kModifierTitles), std::end(kModifierTitles) });
        // The handler works from the control passed in and looks up the config at the time of the
        // click, so it captures nothing and follows a config that was replaced meanwhile.
        setClickedHandler(*m_modiferBtn, [](NSControl& control) {
            auto* popUp = dynamic_cast<NSPopUpButton*>(&control);
            auto config = AppManager::shared()->config();
            if (!popUp || !config)
                return;
            long index = popUp->indexOfSelectedItem();
            // The index is -1 when no item is selected, so both ends are checked before it is used
            // on the masks.
            if (index >= 0 && index < long(kModifierMasks.size()))
                config->setICloudMenuModifer(kModifierMasks[std::size_t(index)]);
        });
    }
    return m_modiferBtn;
}

const std::shared_ptr<NSTextField>& GeneralViewController::method1RightTitle()
{
    if (!m_method1RightTitle)
        m_method1RightTitle = NSTextField::labelWithString(String::local("Right-click with mouse"));
    return m_method1RightTitle;
}

const std::shared_ptr<NSButton>& GeneralViewController::method2Btn()
{
    if (!m_method2Btn)
        m_method2Btn = NSButton::checkboxWithTitle(
            String::local("Click middle mouse button"), shared_from_this(), "iCloudMethod2:");
    return m_method2Btn;
}

const std::shared_ptr<NSButton>& GeneralViewController::method3Btn()
{
    if (!m_method3Btn)
        m_method3Btn = NSButton::checkboxWithTitle(
            String::local("Tap with three fingers on trackpad"), shared_from_this(), "iCloudMethod3:");
    return m_method3Btn;
}

const std::shared_ptr<NSButton>& GeneralViewController::helpBtn(std::size_t row)
{
    // Rows run from 0 to 2, and at() throws for a row beyond the end instead of touching other
    // memory. The reference lets the new button be stored straight into its slot.
    auto& button = m_helpBtns.at(row);
    if (!button)
        button = helpButton([row](NSControl&) { OpenUrl(kICloudTriggerHelpURLs[row]); });
    return button;
}

const std::shared_ptr<NSButton>& GeneralViewController::lookBtn(std::size_t row)
{
    // Opens the same page as helpBtn() for this row, so it makes no difference to the user which
    // of the two is visible.
    auto& button = m_lookBtns.at(row);
    if (!button) {
        button = NSButtonWithTitle(
            String::local("View usage guide >>"), [row](NSControl&) { OpenUrl(kICloudTriggerHelpURLs[row]); });
        button->setContentTintColor(ControlAccentColor());
    }
    return button;
}

const std::shared_ptr<TitleView>& GeneralViewController::title3View()
{
    if (!m_title3View)
        m_title3View = TitleView::make("Authority", String::local("Permissions"));
    return m_title3View;
}

const std::shared_ptr<BaseBox>& GeneralViewController::box3View()
{
    if (!m_box3View) {
        m_box3View = BaseBox::withFrame();
        auto& content = *m_box3View->contentView();
        content.addSubview(permissonTips());
        content.addSubview(permissonBtn());
        content.addSubview(guideBtn());
    }
    return m_box3View;
}

const std::shared_ptr<NSTextField>& GeneralViewController::permissonTips()
{
    // The text wraps, so its height is known only once viewDidLayout() has given it a width; the
    // buttons below are placed from the result.
    if (!m_permissonTips)
        m_permissonTips = NSTextField::wrappingLabelWithString(String::local("Need permissions tips"));
    return m_permissonTips;
}

const std::shared_ptr<NSButton>& GeneralViewController::permissonBtn()
{
    if (!m_permissonBtn) {
        m_permissonBtn = NSButtonWithTitle(
            String::local("View permission setting tutorial >>"), [](NSControl&) { openUrl(kPermissionTutorialURL); });
        m_permissonBtn->setContentTintColor(ControlAccentColor());
    }
    return m_permissonBtn;
}

const std::shared_ptr<NSButton>& GeneralViewController::guideBtn()
{
    if (!m_guideBtn) {
        // The arrow is added outside the translated text, whereas the tutorial link above has it
        // inside its key.
        m_guideBtn = NSButtonWithTitle(
            String::local("Permission Setup Guide") + " >>", [](NSControl&) { AppManager::shared()->showGuide(); });
        m_guideBtn->setContentTintColor(ControlAccentColor());
    }
    return m_guideBtn;
}

// MARK: Loading and actions

void GeneralViewController::refresh()
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    menuItemBtn()->setState(checkState(config->shouldShowStatusBarIcon()));
    auto& languages = languageArr();
    // Turns the stored language type into a pop-up index. A type that is not in the list selects
    // item 0, which changes only what is shown and not the config.
    auto found = std::find_if(languages.begin(), languages.end(),
        [&](const QZLanguageModel& language) { return language.languageType() == config->languageType(); });
    languageBtn()->selectItemAtIndex(found == languages.end() ? 0 : long(found - languages.begin()));
    diskRangeBtn()->selectItemAtIndex(config->shouldShowMenuOnExternalDisk() ? 1 : 0);
    method1Btn()->setState(checkState(config->shouldEnableiCloudMenuMethodFirst()));
    method2Btn()->setState(checkState(config->shouldEnableiCloudMenuMethodSecond()));
    method3Btn()->setState(checkState(config->shouldEnableiCloudMenuMethodThird()));

    // Exactly one of the two help controls is visible in each row: in French the round button, in
    // English the text link. The choice follows the language in use, not the one stored in the
    // config.
    bool circularHelp = usesLongTexts(QZLanguage::currentType());
    for (std::size_t row = 0; row < 3; ++row) {
        helpBtn(row)->setHidden(!circularHelp);
        lookBtn(row)->setHidden(circularHelp);
    }
    // The reverse of the pop-up's click handler. A stored mask that matches no single entry leaves
    // the selection as it was.
    auto mask = std::find(kModifierMasks.begin(), kModifierMasks.end(), config->iCloudMenuModifer());
    if (mask != kModifierMasks.end())
        modiferBtn()->selectItemAtIndex(long(mask - kModifierMasks.begin()));
    view()->setNeedsLayout(true);
}

void GeneralViewController::statusMenu(const NSObjectRef& sender)
{
    // The cast gives null for a sender that is not a button, and then nothing is written.
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (auto config = AppManager::shared()->config(); config && button)
        config->setShouldShowStatusBarIcon(button->state() == NSControlStateValueOn);
}

void GeneralViewController::languageChanged(const NSObjectRef&)
{
    auto config = AppManager::shared()->config();
    long index = languageBtn()->indexOfSelectedItem();
    auto& languages = languageArr();
    // Guards the array access below: -1 means that nothing is selected.
    if (!config || index < 0 || index >= long(languages.size()))
        return;
    auto chosen = languages[std::size_t(index)];
    std::weak_ptr<Config> weakConfig = config;
    // The config keeps the old language until QZLanguage::set() calls back. The chosen language is
    // copied into the callback, and the config is held weakly, so a late callback neither depends
    // on this page nor prolongs the life of the config.
    QZLanguage::set(chosen, config->languageType(), [weakConfig, chosen](bool) {
        if (auto config = weakConfig.lock())
            config->setLanguageType(chosen.languageType());
    });
}

void GeneralViewController::diskRangeUsedChanged(const NSObjectRef&)
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    if (diskRangeBtn()->indexOfSelectedItem() == 1) {
        // The guide opens only on the change from off to on. Picking the external-disk item again
        // while it is already active does not bring the window up a second time.
        if (!config->shouldShowMenuOnExternalDisk()) {
            config->setShouldShowMenuOnExternalDisk(true);
            diskRangeGuideWc()->window()->makeKeyAndOrderFront(nullptr);
        }
    } else {
        config->setShouldShowMenuOnExternalDisk(false);
    }
    // Posted after the setting has been written, in both branches, and also when the same item was
    // chosen again.
    postDistributedNotification(nullptr, NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora);
}

void GeneralViewController::iCloudMethodChanged(const NSObjectRef& sender, int index)
{
    // Shared by the three trigger boxes: index 0 and 1 pick the first and second method, other
    // values the third. The index also selects the help page, so it has to stay between 0 and 2.
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    auto config = AppManager::shared()->config();
    if (!button || !config)
        return;
    bool on = button->state() == NSControlStateValueOn;
    // The box has already switched itself on by the time its action runs, so a missing
    // accessibility permission must switch it back, or it would show a method that was never
    // stored. Switching a method off needs no permission.
    if (on && !QZPermissionManager::shared()->checkPermission(QZPermissionAuthType::accessibility)) {
        button->setState(NSControlStateValueOff);
        return;
    }
    switch (index) {
    case 0:
        config->setShouldEnableiCloudMenuMethodFirst(on);
        break;
    case 1:
        config->setShouldEnableiCloudMenuMethodSecond(on);
        break;
    default:
        config->setShouldEnableiCloudMenuMethodThird(on);
        break;
    }
    // The usage page opens when a method is switched on, not when it is switched off.
    if (on)
        OpenUrl(kICloudTriggerHelpURLs[index]);
    // Comes after the switch above because it reads the three method settings again, including the
    // one just changed.
    syncICloudMenuFlag();
}

void GeneralViewController::syncICloudMenuFlag()
{
    // Expects a config to exist, as its caller has checked. Afterwards the overall flag is on
    // exactly when at least one method is on: with only the second method on it becomes true, and
    // switching that off makes it false.
    auto config = AppManager::shared()->config();
    bool anyTrigger = config->shouldEnableiCloudMenuMethodFirst() || config->shouldEnableiCloudMenuMethodSecond()
        || config->shouldEnableiCloudMenuMethodThird();
    // A flag that is already on is written only when the last method has gone, so adding a second
    // method does not set it again.
    if (!config->shouldEnableiCloudMenu())
        config->setShouldEnableiCloudMenu(anyTrigger);
    else if (!anyTrigger)
        config->setShouldEnableiCloudMenu(false);
}

// MARK: Layout

void GeneralViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    // The width is held at zero or more, so a page narrower than both margins gives no negative
    // box. At a page width of 700 the boxes are 620 wide.
    CGFloat boxWidth = std::max<CGFloat>(0, bounds.size.width - 2 * kMargin);
    // Total height of the three sections: titles and gaps 3 * (20 + 10) = 90, boxes 100 + 180 +
    // 120 = 400, and two gaps of 45 between sections, together 580.
    CGFloat block = 0;
    for (auto height : kBoxHeights)
        block += kTitleHeight + kBoxGap + height;
    block += 2 * kSectionGap;
    // Centres the block and pins it to 0 when the page is too short. At a height of 700 the first
    // title is at 60 and the first box at 90; the next title follows at 90 + 100 + 45 = 235.
    CGFloat top = std::max<CGFloat>(0, (bounds.size.height - block) / 2);
    TitleView* titles[] = { title1View().get(), title2View().get(), title3View().get() };
    BaseBox* boxes[] = { box1View().get(), box2View().get(), box3View().get() };
    // top runs through the sections: past a title and its gap to reach the box, then past the box
    // to the next title. The gap added after the last box is not used.
    for (int section = 0; section < 3; ++section) {
        titles[section]->setFrame({ { kMargin, top }, { kTitleWidth, kTitleHeight } });
        top += kTitleHeight + kBoxGap;
        boxes[section]->setFrame({ { kMargin, top }, { boxWidth, kBoxHeights[section] } });
        top += kBoxHeights[section] + kSectionGap;
    }
    CGFloat offset = popUpOffset();

    // Box 1: the status icon and language on the first row, the usage scope on the second.
    fitSize(*menuItemBtn(), kUnlimited);
    // The first row is centred at 30 and the second at 70. A control 18 points high therefore
    // starts at 21.
    setOrigin(*menuItemBtn(), { kInset, 30 - height(*menuItemBtn()) / 2 });
    fitSize(*languageBtn(), kUnlimited);
    setWidth(*languageBtn(), kLanguageWidth);
    // The width is set first because the right edge is reached by moving the control. The extra 30
    // points leave room for the help button beside the pop-up below: in a box 620 wide the pop-up
    // ends at 570 and that button starts at 575.
    setMaxX(*languageBtn(), boxWidth - kInset - 30);
    setCenterY(*languageBtn(), 30 + offset);
    fitSize(*languageTitle(), kUnlimited);
    // The labels are placed leftwards from their pop-ups, so the pop-ups must have their final x
    // before this point. Only the pop-ups get the offset; the labels stay on the row's centre.
    setMaxX(*languageTitle(), x(*languageBtn()) - 5);
    setCenterY(*languageTitle(), 30);
    fitSize(*diskRangeBtn(), kUnlimited);
    setWidth(*diskRangeBtn(), kLanguageWidth);
    // Takes the x of the language pop-up, and with the same width both edges line up.
    setX(*diskRangeBtn(), x(*languageBtn()));
    setCenterY(*diskRangeBtn(), 70 + offset);
    fitSize(*diskRangeTitle(), kUnlimited);
    setMaxX(*diskRangeTitle(), x(*diskRangeBtn()) - 5);
    setCenterY(*diskRangeTitle(), 70);
    fitSize(*diskRangeHelpBtn(), kUnlimited);
    setX(*diskRangeHelpBtn(), maxX(*diskRangeBtn()) + 5);
    setCenterY(*diskRangeHelpBtn(), 70);

    // Box 2: three trigger rows, the second centred.
    CGFloat rows[] = { kBoxHeights[1] / 2 - 50, kBoxHeights[1] / 2, kBoxHeights[1] / 2 + 50 };
    // Remembers the last text of each row, after which the round help button is placed. In the
    // first row that is the text behind the modifier pop-up, in the others the check box itself.
    NSView* lastTexts[3] = {};
    fitSize(*method1Btn(), kUnlimited);
    setOrigin(*method1Btn(), { kInset, rows[0] - height(*method1Btn()) / 2 });
    fitSize(*modiferBtn(), kUnlimited);
    setWidth(*modiferBtn(), kModifierWidth);
    // The first row is chained from left to right, so each control needs the final size and
    // position of the one before it.
    setX(*modiferBtn(), maxX(*method1Btn()) + 5);
    setCenterY(*modiferBtn(), rows[0] + offset);
    fitSize(*method1RightTitle(), kUnlimited);
    setX(*method1RightTitle(), maxX(*modiferBtn()) + 5);
    setCenterY(*method1RightTitle(), rows[0]);
    lastTexts[0] = method1RightTitle().get();
    // The first slot is empty because that row was laid out above, and the loop starts at 1. With
    // a box height of 180 the three rows are centred at 40, 90 and 140.
    NSButton* triggers[] = { nullptr, method2Btn().get(), method3Btn().get() };
    for (int row = 1; row < 3; ++row) {
        fitSize(*triggers[row], kUnlimited);
        setOrigin(*triggers[row], { kInset, rows[row] - height(*triggers[row]) / 2 });
        lastTexts[row] = triggers[row];
    }
    for (std::size_t row = 0; row < 3; ++row) {
        // Both help controls are placed although one is hidden, so either can be shown without
        // another rule: the round one 10 points after the text, the link against the right inset.
        fitSize(*helpBtn(row), kUnlimited);
        setX(*helpBtn(row), maxX(*lastTexts[row]) + 10);
        setCenterY(*helpBtn(row), rows[row]);
        fitSize(*lookBtn(row), kUnlimited);
        setMaxX(*lookBtn(row), boxWidth - kInset);
        setCenterY(*lookBtn(row), rows[row]);
    }

    // Box 3: the wrapping tip, then the tutorial link and the guide button.
    permissonTips()->setPreferredMaxLayoutWidth(boxWidth - 2 * kInset);
    // Fitting uses the same width as the wrapping limit, 580 in a box 620 wide, so the height
    // covers all the wrapped lines.
    fitSize(*permissonTips(), boxWidth - 2 * kInset);
    setOrigin(*permissonTips(), { kInset, kInset });
    fitSize(*permissonBtn(), kUnlimited);
    // Starts from the lower edge of the tip, so a translation that needs more lines moves both
    // buttons down.
    setOrigin(*permissonBtn(), { kInset, maxY(*permissonTips()) + 12 });
    fitSize(*guideBtn(), kUnlimited);
    setMaxX(*guideBtn(), boxWidth - kInset);
    // Follows the tutorial link's centre, which must therefore be placed first; the two then share
    // a row even if their heights differ.
    setCenterY(*guideBtn(), centerY(*permissonBtn()));
}
