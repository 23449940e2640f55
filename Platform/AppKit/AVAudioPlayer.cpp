/*
 * Reads the length of an AIFF sound from its header and plays it against the clock alone.
 * playerWithContentsOfFile() loads the whole file and refuses it when aiffDuration() finds no
 * usable COMM chunk. play() only sets an end time, which isPlaying() compares with the clock, so
 * nothing runs in between. All players share one play log, guarded by a mutex.
 */
#include "AVAudioPlayer.h"

#include "Clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

std::mutex s_logMutex;
std::vector<AVAudioPlayer::PlayRecord> s_playLog;

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

// The 80-bit extended sample rate of a COMM chunk.
double extendedToDouble(const unsigned char* bytes)
{
    int exponent = ((bytes[0] & 0x7f) << 8 | bytes[1]) - 16383;
    std::uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | bytes[i];
    // For 44100 Hz the exponent is 15 and the mantissa starts with 0xAC44 in its top 16 bits;
    // scaling by 2^(15-63) leaves 0xAC44, which is 44100.
    return std::ldexp(static_cast<double>(mantissa), exponent - 63);
}

// The sound's duration in seconds, or a negative value when the bytes are no AIFF sound.
double aiffDuration(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "FORM")
        return -1;
    std::string form(bytes.begin() + 8, bytes.begin() + 12);
    if (form != "AIFF" && form != "AIFC")
        return -1;
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        std::string id(bytes.begin() + offset, bytes.begin() + offset + 4);
        // Held in 64 bits so that adding the header to a size near the 32-bit limit does not wrap.
        std::uint64_t size = bigEndian32(&bytes[offset + 4]);
        if (id == "COMM" && size >= 18 && offset + 8 + 18 <= bytes.size()) {
            auto* comm = &bytes[offset + 8];
            std::uint32_t frames = bigEndian32(comm + 2);
            double rate = extendedToDouble(comm + 8);
            if (!(rate > 0) || !std::isfinite(rate))
                return -1;
            // 88200 frames at 44100 Hz give 2 seconds.
            return frames / rate;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        offset += 8 + size + (size & 1);
    }
    return -1;
}

} // namespace

AVAudioPlayer::AVAudioPlayer(std::string path, double duration)
    : m_path(std::move(path))
    , m_duration(duration)
{
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::playerWithContentsOfFile(const std::string& path, NSError* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = NSError::posix(ENOENT, path);
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    double duration = aiffDuration(bytes);
    if (duration < 0) {
        if (error)
            *error = { NSCocoaErrorDomain, 1954, "The file is no AIFF sound: " + path };
        return nullptr;
    }
    return std::make_shared<AVAudioPlayer>(path, duration);
}

bool AVAudioPlayer::prepareToPlay() { return true; }

bool AVAudioPlayer::play()
{
    double now = Clock::current()->now();
    // A 3-second sound started at 1 plays for 2 more seconds; a start past the end counts as
    // finished at once.
    m_playingUntil = now + std::max(0.0, m_duration - m_currentTime);
    // The headless platform has no speaker: what would sound is written to standard error.
    std::fprintf(stderr, "AVAudioPlayer: playing %s\n", m_path.substr(m_path.rfind('/') + 1).c_str());
    std::lock_guard lock(s_logMutex);
    s_playLog.push_back({ m_path, m_currentTime, m_volume });
    return true;
}

// The start position stays, so the next play() begins at the same point.
void AVAudioPlayer::stop() { m_playingUntil = -1; }

bool AVAudioPlayer::isPlaying() const { return Clock::current()->now() < m_playingUntil; }

std::vector<AVAudioPlayer::PlayRecord> AVAudioPlayer::playLog()
{
    // Returns a copy made under the lock, so later plays don't change it.
    std::lock_guard lock(s_logMutex);
    return s_playLog;
}

void AVAudioPlayer::clearPlayLog()
{
    std::lock_guard lock(s_logMutex);
    s_playLog.clear();
}
