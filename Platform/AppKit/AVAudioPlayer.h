#pragma once

#include "NSError.h"
#include "NSObject.h"

#include <memory>
#include <string>
#include <vector>

// A player for one sound file (AIFF or AIFF-C). This platform has no audio output: playing is recorded in a
// process-wide play log (file and start position) so callers can see what was played, and the sound counts as
// playing for its duration on the clock. Main thread only.
class AVAudioPlayer : public NSObject {
public:
    // nullptr, with the reason in `error`, when the file is missing or no AIFF sound.
    static std::shared_ptr<AVAudioPlayer> playerWithContentsOfFile(const std::string& path, NSError* error = nullptr);

    const std::string& path() const { return m_path; }
    double duration() const { return m_duration; }
    float volume() const { return m_volume; }
    void setVolume(float volume) { m_volume = volume; }
    // Seconds into the sound where the next play starts.
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double seconds) { m_currentTime = seconds; }

    bool prepareToPlay();
    bool play();
    void stop();
    bool isPlaying() const;

    struct PlayRecord {
        std::string path;
        double startTime;
        float volume;
    };
    // Every play of every player of the process, in order.
    static std::vector<PlayRecord> playLog();
    static void clearPlayLog();

    AVAudioPlayer(std::string path, double duration);

private:
    std::string m_path;
    double m_duration { 0 };
    float m_volume { 1 };
    double m_currentTime { 0 };
    double m_playingUntil { -1 };
};
