/*
 * Reads and writes the alert volume through the session, behind a C interface of untyped buffers
 * and status codes. Both calls check the property first, then the buffer, and contact the session
 * only when both fit. A successful write also updates the global defaults and then announces the
 * change.
 */
#include "AudioServices.h"

#include "NSDistributedNotificationCenter.h"
#include "NSUserDefaults.h"
#include "Session.h"

#include <cstring>

namespace {

constexpr AudioServicesPropertyID kAlertVolume = 0x7373766c; // 'ssvl'

}

OSStatus AudioServicesGetProperty(
    AudioServicesPropertyID property, std::uint32_t, const void*, std::uint32_t* dataSize, void* data)
{
    if (property != kAlertVolume)
        return kAudioServicesUnsupportedPropertyError;
    // The size is read as the buffer's capacity, so 8 is accepted; on success it is rewritten to
    // the 4 bytes used.
    if (!dataSize || *dataSize < sizeof(float) || !data)
        return kAudioServicesBadPropertySizeError;
    auto result = Session::request("alertVolume");
    auto volume = result.ok() ? result.value.toDouble() : std::nullopt;
    if (!volume)
        return kAudioServicesSystemSoundUnspecifiedError;
    float value = float(*volume);
    // Copying bytes makes no assumption about the caller's pointer alignment.
    std::memcpy(data, &value, sizeof value);
    *dataSize = sizeof value;
    return kAudioServicesNoError;
}

OSStatus AudioServicesSetProperty(
    AudioServicesPropertyID property, std::uint32_t, const void*, std::uint32_t dataSize, const void* data)
{
    if (property != kAlertVolume)
        return kAudioServicesUnsupportedPropertyError;
    if (dataSize != sizeof(float) || !data)
        return kAudioServicesBadPropertySizeError;
    float value;
    std::memcpy(&value, data, sizeof value);
    if (!Session::request("setAlertVolume", { { "volume", Value(double(value)) } }).ok())
        return kAudioServicesSystemSoundUnspecifiedError;
    // Reads the volume back so the defaults hold what the session kept; the requested value stands
    // in if that fails.
    auto stored = Session::request("alertVolume").value.toDouble().value_or(value);
    auto global = NSUserDefaults::globalDomainDefaults();
    global->setDouble(stored, "com.apple.sound.beep.volume");
    // Synchronized before posting, so observers that read the defaults find the new value.
    global->synchronize();
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(
        "com.apple.sound.alertVolumeChanged", std::nullopt, true);
    return kAudioServicesNoError;
}
