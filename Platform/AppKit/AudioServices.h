#pragma once

#include <cstdint>

using OSStatus = std::int32_t;
using AudioServicesPropertyID = std::uint32_t;

inline constexpr OSStatus kAudioServicesNoError = 0;
// 'pty?': a property these services do not know.
inline constexpr OSStatus kAudioServicesUnsupportedPropertyError = 0x7074793f;
// '!siz': a data size that does not fit the property.
inline constexpr OSStatus kAudioServicesBadPropertySizeError = 0x2173697a;
// '!sys': the session holding the system's sound settings is unreachable.
inline constexpr OSStatus kAudioServicesSystemSoundUnspecifiedError = -1500;

// The one system property served here: the alert volume, 'ssvl', a 32-bit float from 0 to 1, kept by the
// session. Setting it stores the value in the global defaults ("com.apple.sound.beep.volume") and posts
// "com.apple.sound.alertVolumeChanged" on the distributed centre, as the system's sound settings do.
// Any thread.
OSStatus AudioServicesGetProperty(AudioServicesPropertyID property, std::uint32_t specifierSize, const void* specifier,
    std::uint32_t* dataSize, void* data);
OSStatus AudioServicesSetProperty(AudioServicesPropertyID property, std::uint32_t specifierSize, const void* specifier,
    std::uint32_t dataSize, const void* data);
