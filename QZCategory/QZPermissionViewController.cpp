/*
 * Builds the permission window's content, sizes it to the list and reports when everything in it
 * is granted. Views are created by their getters on first use, and loadView puts them in the tree.
 * After setAuthTypes, reloadItems must run: it rebuilds the rows and resizes the window, and the
 * layout pass it requests places them using the same list. refreshPermissionState re-tests the
 * rows, while button clicks lead to Finder, the tutorial link or the stored handlers.
 */
#include "QZPermissionViewController.h"

#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "NSWorkspace.h"
#include "QZPermissionBoxView.h"
#include "QZPermissionItem.h"
#include "QZPermissionManager.h"
#include "QZPermissionResources.h"
#include "QZPermissionView.h"
#include "Selector.h"

namespace {

constexpr NSSize kUnlimited { 1e6, 1e6 };

} // namespace

std::shared_ptr<NSObject> QZPermissionViewController::self() { return shared_from_this(); }

// The names here must equal the action strings given to the buttons below, or a click finds no
// method.
const SelectorTable* QZPermissionViewController::selectorTable() const
{
    static const SelectorTable table(NSViewController::selectorTable(),
        {
            SelectorTable::action("displayInFinder", &QZPermissionViewController::displayInFinder),
            SelectorTable::action("lookTutorialVideo", &QZPermissionViewController::lookTutorialVideo),
            SelectorTable::action("quitApp", &QZPermissionViewController::quitApp),
            SelectorTable::action("skip", &QZPermissionViewController::skip),
        });
    return &table;
}

const std::shared_ptr<NSVisualEffectView>& QZPermissionViewController::effectView()
{
    if (!m_effectView) {
        m_effectView = makeObject<NSVisualEffectView>();
        m_effectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
    }
    return m_effectView;
}

const std::shared_ptr<NSTextField>& QZPermissionViewController::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = NSTextField::wrappingLabelWithString(permissionTextWithAppName("Permission sub Title"));
        m_titleLabel->setFont(NSFont::systemFontOfSize(15));
        m_titleLabel->setAlignment(NSTextAlignment::center);
    }
    return m_titleLabel;
}

// Like the other buttons, made on demand and not in the constructor, because self() needs a shared
// owner, which does not exist until construction ends.
const std::shared_ptr<NSButton>& QZPermissionViewController::openBtn()
{
    if (!m_openBtn) {
        auto image = permissionImage("search_finder@2x.png");
        image->setTemplate(true);
        m_openBtn = NSButton::buttonWithImage(image, self(), "displayInFinder");
        m_openBtn->setBordered(false);
        m_openBtn->setToolTip(permissionText("Display in Finder"));
    }
    return m_openBtn;
}

const std::shared_ptr<QZPermissionBoxView>& QZPermissionViewController::box()
{
    if (!m_box)
        m_box = makeObject<QZPermissionBoxView>();
    return m_box;
}

const std::shared_ptr<NSButton>& QZPermissionViewController::lookBtn()
{
    if (!m_lookBtn) {
        m_lookBtn = NSButton::buttonWithTitle(
            permissionText("View permission setting tutorail"), self(), "lookTutorialVideo");
        m_lookBtn->setBezelColor(NSColor::controlAccentColor());
        auto& link = QZPermissionManager::shared()->tutorialLink();
        // The link is tested once, when the button is made, so a link set on the manager later
        // does not reveal it.
        m_lookBtn->setHidden(!link || link->empty());
    }
    return m_lookBtn;
}

const std::shared_ptr<NSButton>& QZPermissionViewController::quitBtn()
{
    if (!m_quitBtn)
        m_quitBtn = NSButton::buttonWithTitle(permissionText("Quit App"), self(), "quitApp");
    return m_quitBtn;
}

const std::shared_ptr<NSButton>& QZPermissionViewController::skipBtn()
{
    if (!m_skipBtn)
        m_skipBtn = NSButton::buttonWithTitle(permissionText("Skip"), self(), "skip");
    return m_skipBtn;
}

void QZPermissionViewController::loadView()
{
    auto root = makeObject<QZPermissionView>(NSRect { { 0, 0 }, { 600, 300 } });
    root->addSubview(effectView());
    root->addSubview(titleLabel());
    root->addSubview(openBtn());
    root->addSubview(box());
    root->addSubview(lookBtn());
    root->addSubview(quitBtn());
    root->addSubview(skipBtn());
    setView(root);
}

void QZPermissionViewController::reloadItems()
{
    auto content = box()->contentView();
    if (!content)
        return;
    // Removing a row alters the content view's list, so the loop runs over a copy. The cast spares
    // children that are not rows.
    auto subviews = content->subviews();
    for (auto& subview : subviews) {
        if (std::dynamic_pointer_cast<QZPermissionItem>(subview))
            subview->removeFromSuperview();
    }
    for (auto& model : m_authTypes) {
        auto item = QZPermissionItem::create();
        item->setModel(model);
        item->reloadModel();
        content->addSubview(item);
    }
    auto root = view();
    if (auto window = root->window()) {
        auto count = double(m_authTypes.size());
        auto frame = window->frame();
        // The first two terms are the box height that viewDidLayout computes, and 180 is left for
        // everything outside the box. Three rows at the default sizes give 25 * 4 + 50 * 3 + 180 =
        // 430. Change the two formulas together.
        frame.size.height = m_itemSpace * (count + 1) + m_itemHeight * count + 180;
        window->setFrame(frame, true);
    }
    root->setNeedsLayout(true);
}

void QZPermissionViewController::refreshPermissionState()
{
    bool allGranted = true;
    if (auto content = box()->contentView()) {
        auto subviews = content->subviews();
        for (auto& subview : subviews) {
            // The row is asked first and the running result second, so a missing permission does
            // not stop later rows from updating.
            if (auto item = std::dynamic_pointer_cast<QZPermissionItem>(subview))
                allGranted = item->refreshAuthState() && allGranted;
        }
    }
    if (allGranted && m_allAuthPassedHandler) {
        // The handler may close the window and drop this controller.
        auto keep = shared_from_this();
        // A copy is called because the handler may replace the stored one, which would destroy a
        // function still running.
        auto handler = m_allAuthPassedHandler;
        handler();
    }
}

void QZPermissionViewController::viewDidLayout()
{
    NSViewController::viewDidLayout();
    auto root = view();
    auto width = root->bounds().size.width;
    effectView()->setFrame(root->bounds());
    openBtn()->setFrame({ { width - 26, 8 }, { 18, 18 } });

    // The title wraps at the box's width, and its height pushes down everything below. In a
    // 600-point view, a title measuring 300 by 40 sits at x 150 and the box starts at y 120.
    auto titleSize = titleLabel()->sizeThatFits({ width - 80, 1e6 });
    titleLabel()->setFrame({ { width / 2 - titleSize.width / 2, 60 }, titleSize });

    auto count = double(m_authTypes.size());
    NSRect boxFrame { { 40, 60 + titleSize.height + 20 },
        { width - 80, m_itemHeight * count + m_itemSpace * (count + 1) } };
    box()->setFrame(boxFrame);
    if (auto content = box()->contentView()) {
        auto contentWidth = content->bounds().size.width;
        double y = m_itemSpace;
        auto& rows = content->subviews();
        // Goes backwards, so the last row gets the smallest y. With three rows at the default
        // sizes, the third is at 25, the second at 100 and the first at 175.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            (*row)->setFrame({ { 30, y }, { contentWidth - 60, m_itemHeight } });
            y += m_itemHeight + m_itemSpace;
        }
    }

    auto boxBottom = boxFrame.origin.y + boxFrame.size.height;
    auto boxRight = boxFrame.origin.x + boxFrame.size.width;
    auto lookSize = lookBtn()->sizeThatFits(kUnlimited);
    lookBtn()->setFrame({ { boxFrame.origin.x - 5, boxBottom + 10 }, lookSize });
    auto skipSize = skipBtn()->sizeThatFits(kUnlimited);
    // Skip is anchored to the right, reaching 5 past the box, and quit is placed against its left
    // side, so skip must be measured first.
    NSRect skipFrame { { boxRight - skipSize.width + 5, boxBottom + 10 }, skipSize };
    skipBtn()->setFrame(skipFrame);
    auto quitSize = quitBtn()->sizeThatFits(kUnlimited);
    quitBtn()->setFrame({ { skipFrame.origin.x - quitSize.width, boxBottom + 10 }, quitSize });
}

void QZPermissionViewController::displayInFinder()
{
    auto path = NSBundle::mainBundle()->bundlePath();
    NSWorkspace::sharedWorkspace()->activateFileViewerSelectingURLs({ NSURL::fileURLWithPath(path) });
}

void QZPermissionViewController::lookTutorialVideo()
{
    auto& link = QZPermissionManager::shared()->tutorialLink();
    if (!link)
        return;
    if (auto url = NSURL::URLWithString(*link))
        NSWorkspace::sharedWorkspace()->openURL(*url);
}

void QZPermissionViewController::quitApp()
{
    // The handler goes first, because termination may end the process before any later code runs.
    if (m_quitHandler)
        m_quitHandler();
    NSApplication::sharedApplication()->terminate();
}

void QZPermissionViewController::skip()
{
    if (m_skipHandler)
        m_skipHandler();
}
