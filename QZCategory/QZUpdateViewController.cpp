/*
 * Shows the release notes of an offered version and carries out the user's choice to skip,
 * postpone or update. The views are created lazily by their accessors, so the notes can be set
 * before or after the view loads. setInfo sizes the window from the measured text, and
 * viewDidLayout then places the buttons and gives the notes the remaining space. The three button
 * actions arrive by name through the selector table and each closes the window; skip also stores
 * the version that later background checks compare against.
 */
#include "QZUpdateViewController.h"

#include "NSButton.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSProcessInfo.h"
#include "NSScrollView.h"
#include "NSStringDrawing.h"
#include "NSTextView.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "NSVisualEffectView.h"
#include "NSWindow.h"
#include "NSWorkspace.h"
#include "QZUpdateManager.h"
#include "Selector.h"

#include <algorithm>

namespace {

// Must stay equal to the key QZUpdateManager reads, or skipped versions would be offered again.
constexpr const char* kSkipVersionKey = "QZUpdateSkipVersion";
constexpr double kWindowWidth = 500;
// The window width less a 20-point margin on each side, 500 - 40, which matches the width
// viewDidLayout gives the text.
constexpr double kTextWidth = 460;
constexpr double kMaximumHeight = 600;

} // namespace

const SelectorTable* QZUpdateViewController::selectorTable() const
{
    // Chained to the base controller's table, so selectors not listed here are still looked up
    // there.
    static const SelectorTable table(NSViewController::selectorTable(),
        {
            SelectorTable::action("skip", &QZUpdateViewController::skip),
            SelectorTable::action("cancel", &QZUpdateViewController::cancel),
            SelectorTable::action("update", &QZUpdateViewController::update),
        });
    return &table;
}

void QZUpdateViewController::setInfo(std::optional<std::string> info)
{
    m_info = std::move(info);
    auto text = infoView();
    text->setString(m_info.value_or(""));
    // The height of 1e7 is in effect unlimited, so only the width makes lines wrap. The
    // line-fragment option is what makes the measurement cover several lines instead of one.
    auto bounds = NSStringBoundingRectWithSize(
        text->string(), { kTextWidth, 1e7 }, NSStringDrawingUsesLineFragmentOrigin, { .font = text->font() });
    // The text is already stored at this point; only the resizing needs a window.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window)
        return;
    // Asked at the moment of use, as every system-version decision is.
    double chrome = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 }) ? 85 : 100;
    // Notes 200 points high with 100 for the surroundings give a window of 300; notes of 550 would
    // give 650 and are capped at 600. The origin of zero is temporary, as centring follows.
    window->setFrame({ { 0, 0 }, { kWindowWidth, std::min(bounds.size.height + chrome, kMaximumHeight) } }, true);
    window->center();
}

void QZUpdateViewController::skip()
{
    closeWindow();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Without an offered version the stored choice is removed, so no older skip remains in force.
    if (m_newVersion)
        defaults->setObject(Value(*m_newVersion), kSkipVersionKey);
    else
        defaults->removeObjectForKey(kSkipVersionKey);
    defaults->synchronize();
}

void QZUpdateViewController::cancel() { closeWindow(); }

void QZUpdateViewController::update()
{
    // The address belongs to the shared manager and may be unset; then nothing is opened and the
    // window just closes.
    auto& address = QZUpdateManager::shared()->appStoreUrl();
    if (address) {
        if (auto url = NSURL::URLWithString(*address))
            NSWorkspace::sharedWorkspace()->openURL(*url);
    }
    closeWindow();
}

void QZUpdateViewController::closeWindow()
{
    // The loaded check comes first because asking for the view would otherwise load it merely to
    // close a window.
    if (auto window = isViewLoaded() ? view()->window() : nullptr)
        window->close();
}

const std::shared_ptr<NSVisualEffectView>& QZUpdateViewController::effectView()
{
    if (!m_effectView) {
        m_effectView = makeObject<NSVisualEffectView>();
        m_effectView->setBlendingMode(NSVisualEffectBlendingMode::behindWindow);
    }
    return m_effectView;
}

const std::shared_ptr<NSScrollView>& QZUpdateViewController::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = makeObject<NSScrollView>();
        m_scrollView->setHasHorizontalScroller(false);
        m_scrollView->setHasVerticalScroller(false);
        m_scrollView->setDrawsBackground(false);
        m_scrollView->setContentInsets({ 0, 0, 0, 0 });
        // Going through the accessor creates the text view if needed, so it does not matter which
        // of the two is asked for first.
        m_scrollView->setDocumentView(infoView());
    }
    return m_scrollView;
}

const std::shared_ptr<NSTextView>& QZUpdateViewController::infoView()
{
    if (!m_infoView) {
        m_infoView = makeObject<NSTextView>();
        m_infoView->setFont(NSFont::systemFontOfSize(13));
        m_infoView->setEditable(false);
        m_infoView->setDrawsBackground(false);
    }
    return m_infoView;
}

const std::shared_ptr<NSButton>& QZUpdateViewController::skipBtn()
{
    // The button targets this controller, so a shared pointer must already own it. The action text
    // has to match an entry in selectorTable; the same holds for the other two buttons.
    if (!m_skipBtn)
        m_skipBtn = NSButton::buttonWithTitle(localizedUpdateText("Skip This Version"), shared_from_this(), "skip");
    return m_skipBtn;
}

const std::shared_ptr<NSButton>& QZUpdateViewController::cancelBtn()
{
    if (!m_cancelBtn)
        m_cancelBtn = NSButton::buttonWithTitle(localizedUpdateText("Cancel"), shared_from_this(), "cancel");
    return m_cancelBtn;
}

const std::shared_ptr<NSButton>& QZUpdateViewController::updateBtn()
{
    if (!m_updateBtn) {
        m_updateBtn = NSButton::buttonWithTitle(localizedUpdateText("Update"), shared_from_this(), "update");
        m_updateBtn->setBezelColor(NSColor::controlAccentColor());
    }
    return m_updateBtn;
}

void QZUpdateViewController::loadView() { setView(makeObject<NSView>(NSRect { { 0, 0 }, { kWindowWidth, 300 } })); }

void QZUpdateViewController::viewDidLoad()
{
    NSViewController::viewDidLoad();
    auto root = view();
    // Later subviews lie above earlier ones, so the effect view has to be added first to stay
    // behind the rest.
    root->addSubview(effectView());
    root->addSubview(scrollView());
    root->addSubview(skipBtn());
    root->addSubview(cancelBtn());
    root->addSubview(updateBtn());
}

void QZUpdateViewController::viewDidLayout()
{
    NSViewController::viewDidLayout();
    auto bounds = view()->bounds();
    auto width = bounds.size.width;
    effectView()->setFrame(bounds);
    // The buttons take their natural size first, since translated titles differ in width and the
    // positions below depend on it.
    updateBtn()->sizeToFit();
    cancelBtn()->sizeToFit();
    skipBtn()->sizeToFit();

    auto updateFrame = updateBtn()->frame();
    // Laid out from the right edge: at width 500, an update button 80 wide starts at 400, and a
    // cancel button 70 wide then starts at 325, leaving a gap of 5.
    updateFrame.origin = { width - 20 - updateFrame.size.width, 10 };
    updateBtn()->setFrame(updateFrame);
    auto cancelFrame = cancelBtn()->frame();
    cancelFrame.origin = { updateFrame.origin.x - cancelFrame.size.width - 5, 10 };
    cancelBtn()->setFrame(cancelFrame);
    auto skipFrame = skipBtn()->frame();
    skipFrame.origin = { 20, 10 };
    skipBtn()->setFrame(skipFrame);

    // With buttons 30 high the notes start at 50, and in a window 300 high they get 300 - 50 - 40
    // = 210 points. The 40 stays free at the top, and the lower bound of zero prevents a negative
    // height in a very small window.
    auto scrollBottom = updateFrame.origin.y + updateFrame.size.height + 10;
    scrollView()->setFrame(
        { { 20, scrollBottom }, { width - 40, std::max(bounds.size.height - scrollBottom - 40, 0.0) } });
    // The notes wrap at the scroll view's width, as the window's height was measured.
    auto text = infoView();
    auto textHeight = NSStringBoundingRectWithSize(
        text->string(), { width - 40, 1e7 }, NSStringDrawingUsesLineFragmentOrigin, { .font = text->font() })
                          .size.height;
    // Short notes are stretched to the visible height; longer ones keep their full height and
    // scroll.
    text->setFrame({ { 0, 0 }, { width - 40, std::max(textHeight, scrollView()->frame().size.height) } });
}
