#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <cstdint>

// The phases of a trackpad touch, as bits a phase mask combines.
using NSTouchPhase = std::uint32_t;
inline constexpr NSTouchPhase NSTouchPhaseBegan = 1 << 0;
inline constexpr NSTouchPhase NSTouchPhaseMoved = 1 << 1;
inline constexpr NSTouchPhase NSTouchPhaseStationary = 1 << 2;
inline constexpr NSTouchPhase NSTouchPhaseEnded = 1 << 3;
inline constexpr NSTouchPhase NSTouchPhaseCancelled = 1 << 4;
inline constexpr NSTouchPhase NSTouchPhaseAny = ~NSTouchPhase(0);

// One finger on the trackpad in one event: its identity (the same for the whole life of the touch), its
// position across the trackpad (0 to 1 in both directions) and its phase. Immutable; any thread.
class NSTouch : public NSObject {
public:
    NSTouch(std::int64_t identity, NSPoint normalizedPosition, NSTouchPhase phase)
        : m_identity(identity)
        , m_normalizedPosition(normalizedPosition)
        , m_phase(phase)
    {
    }

    std::int64_t identity() const { return m_identity; }
    NSPoint normalizedPosition() const { return m_normalizedPosition; }
    NSTouchPhase phase() const { return m_phase; }

private:
    std::int64_t m_identity;
    NSPoint m_normalizedPosition;
    NSTouchPhase m_phase;
};
