/*
 * Lays out one permission row and ties its controls to the permission manager. create builds the
 * row, setModel gives it a permission, and reloadModel fills in the texts and then probes the
 * state. Clicks on the check box or the button open the matching privacy pane; they grant nothing
 * themselves, so the row changes only when refreshAuthState probes again.
 */
#include "QZPermissionItem.h"

#include "NSButton.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "QZPermissionManager.h"
#include "QZPermissionResources.h"
#include "Selector.h"

// Two steps are needed: install hands the row to its buttons as their target through
// shared_from_this, which does not work until the constructor has finished and a shared pointer
// owns the object. A row made without install has null subviews.
std::shared_ptr<QZPermissionItem> QZPermissionItem::create(const NSRect& frame)
{
    auto item = makeObject<QZPermissionItem>(frame);
    item->install();
    return item;
}

QZPermissionItem::QZPermissionItem(const NSRect& frame)
    : NSView(frame)
{
}

void QZPermissionItem::install()
{
    auto self = std::static_pointer_cast<QZPermissionItem>(shared_from_this());
    m_iconView = makeObject<NSImageView>();
    m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    m_checkBtn = NSButton::checkboxWithTitle("", self, "checkBtnClick");
    m_infoLabel = NSTextField::labelWithString("");
    m_infoLabel->setFont(NSFont::systemFontOfSize(10));
    m_infoLabel->setTextColor(NSColor::lightGrayColor());
    m_authBtn = NSButton::buttonWithTitle(permissionText("Authorize"), self, "authBtnClick");
    m_authBtn->setBezelColor(NSColor::controlAccentColor());
    addSubview(m_iconView);
    addSubview(m_checkBtn);
    addSubview(m_infoLabel);
    addSubview(m_authBtn);
}

const SelectorTable* QZPermissionItem::selectorTable() const
{
    // The names must equal the action strings given to the buttons in install, as the click is
    // matched to its method by name.
    static const SelectorTable table(NSView::selectorTable(),
        {
            SelectorTable::action("checkBtnClick", &QZPermissionItem::checkBtnClick),
            SelectorTable::action("authBtnClick", &QZPermissionItem::authBtnClick),
        });
    return &table;
}

void QZPermissionItem::reloadModel()
{
    // Without a model the row keeps what it shows, and nothing is probed.
    if (!m_model)
        return;
    switch (m_model->authType()) {
    case QZPermissionAuthType::accessibility:
        m_iconView->setImage(permissionImage("Accessbility@2x.png"));
        m_checkBtn->setTitle(permissionText("Accessibility permission authorization"));
        break;
    case QZPermissionAuthType::fullDiskAccess:
        m_iconView->setImage(permissionImage("Folder@2x.png"));
        m_checkBtn->setTitle(permissionText("Full disk access authorization"));
        break;
    case QZPermissionAuthType::screenCapture:
        m_iconView->setImage(permissionImage("ScreenRecording@2x.png"));
        m_checkBtn->setTitle(permissionText("Screen recording permission authorization"));
        break;
    case QZPermissionAuthType::none:
        break;
    }
    if (!m_model->desc().empty())
        m_infoLabel->setStringValue("*" + m_model->desc());
    refreshAuthState();
    // Title and explanation change the measured sizes, and layout places the row differently with
    // and without an explanation.
    setNeedsLayout(true);
}

bool QZPermissionItem::refreshAuthState()
{
    // A row without a model is treated as none, whose probe gives no answer. That counts as not
    // granted here, so the box is off and the button visible, whereas the manager's own checks
    // count it as passed.
    auto type = m_model ? m_model->authType() : QZPermissionAuthType::none;
    bool granted = QZPermissionManager::shared()->probe(type).value_or(false);
    m_checkBtn->setState(granted ? NSControlStateValueOn : NSControlStateValueOff);
    m_authBtn->setHidden(granted);
    return granted;
}

void QZPermissionItem::checkBtnClick()
{
    // The box shows the permission's state, not the click.
    m_checkBtn->setState(m_checkBtn->state() != NSControlStateValueOn ? NSControlStateValueOn : NSControlStateValueOff);
    authBtnClick();
}

void QZPermissionItem::authBtnClick()
{
    if (!m_model)
        return;
    auto manager = QZPermissionManager::shared();
    switch (m_model->authType()) {
    case QZPermissionAuthType::accessibility:
        manager->openPrivacyAccessibilitySetting();
        break;
    case QZPermissionAuthType::fullDiskAccess:
        manager->openFullDiskAccessSetting();
        break;
    case QZPermissionAuthType::screenCapture:
        manager->openScreenCaptureSetting();
        break;
    case QZPermissionAuthType::none:
        break;
    }
}

void QZPermissionItem::layout()
{
    NSView::layout();
    auto height = bounds().size.height;
    auto width = bounds().size.width;
    // The huge limit lets the control report its natural size without being wrapped or cut.
    auto checkSize = m_checkBtn->sizeThatFits({ 1e6, 1e6 });
    // The view is flipped, so y grows downwards. With an explanation and a height of 60, the icon
    // spans 5 to 25, the check box is centred on the same 15, and the explanation starts at 35.
    // Without one, the icon spans 20 to 40, centred in the row.
    if (!m_infoLabel->stringValue().empty()) {
        m_iconView->setFrame({ { 0, height / 2 - 25 }, { 20, 20 } });
        m_checkBtn->setFrame({ { 30, height / 2 - 15 - checkSize.height / 2 }, checkSize });
        m_infoLabel->setFrame({ { 30, height / 2 + 5 }, m_infoLabel->sizeThatFits({ 1e6, 1e6 }) });
    } else {
        m_iconView->setFrame({ { 0, height / 2 - 10 }, { 20, 20 } });
        m_checkBtn->setFrame({ { 30, height / 2 - 10 }, checkSize });
    }
    auto authSize = m_authBtn->sizeThatFits({ 1e6, 1e6 });
    // Right-aligned and vertically centred: a button 80 wide in a row 400 wide starts at 320.
    m_authBtn->setFrame({ { width - authSize.width, (height - authSize.height) / 2 }, authSize });
}
