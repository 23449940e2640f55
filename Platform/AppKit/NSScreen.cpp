/*
 * Keeps a process-wide list of displays behind one mutex, beginning with a default screen and
 * replaced as a whole. Readers receive a copy of the list or its first entry, so a later
 * replacement does not disturb what they hold. Each screen settles its geometry in the
 * constructor.
 */
#include "NSScreen.h"

#include <fmt/format.h>
#include <mutex>

namespace {

constexpr CGFloat kMenuBarHeight = 24;

std::vector<std::shared_ptr<NSScreen>> defaultScreens()
{
    return { std::make_shared<NSScreen>(NSScreen::Description { .frame = CGRectMake(0, 0, 1440, 900),
        .visibleFrame = std::nullopt,
        .backingScaleFactor = 2,
        .displayID = 1,
        .builtin = true }) };
}

// Guards the list. storedScreens() returns a reference without locking, so callers take the mutex
// first and keep it while they use the reference.
std::mutex s_mutex;
std::vector<std::shared_ptr<NSScreen>>& storedScreens()
{
    static std::vector<std::shared_ptr<NSScreen>> screens = defaultScreens();
    return screens;
}

} // namespace

// Standardizing turns a negative width or height into a positive one with the origin moved to
// match. A scale of zero or less becomes 1.
NSScreen::NSScreen(const Description& description)
    : m_frame(CGRectStandardize(description.frame))
    , m_backingScaleFactor(description.backingScaleFactor > 0 ? description.backingScaleFactor : 1)
    , m_displayID(description.displayID)
    , m_builtin(description.builtin)
{
    if (description.visibleFrame)
        m_visibleFrame = CGRectStandardize(*description.visibleFrame);
    else {
        m_visibleFrame = m_frame;
        // The origin is at the bottom left, so reducing the height alone removes the strip at the
        // top: 900 becomes 876. A frame shorter than the menu bar gives 0, not a negative height.
        m_visibleFrame.size.height = std::max(0.0, m_frame.size.height - kMenuBarHeight);
    }
}

std::vector<std::shared_ptr<NSScreen>> NSScreen::screens()
{
    std::lock_guard lock(s_mutex);
    return storedScreens();
}

std::shared_ptr<NSScreen> NSScreen::mainScreen()
{
    std::lock_guard lock(s_mutex);
    auto& screens = storedScreens();
    return screens.empty() ? nullptr : screens.front();
}

void NSScreen::setScreens(std::vector<std::shared_ptr<NSScreen>> screens)
{
    // Null entries are dropped so that code walking the list can dereference each screen.
    std::erase(screens, nullptr);
    std::lock_guard lock(s_mutex);
    storedScreens() = std::move(screens);
}

void NSScreen::resetScreens() { setScreens(defaultScreens()); }

Dictionary NSScreen::deviceDescription() const { return { { "NSScreenNumber", Value(m_displayID) } }; }

std::string NSScreen::description() const
{
    return fmt::format("<NSScreen {} {} @{:g}x>", m_displayID, NSStringFromRect(m_frame), m_backingScaleFactor);
}

bool CGDisplayIsBuiltin(std::uint32_t displayID)
{
    // Walks a copy, so the mutex is not held during the search. An identifier not in the list
    // counts as not built in.
    for (auto& screen : NSScreen::screens()) {
        if (screen->m_displayID == displayID)
            return screen->m_builtin;
    }
    return false;
}
