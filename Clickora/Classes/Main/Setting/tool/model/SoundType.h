#pragma once

#include "RawValue.h"

#include <optional>
#include <string>

// A sound the application plays after an action; the raw value names an ".aiff" resource of the bundle.
enum class SoundType { success, failure, emptyTrash };
const std::string& rawValue(SoundType);
template <> std::optional<SoundType> fromRaw<SoundType>(const std::string& raw);
