/*
 * Builds, lays out and hides the message panels. The type-level show functions pick an icon,
 * spinner, pie or caller's view and pass it to presentHUD, which puts a blocker window on the
 * target and the panel on the blocker, then fills, lays out and schedules the panel. The instance
 * forms change an existing panel through the same helpers. Hiding ends in hideHUD, which takes the
 * window chain apart and runs the completion handler last. The links from target to blocker to
 * panel exist both as child windows and as associated values, so the two have to be set and
 * cleared together.
 */
#include "QZHud.h"

#include "CIFilter.h"
#include "DispatchQueue.h"
#include "DispatchTime.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSProgressIndicator.h"
#include "NSTextField.h"
#include "NSTitlebarButton.h"
#include "NSVisualEffectView.h"
#include "QZHudContentView.h"
#include "QZHudProgressView.h"
#include "QZLog.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Associated values: the blockers a target window keeps, the panel a blocker keeps.
const char kBlockersKey = 0;
// Only the addresses of the two keys matter, so they must stay separate objects; their equal
// values play no part.
const char kPanelKey = 0;

constexpr NSWindowLevel kHudWindowLevel = 101;
constexpr NSWindowStyleMask kHudStyleMask = NSWindowStyleMaskTitled | NSWindowStyleMaskFullSizeContentView;
constexpr CGFloat kMaxTextWidth = 260;
constexpr CGFloat kMargin = 20;
constexpr NSSize kAccessorySize { 40, 40 };

QZHudConfig& sharedConfig()
{
    // Made on first use and shared by all panels; the defaults hold until setConfig replaces the
    // whole value.
    static QZHudConfig config;
    return config;
}

using Blockers = std::vector<std::shared_ptr<NSWindow>>;

} // namespace

const QZHudConfig& QZHud::config() { return sharedConfig(); }

void QZHud::setConfig(QZHudConfig config) { sharedConfig() = std::move(config); }

QZHud::QZHud(Passkey)
    : QZHudWindow(NSRect {}, kHudStyleMask, NSBackingStoreType::buffered, true)
    , m_hudView(QZHudContentView::withFrame({}))
    , m_textLabel(NSTextField::wrappingLabelWithString(""))
{
    // The font is read here once, so a later setConfig does not reach this panel's label. The
    // white text colour is a starting value that setStyle replaces.
    m_textLabel->setFont(config().textFont ? config().textFont : NSFont::systemFontOfSize(16));
    m_textLabel->setPreferredMaxLayoutWidth(kMaxTextWidth);
    m_textLabel->setMaximumNumberOfLines(100);
    m_textLabel->setTextColor(NSColor::whiteColor());
    m_textLabel->setAlignment(NSTextAlignment::center);
}

std::shared_ptr<QZHud> QZHud::create()
{
    // Steps that need an owning pointer are done here and not in the constructor:
    // installDragMonitor calls shared_from_this, which works only once make_shared has returned.
    auto hud = std::make_shared<QZHud>(Passkey {});
    hud->setBackgroundColor(NSColor::clearColor());
    hud->setLevel(kHudWindowLevel);
    // Shared pointers own the panel, so closing it must not release it as well.
    hud->setReleasedWhenClosed(false);
    hud->setTitlebarAppearsTransparent(true);
    // A message has no window controls: the titled style is only for the rounded, shadowed frame.
    for (auto kind : { NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton }) {
        if (auto button = hud->standardWindowButton(kind))
            button->setHidden(true);
    }
    hud->contentView()->addSubview(hud->m_hudView);
    hud->m_hudView->addSubview(hud->m_textLabel);
    if (config().movable)
        hud->installDragMonitor();
    return hud;
}

QZHud::~QZHud()
{
    // The monitor's block holds the panel weakly; a strong capture would keep the panel alive and
    // this removal would not be reached.
    if (m_monitor)
        NSEvent::removeMonitor(m_monitor);
}

void QZHud::installDragMonitor()
{
    std::weak_ptr<QZHud> weakHud = std::static_pointer_cast<QZHud>(shared_from_this());
    m_monitor = NSEvent::addLocalMonitorForEventsMatchingMask(
        NSEventMaskLeftMouseDragged, [weakHud](const std::shared_ptr<NSEvent>& event) {
            auto hud = weakHud.lock();
            auto blocker = hud ? hud->parentWindow() : nullptr;
            // Only drags that belong to this panel's own blocker count, so with several messages
            // up each monitor moves just its own target.
            if (blocker && event->window() == blocker) {
                if (auto target = blocker->parentWindow()) {
                    NSPoint origin = target->frame().origin;
                    // The event's vertical delta grows downwards while screen coordinates grow
                    // upwards, hence the minus: from origin (100, 500), a drag of 5 right and 3
                    // down gives (105, 497).
                    target->setFrameOrigin({ origin.x + event->deltaX(), origin.y - event->deltaY() });
                }
            }
            // Handing the event back lets it go on to its window; returning none would swallow it.
            return event;
        });
}

void QZHud::setStyle(QZHudStyle style)
{
    // The system's appearance is looked up once, here. A later change of the system does not
    // restyle the panel until setStyle is called again.
    m_style = style == QZHudStyle::followSystem ? resolvedStyle(style) : style;
    m_hudView->setStyle(m_style);
    m_hudView->visualEffectView()->setAppearance(NSAppearance::appearanceNamed(
        m_style == QZHudStyle::dark ? NSAppearanceNameVibrantDark : NSAppearanceNameVibrantLight));
    m_textLabel->setTextColor(m_style == QZHudStyle::dark ? NSColor::whiteColor() : NSColor::blackColor());
}

QZHudStyle QZHud::resolvedStyle(QZHudStyle style)
{
    if (style != QZHudStyle::followSystem)
        return style;
    // The panel contrasts with the system: light on a dark system, dark on a light one.
    auto appearance = NSApplication::sharedApplication()->effectiveAppearance();
    auto match = appearance
        ? appearance->bestMatchFromAppearancesWithNames({ NSAppearanceNameDarkAqua, NSAppearanceNameAqua })
        : std::nullopt;
    // Without an appearance or a match the comparison is false, so the dark panel is the fallback.
    return match == NSAppearanceNameDarkAqua ? QZHudStyle::light : QZHudStyle::dark;
}

// Type-level forms.

std::shared_ptr<QZHud> QZHud::showSuccess(const std::string& text, const std::shared_ptr<NSWindow>& window,
    Delay hideAfter, CompletionHandler completionHandler)
{
    return presentHUD(
        statusIconView(kSuccessIconTag, config().style), text, window, hideAfter, std::move(completionHandler));
}

std::shared_ptr<QZHud> QZHud::showError(const std::string& text, const std::shared_ptr<NSWindow>& window,
    Delay hideAfter, CompletionHandler completionHandler)
{
    return presentHUD(
        statusIconView(kErrorIconTag, config().style), text, window, hideAfter, std::move(completionHandler));
}

std::shared_ptr<QZHud> QZHud::showText(const std::string& text, const std::shared_ptr<NSWindow>& window,
    Delay hideAfter, CompletionHandler completionHandler)
{
    return presentHUD(nullptr, text, window, hideAfter, std::move(completionHandler));
}

std::shared_ptr<CIFilter> QZHud::spinnerTintFilter(QZHudStyle style)
{
    auto tint
        = (resolvedStyle(style) == QZHudStyle::light ? NSColor::blackColor() : NSColor::whiteColor())->CGColorValue();
    auto filter = CIFilter::filterWithName("CIColorClamp");
    if (!filter)
        return nullptr;
    filter->setDefaults();
    // Equal lower and upper bounds force red, green and blue to the tint, while the alpha range 0
    // to 1 leaves the spinner's transparency alone. For a white tint each colour component is
    // clamped to 1 to 1, so a grey of 0.4 becomes 1.
    filter->setValueForKey(CIVector::vectorWithXYZW(tint.red, tint.green, tint.blue, 0), "inputMinComponents");
    filter->setValueForKey(CIVector::vectorWithXYZW(tint.red, tint.green, tint.blue, 1), "inputMaxComponents");
    return filter;
}

std::shared_ptr<QZHud> QZHud::showLoading(const std::string& text, const std::shared_ptr<NSWindow>& window)
{
    auto spinner = makeObject<NSProgressIndicator>(NSRect { {}, kAccessorySize });
    spinner->setStyle(NSProgressIndicatorStyle::spinning);
    if (auto filter = spinnerTintFilter(config().style))
        spinner->setContentFilters({ filter });
    spinner->startAnimation();
    return presentHUD(spinner, text, window, -1, nullptr);
}

std::shared_ptr<QZHud> QZHud::showProgress(
    float progress, const std::optional<std::string>& text, const std::shared_ptr<NSWindow>& window)
{
    auto view = makeObject<QZHudProgressView>(NSRect { {}, kAccessorySize });
    view->setStyle(resolvedStyle(config().style));
    view->setProgress(progress);
    // The percentage is made by setProgress, so that call has to come before progressText is read.
    // The delay of -1 makes scheduleHide do nothing.
    return presentHUD(view, text.value_or(view->progressText()), window, -1, nullptr);
}

std::shared_ptr<QZHud> QZHud::showCustomView(const std::shared_ptr<NSView>& view, const std::string& text,
    const std::shared_ptr<NSWindow>& window, Delay hideAfter, CompletionHandler completionHandler)
{
    return presentHUD(view, text, window, hideAfter, std::move(completionHandler));
}

std::shared_ptr<QZHud> QZHud::presentHUD(const std::shared_ptr<NSView>& customView, const std::string& text,
    const std::shared_ptr<NSWindow>& window, Delay hideAfter, CompletionHandler completionHandler)
{
    auto target = window ? window : NSApplication::sharedApplication()->keyWindow();
    if (!target) {
        // Nothing to show it over; the caller's completion still runs when the panel would have gone.
        QZLOG(Value("QZHud: no window to show the message over"), Value(text));
        auto hud = create();
        hud->setTextAndCompletion(text, std::move(completionHandler));
        // This panel has no blocker and is not laid out. With a delay, the scheduled block keeps
        // it alive until the handler has run; with none or a negative one nothing is scheduled,
        // and the handler runs only if the caller hides the panel.
        hud->scheduleHide(hideAfter);
        return hud;
    }

    auto blocker = makeObject<NSWindow>(NSRect {}, NSWindowStyleMaskBorderless);
    // Not fully transparent on purpose: the window system lets clicks fall through fully clear
    // areas of a window, and the blocker has to catch them.
    blocker->setBackgroundColor(NSColor::colorWithWhite(0, 0.001));
    blocker->setLevel(kHudWindowLevel);
    blocker->setFrame(target->frame(), true);
    blocker->setMovable(false);
    blocker->setReleasedWhenClosed(false);
    // One target can carry several messages, each with its own blocker, so the list is extended in
    // place when it exists.
    if (auto* blockers = target->associated<Blockers>(&kBlockersKey))
        blockers->push_back(blocker);
    else
        target->setAssociatedValue(&kBlockersKey, Blockers { blocker });
    target->addChildWindow(blocker, 1);

    auto hud = create();
    hud->setStyle(config().style);
    // The blocker owns the panel from here on, so the message stays up even if the caller drops
    // the returned pointer. The child link is needed before layoutHUD, which does no placing
    // without a parent window.
    blocker->setAssociatedValue(&kPanelKey, hud);
    blocker->addChildWindow(hud, 1);

    hud->setTextAndCompletion(text, std::move(completionHandler));
    if (customView)
        hud->setCustomView(customView);
    // Runs after text and custom view are in place, because the panel's size is computed from
    // both.
    hud->layoutHUD();
    hud->scheduleHide(hideAfter);
    return hud;
}

void QZHud::hideHUDForWindow(const std::shared_ptr<NSWindow>& window)
{
    auto target = window ? window : NSApplication::sharedApplication()->keyWindow();
    if (!target)
        return;
    // A panel is normally a grandchild of the target: the first level finds the blocker, and the
    // recursive call on the blocker finds the panel.
    for (auto& child : target->childWindows()) {
        if (auto hud = std::dynamic_pointer_cast<QZHud>(child))
            hideHUD(hud);
        else
            hideHUDForWindow(child);
    }
}

void QZHud::hideHUD(const std::shared_ptr<QZHud>& hud)
{
    if (!hud)
        return;
    // Holds a reference of its own, since clearing the blocker's associated value may drop the
    // last other owner while close and the handler are still to come.
    auto keep = hud;
    if (auto blocker = hud->parentWindow()) {
        if (auto target = blocker->parentWindow()) {
            target->removeChildWindow(blocker);
            detachBlocker(target, blocker);
        }
        blocker->removeChildWindow(hud);
        blocker->close();
        blocker->setAssociatedValue(&kPanelKey, {});
    }
    hud->close();
    // Comes last, so a handler that shows a new message finds this one already detached from the
    // target. On a repeated hiding there is no parent window left and the handler is already
    // cleared.
    hud->runCompletionHandler();
}

void QZHud::detachBlocker(const std::shared_ptr<NSWindow>& target, const std::shared_ptr<NSWindow>& blocker)
{
    auto* blockers = target->associated<Blockers>(&kBlockersKey);
    if (!blockers)
        return;
    // Keeps the blocker alive past the erase, which drops the target's ownership of it.
    auto keep = blocker;
    std::erase(*blockers, blocker);
    // An emptied list is removed altogether; the next presentHUD then stores a fresh one.
    if (blockers->empty())
        target->setAssociatedValue(&kBlockersKey, {});
}

// Instance forms.

void QZHud::hide(Delay after, CompletionHandler completionHandler)
{
    // Replaces the handler even when none is passed, so one given to an earlier show call no
    // longer runs.
    m_completionHandler = std::move(completionHandler);
    // A delay of 0 still goes through the main queue and hides after this call has returned; none
    // or -1 hides before it returns.
    if (after && *after >= 0)
        scheduleHide(after);
    else
        hideHUD(std::static_pointer_cast<QZHud>(shared_from_this()));
}

void QZHud::showLoading(const std::string& text)
{
    m_textLabel->setStringValue(text);
    layoutHUD();
}

void QZHud::showText(const std::string& text, Delay hideAfter, CompletionHandler completionHandler)
{
    setCustomView(nullptr);
    setTextAndCompletion(text, std::move(completionHandler));
    layoutHUD();
    scheduleHide(hideAfter);
}

void QZHud::showSuccess(const std::string& text, Delay hideAfter, CompletionHandler completionHandler)
{
    // Once setStyle has run, m_style is already resolved, so the icon matches the panel even if
    // the system's appearance has changed since.
    setCustomView(statusIconView(kSuccessIconTag, m_style));
    setTextAndCompletion(text, std::move(completionHandler));
    layoutHUD();
    scheduleHide(hideAfter);
}

void QZHud::showError(const std::string& text, Delay hideAfter, CompletionHandler completionHandler)
{
    setCustomView(statusIconView(kErrorIconTag, m_style));
    setTextAndCompletion(text, std::move(completionHandler));
    layoutHUD();
    scheduleHide(hideAfter);
}

void QZHud::showProgress(float progress, const std::optional<std::string>& text)
{
    // Repeated updates reuse the pie that is already there; any other custom view is replaced by a
    // new one. The completion handler and a scheduled hiding are left as they are.
    auto view = std::dynamic_pointer_cast<QZHudProgressView>(m_customView);
    if (!view) {
        view = makeObject<QZHudProgressView>(NSRect { {}, kAccessorySize });
        view->setStyle(resolvedStyle(m_style));
        view->setNeedsDisplay(true);
        setCustomView(view);
    }
    view->setProgress(progress);
    m_textLabel->setStringValue(text.value_or(view->progressText()));
    layoutHUD();
}

// Helpers.

void QZHud::setCustomView(std::shared_ptr<NSView> view)
{
    // The old view leaves the panel before its pointer is overwritten, or it would stay visible
    // under the new one. Passing nullptr just removes it.
    if (m_customView)
        m_customView->removeFromSuperview();
    m_customView = std::move(view);
    if (m_customView)
        m_hudView->addSubview(m_customView);
}

void QZHud::setTextAndCompletion(const std::string& text, CompletionHandler completionHandler)
{
    m_textLabel->setStringValue(text);
    m_completionHandler = std::move(completionHandler);
}

void QZHud::scheduleHide(Delay delay)
{
    if (!delay || *delay < 0)
        return;
    auto hud = std::static_pointer_cast<QZHud>(shared_from_this());
    // The strong capture keeps the panel until the block runs, and the block still runs after an
    // explicit hide.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + *delay, [hud] { hideHUD(hud); });
}

void QZHud::runCompletionHandler()
{
    // A handler runs once: a later hiding of the same panel (its scheduled one after an explicit one, say)
    // does not report the end of the message again.
    auto handler = std::move(m_completionHandler);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. This
    // happens before the call, so that a handler set from inside the running one is not wiped.
    m_completionHandler = nullptr;
    if (handler)
        handler();
}

std::shared_ptr<NSImageView> QZHud::statusIconView(long tag, QZHudStyle style)
{
    auto view = makeObject<NSImageView>(NSRect { {}, kAccessorySize });
    // The tag goes first because setStatusIcon chooses the picture by it.
    view->setTag(tag);
    setStatusIcon(*view, style);
    return view;
}

void QZHud::setStatusIcon(NSImageView& view, QZHudStyle style)
{
    // The icon contrasts with the panel: white on dark, black on light. An unknown tag leaves the
    // view's image untouched.
    bool white = resolvedStyle(style) == QZHudStyle::dark;
    std::string name;
    if (view.tag() == kSuccessIconTag)
        name = white ? "success_white@2x.png" : "success_black@2x.png";
    else if (view.tag() == kErrorIconTag)
        name = white ? "error_white@2x.png" : "error_black@2x.png";
    else
        return;
    view.setImage(bundleImage(name));
}

std::shared_ptr<NSImage> QZHud::bundleImage(const std::string& name)
{
    auto main = NSBundle::mainBundle();
    // The main bundle is searched first, then the framework embedded in it. If the picture is not
    // found, the caller gets an empty image and not a null pointer.
    std::optional<std::string> resourceBundle = main ? main->pathForResource("QZHud", "bundle") : std::nullopt;
    if (!resourceBundle && main) {
        if (auto frameworks = main->pathForResource("Frameworks", "")) {
            if (auto library = NSBundle::bundleWithPath(*frameworks + "/QZCategory.framework"))
                resourceBundle = library->pathForResource("QZHud", "bundle");
        }
    }
    if (resourceBundle) {
        if (auto image = NSImage::imageWithContentsOfFile(*resourceBundle + "/" + name))
            return image;
    }
    return makeObject<NSImage>();
}

void QZHud::layoutHUD()
{
    // The text wraps at the maximum width and grows in height as needed. Empty text is given size
    // zero, which also drops its gap from the height below.
    std::string text = m_textLabel->stringValue();
    if (!text.empty())
        m_textLabel->setFrameSize(m_textLabel->sizeThatFits({ kMaxTextWidth, std::numeric_limits<CGFloat>::max() }));
    else
        m_textLabel->setFrameSize({ 0, 0 });
    NSSize textSize = m_textLabel->frame().size;

    auto blocker = parentWindow();
    if (!blocker)
        return;

    CGFloat width, height, side;
    if (m_customView) {
        // The custom view's own frame size is used as it stands, so a caller has to size the view
        // before showing it.
        NSSize customSize = m_customView->frame().size;
        width = std::max(textSize.width, customSize.width) + 2 * kMargin;
        // A 40 by 40 icon over text of 100 by 20 gives width 140, height 20 + 20 + 40 + 40 = 120
        // and side 140. The icon lands at (50, 20) and the text at (20, 80), below it because the
        // content view is flipped.
        height = (textSize.height > 0 ? textSize.height + kMargin : 0) + customSize.height + 2 * kMargin;
        side = std::max(width, height);
        m_hudView->setFrameSize({ side, height });
        m_customView->setFrameOrigin({ (side - customSize.width) / 2, kMargin });
        m_textLabel->setFrameOrigin({ (side - textSize.width) / 2, customSize.height + 2 * kMargin });
    } else {
        width = textSize.width + 2 * kMargin;
        height = textSize.height + 2 * kMargin;
        side = std::max(width, height);
        m_hudView->setFrameSize({ side, height });
        m_textLabel->setFrameOrigin({ kMargin, kMargin });
    }

    // Centres the panel in screen coordinates: over a blocker at (100, 100) of 800 by 600, a panel
    // of 140 by 120 gets the origin (430, 340).
    NSRect blockerFrame = blocker->frame();
    NSRect frame { { blockerFrame.origin.x + (blockerFrame.size.width - side) / 2,
                       blockerFrame.origin.y + (blockerFrame.size.height - height) / 2 },
        { side, height } };
    setFrame(frame, true);
    m_hudView->setFrameOrigin({ 0, 0 });
}
