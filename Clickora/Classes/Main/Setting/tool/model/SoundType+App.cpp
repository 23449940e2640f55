/*
 * Maps each sound to its resource name and back by array position, so the names must stay in the
 * order of SoundType; an unknown name gives none.
 */
#include "SoundType.h"

#include <array>

namespace {
const std::array<std::string, 3> kSoundTypes { "Volume Mount", "Funk", "empty trash" };
} // namespace

const std::string& rawValue(SoundType type) { return kSoundTypes[static_cast<std::size_t>(type)]; }

template <> std::optional<SoundType> fromRaw<SoundType>(const std::string& raw)
{
    for (std::size_t i = 0; i < kSoundTypes.size(); ++i) {
        if (kSoundTypes[i] == raw)
            return static_cast<SoundType>(i);
    }
    return std::nullopt;
}
