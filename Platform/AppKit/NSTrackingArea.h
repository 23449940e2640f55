#pragma once

#include "CGGeometry.h"
#include "NSObject.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <optional>

class NSResponder;

using NSTrackingAreaOptions = std::uint64_t;
inline constexpr NSTrackingAreaOptions NSTrackingMouseEnteredAndExited = 0x01;
inline constexpr NSTrackingAreaOptions NSTrackingMouseMoved = 0x02;
inline constexpr NSTrackingAreaOptions NSTrackingCursorUpdate = 0x04;
inline constexpr NSTrackingAreaOptions NSTrackingActiveWhenFirstResponder = 0x10;
inline constexpr NSTrackingAreaOptions NSTrackingActiveInKeyWindow = 0x20;
inline constexpr NSTrackingAreaOptions NSTrackingActiveInActiveApp = 0x40;
inline constexpr NSTrackingAreaOptions NSTrackingActiveAlways = 0x80;
inline constexpr NSTrackingAreaOptions NSTrackingAssumeInside = 0x100;
inline constexpr NSTrackingAreaOptions NSTrackingInVisibleRect = 0x200;
inline constexpr NSTrackingAreaOptions NSTrackingEnabledDuringMouseDrag = 0x400;

// A region of a view in which the window reports the pointer entering, leaving and moving to an owner (held
// weakly). Added to a view with NSView::addTrackingArea; main thread.
class NSTrackingArea : public NSObject {
public:
    NSTrackingArea(NSRect rect, NSTrackingAreaOptions options, const std::shared_ptr<NSResponder>& owner,
        std::optional<Dictionary> userInfo = std::nullopt);

    // In the view's coordinates; ignored with NSTrackingInVisibleRect (the view's visible rectangle counts).
    NSRect rect() const { return m_rect; }
    NSTrackingAreaOptions options() const { return m_options; }
    std::shared_ptr<NSResponder> owner() const { return m_owner.lock(); }
    const std::optional<Dictionary>& userInfo() const { return m_userInfo; }

    // Whether the window last saw the pointer inside (starts as the NSTrackingAssumeInside option says).
    bool isInside() const { return m_inside; }
    void setInside(bool inside) { m_inside = inside; }

private:
    NSRect m_rect;
    NSTrackingAreaOptions m_options;
    std::weak_ptr<NSResponder> m_owner;
    std::optional<Dictionary> m_userInfo;
    bool m_inside;
};
