/*
 * Drives a window the way a user would: clicks, pointer moves and keys become events that go
 * through the application's sendEvent. Points are given in the driver's window, and sendEvent
 * redirects a mouse event to whichever window is really at that point. The click methods return
 * whether the view could be hit, but send the events either way. Dialog answers go to a scripted
 * presenter, installed on first use.
 */
#include "UIDriver.h"

#include "NSApplication.h"
#include "NSView.h"
#include "NSWindow.h"
#include "ScriptedPresenter.h"
#include "UCKeyboardLayout.h"

#include <cctype>
#include <unicode/utf8.h>
#include <vector>

UIDriver::UIDriver(std::shared_ptr<NSWindow> window)
    : m_window(std::move(window))
{
}

// A scripted presenter the driver installed, and what was installed before it.
struct UIDriver::PresenterInstallation {
    std::shared_ptr<ScriptedPresenter> presenter;
    std::shared_ptr<Presenter> previous;
    ~PresenterInstallation()
    {
        // Puts the earlier presenter back only while ours is still the current one, so a presenter
        // installed later by someone else is left alone.
        if (Presenter::current() == presenter)
            Presenter::setCurrent(previous);
    }
};

ScriptedPresenter& UIDriver::presenter()
{
    // A scripted presenter that is already current is used as it is, whether the test or an
    // earlier call installed it; nothing is then recorded for restoring.
    if (auto scripted = std::dynamic_pointer_cast<ScriptedPresenter>(Presenter::current()))
        return *scripted;
    auto installation = std::make_shared<PresenterInstallation>();
    installation->previous = Presenter::current();
    installation->presenter = std::make_shared<ScriptedPresenter>();
    Presenter::setCurrent(installation->presenter);
    // Holding the installation keeps the previous presenter alive and delays its return until the
    // last owner lets go.
    m_presenterInstallation = installation;
    return *installation->presenter;
}

void UIDriver::answerNextAlert(const std::string& buttonTitle, std::optional<bool> checkBoxChecked)
{
    presenter().answerAlertWithButton(buttonTitle, checkBoxChecked);
}

void UIDriver::answerNextPanel(std::vector<std::string> paths) { presenter().choosePaths(std::move(paths)); }

void UIDriver::cancelNextPanel() { presenter().cancelPanel(); }

void UIDriver::chooseNextMenuItem(std::vector<std::string> titles) { presenter().chooseMenuItem(std::move(titles)); }

NSPoint UIDriver::pointInWindow(const NSView& view, std::optional<NSPoint> point) const
{
    NSRect bounds = view.bounds();
    // Without a given point, the middle of the view's bounds is used.
    NSPoint local = point.value_or(NSPoint { CGRectGetMidX(bounds), CGRectGetMidY(bounds) });
    return view.convertPointToView(local, nullptr);
}

bool UIDriver::reaches(const NSView& view, std::optional<NSPoint> point) const
{
    if (!m_window || view.window() != m_window)
        return false;
    auto location = pointInWindow(view, point);
    // The view may be covered by another window, in which case the click would go there. Finding
    // no window at all is not a refusal; the hit test below decides.
    if (auto above = windowAt(location); above && above != m_window)
        return false;
    auto hit = m_window->hitTestWindowPoint(location);
    // A hit on a subview counts, because the view contains it.
    return hit && hit->isDescendantOf(&view);
}

// Needs a non-null m_window, which both callers check first. The result may be the driver's own
// window, or null where no window takes the mouse.
std::shared_ptr<NSWindow> UIDriver::windowAt(NSPoint windowPoint) const
{
    NSPoint screen { m_window->frame().origin.x + windowPoint.x, m_window->frame().origin.y + windowPoint.y };
    std::shared_ptr<NSWindow> found;
    // The application lists its windows front to back; a higher level stands above every lower one.
    for (auto& window : NSApp()->windows()) {
        if (!window->isVisible() || window->ignoresMouseEvents() || !CGRectContainsPoint(window->frame(), screen))
            continue;
        // The strict comparison keeps the earlier, and so frontmost, window among equals: for
        // levels 0, 3 and 3 in list order, the second window is found.
        if (!found || window->level() > found->level())
            found = window;
    }
    return found;
}

void UIDriver::sendEvent(NSEvent::Options options)
{
    options.window = m_window;
    auto type = options.type;
    bool press = type == NSEventType::leftMouseDown || type == NSEventType::rightMouseDown
        || type == NSEventType::otherMouseDown;
    // Drags and releases belong to the window that got the press, even when the pointer has since
    // left it, so that a drag stays with one window.
    bool follows = type == NSEventType::leftMouseDragged || type == NSEventType::rightMouseDragged
        || type == NSEventType::otherMouseDragged || type == NSEventType::leftMouseUp
        || type == NSEventType::rightMouseUp || type == NSEventType::otherMouseUp;
    std::shared_ptr<NSWindow> target;
    if (m_window && (press || follows || type == NSEventType::mouseMoved)) {
        // The pressed window is held weakly; if it is gone, the window under the pointer is used
        // instead.
        target = follows ? m_pressedWindow.lock() : nullptr;
        if (!target)
            target = windowAt(options.locationInWindow);
        // A press over no window is still sent to the driver's window, so the drags and release
        // after it must follow there.
        if (press)
            m_pressedWindow = target ? target : m_window;
    }
    if (target && target != m_window) {
        // Moves the point through screen coordinates into the target window. With the driver's
        // window at (100, 100) and the target at (300, 150), the point (250, 80) becomes (50, 30).
        auto origin = m_window->frame().origin, other = target->frame().origin;
        options.locationInWindow
            = { options.locationInWindow.x + origin.x - other.x, options.locationInWindow.y + origin.y - other.y };
        options.window = target;
    }
    NSApp()->sendEvent(NSEvent::event(std::move(options)));
}

void UIDriver::clickAt(NSPoint windowPoint, int clickCount, NSEventModifierFlags modifiers)
{
    // The pointer arrives before the button goes down, as with a real mouse, so code that follows
    // pointer moves sees the position first.
    movePointer(windowPoint);
    // A double click is two full press and release pairs, with click counts 1 and then 2.
    for (int count = 1; count <= clickCount; ++count) {
        sendEvent({ .type = NSEventType::leftMouseDown,
            .locationInWindow = windowPoint,
            .modifierFlags = modifiers,
            .clickCount = count });
        sendEvent({ .type = NSEventType::leftMouseUp,
            .locationInWindow = windowPoint,
            .modifierFlags = modifiers,
            .clickCount = count });
    }
}

bool UIDriver::click(const NSView& view, std::optional<NSPoint> point, NSEventModifierFlags modifiers)
{
    // Worked out before the click, since handling the click may move, hide or close the view.
    bool lands = reaches(view, point);
    clickAt(pointInWindow(view, point), 1, modifiers);
    return lands;
}

bool UIDriver::doubleClick(const NSView& view, std::optional<NSPoint> point)
{
    bool lands = reaches(view, point);
    clickAt(pointInWindow(view, point), 2);
    return lands;
}

bool UIDriver::rightClick(const NSView& view, std::optional<NSPoint> point)
{
    bool lands = reaches(view, point);
    // Kept for both events, so the release lands at the point of the press even if the view moves
    // in between.
    NSPoint location = pointInWindow(view, point);
    movePointer(location);
    sendEvent(
        { .type = NSEventType::rightMouseDown, .locationInWindow = location, .clickCount = 1, .buttonNumber = 1 });
    sendEvent({ .type = NSEventType::rightMouseUp, .locationInWindow = location, .clickCount = 1, .buttonNumber = 1 });
    return lands;
}

void UIDriver::movePointer(NSPoint windowPoint)
{
    m_pointer = windowPoint;
    sendEvent({ .type = NSEventType::mouseMoved, .locationInWindow = windowPoint });
}

void UIDriver::movePointerTo(const NSView& view, std::optional<NSPoint> point)
{
    movePointer(pointInWindow(view, point));
}

void UIDriver::pressKey(std::uint16_t keyCode, const std::string& characters, NSEventModifierFlags modifiers)
{
    // Lowercased byte by byte, so "A" with Shift reports "a" here. The parameter is copied, and
    // characters itself keeps its case.
    std::string ignoringModifiers = characters;
    for (auto& c : ignoringModifiers)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    sendEvent({ .type = NSEventType::keyDown,
        .modifierFlags = modifiers,
        .keyCode = keyCode,
        .characters = characters,
        .charactersIgnoringModifiers = ignoringModifiers });
    sendEvent({ .type = NSEventType::keyUp,
        .modifierFlags = modifiers,
        .keyCode = keyCode,
        .characters = characters,
        .charactersIgnoringModifiers = ignoringModifiers });
}

void UIDriver::typeText(const std::string& text)
{
    std::int32_t offset = 0;
    std::int32_t length = std::int32_t(text.size());
    while (offset < length) {
        std::int32_t start = offset;
        UChar32 character;
        // Decodes one code point and moves offset past it. Ill-formed bytes give a negative value
        // but still advance offset, so the loop always ends.
        U8_NEXT(text.data(), offset, length, character);
        if (character < 0)
            continue; // not UTF-8: skipped
        // The original bytes are passed on, so a character of several bytes arrives as one key
        // press with its full text.
        std::string characters = text.substr(std::size_t(start), std::size_t(offset - start));
        // Only ASCII capitals get the Shift flag. A character without a key code, such as one
        // outside ASCII, is sent with key code 0 and is told apart by its text.
        bool shifted = character < 128 && std::isupper(int(character));
        pressKey(
            keyCodeForCharacter(char32_t(character)).value_or(0), characters, shifted ? NSEventModifierFlagShift : 0);
    }
}

void UIDriver::commit() { pressKey(kKeyCodeReturn, "\r"); }

void UIDriver::typeTextAndCommit(const std::string& text)
{
    typeText(text);
    commit();
}

std::optional<std::uint16_t> UIDriver::keyCodeForCharacter(char32_t character)
{
    // Handled before the layout lookup, so a newline within typed text presses the Return key.
    if (character == '\n')
        return kKeyCodeReturn;
    if (character >= 128)
        return std::nullopt;
    // Capitals share the key of their small letter, so 'A' is looked up as 'a'; typeText adds the
    // Shift flag. The ASCII check above also keeps the argument of tolower in range.
    return UCKeyboardLayout::us().keyCodeForCharacter(char32_t(std::tolower(int(character))));
}
