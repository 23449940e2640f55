#pragma once

#include "CGGeometry.h"
#include "NSObject.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One display: its frame in global coordinates (origin bottom left of the main screen), the part not covered
// by the menu bar and dock, and its pixels per point. The list of screens is a process-wide setting (by default
// one 1440 × 900 screen at scale 2) that the window server feeds; the first one is the main screen.
class NSScreen : public NSObject {
public:
    struct Description {
        NSRect frame {};
        // Empty: the frame without a 24-point menu bar at the top.
        std::optional<NSRect> visibleFrame {};
        CGFloat backingScaleFactor { 2 };
        std::uint32_t displayID { 1 };
        // Whether the display is the machine's own panel rather than an external one.
        bool builtin { false };
    };
    explicit NSScreen(const Description&);

    static std::vector<std::shared_ptr<NSScreen>> screens();
    // The first screen, or nullptr when there is none.
    static std::shared_ptr<NSScreen> mainScreen();
    static void setScreens(std::vector<std::shared_ptr<NSScreen>>);
    // Back to the default single screen.
    static void resetScreens();

    NSRect frame() const { return m_frame; }
    NSRect visibleFrame() const { return m_visibleFrame; }
    CGFloat backingScaleFactor() const { return m_backingScaleFactor; }
    // "NSScreenNumber": the display identifier (an unsigned 32-bit number).
    Dictionary deviceDescription() const;

    std::string description() const override;

private:
    friend bool CGDisplayIsBuiltin(std::uint32_t);

    NSRect m_frame;
    NSRect m_visibleFrame;
    CGFloat m_backingScaleFactor;
    std::uint32_t m_displayID;
    bool m_builtin;
};

// Core Graphics' built-in-display test: whether a listed screen with that identifier is built in.
bool CGDisplayIsBuiltin(std::uint32_t displayID);
