/*
 * Offers shorthand for a screen's frame measurements and finds the built-in display. The
 * measurements are read from the frame at each call, with nothing cached. Finding the display is a
 * chain: builtinScreen tries isBuiltin on each listed screen, which needs the number displayID
 * takes from the device description.
 */
#include "NSScreen+Extensions.h"

#include "Value.h"

#include <limits>

namespace ScreenFrame {

CGFloat x(const NSScreen& screen) { return screen.frame().origin.x; }
CGFloat y(const NSScreen& screen) { return screen.frame().origin.y; }
CGFloat width(const NSScreen& screen) { return screen.frame().size.width; }
CGFloat height(const NSScreen& screen) { return screen.frame().size.height; }
CGSize size(const NSScreen& screen) { return screen.frame().size; }
CGPoint origin(const NSScreen& screen) { return screen.frame().origin; }
CGPoint center(const NSScreen& screen) { return { x(screen) + width(screen) / 2, y(screen) + height(screen) / 2 }; }
// The origin counts, and it can be negative for a screen left of the main one: with x = -1000 and
// width 1000, centerX is -500 and maxX is 0.
CGFloat centerX(const NSScreen& screen) { return x(screen) + width(screen) * 0.5; }
CGFloat centerY(const NSScreen& screen) { return y(screen) + height(screen) * 0.5; }
CGFloat maxX(const NSScreen& screen) { return x(screen) + width(screen); }
CGFloat maxY(const NSScreen& screen) { return y(screen) + height(screen); }

}

bool isMain(const NSScreen& screen)
{
    auto main = NSScreen::mainScreen();
    // Compares addresses, so only the very object that mainScreen returns counts as main.
    return main && main.get() == &screen;
}

std::optional<std::uint32_t> displayID(const NSScreen& screen)
{
    auto description = screen.deviceDescription();
    auto found = description.find("NSScreenNumber");
    if (found == description.end())
        return std::nullopt;
    auto number = found->second.toUInt64();
    // Checked before the cast, which would otherwise wrap: 4294967296 would become 0.
    if (!number || *number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

bool isBuiltin(const NSScreen& screen)
{
    auto identifier = displayID(screen);
    return identifier && CGDisplayIsBuiltin(*identifier);
}

std::shared_ptr<NSScreen> builtinScreen()
{
    for (auto& screen : NSScreen::screens()) {
        if (isBuiltin(*screen))
            return screen;
    }
    return nullptr;
}
