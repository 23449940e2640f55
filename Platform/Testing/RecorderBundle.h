#pragma once

#include "Value.h"

#include <string>
#include <vector>

// Writes a recorder application bundle (the platform-recorder program as its executable) for tests of
// hand-offs between processes, and reads back what the recorder recorded. Put the bundle in one of the
// platform's applications folders so the session finds it.
class RecorderBundle {
public:
    struct Options {
        std::string name;
        std::string identifier;
        std::vector<std::string> schemes {};
        std::vector<std::string> notifications {};
        Dictionary replies {}; // notification name → name posted back
        std::vector<std::pair<std::string, std::string>> defaults {}; // suite ("-g": global domain), key
        std::vector<std::string> pasteboards {};
        std::vector<std::pair<std::string, std::string>> services {}; // Services: menu title, message
    };

    // Writes <folder>/<name>.app; the record file is <folder>/<name>.record.jsonl.
    RecorderBundle(const std::string& folder, const Options&);

    const std::string& bundlePath() const { return m_bundlePath; }
    const std::string& recordPath() const { return m_recordPath; }

    // Every recorded entry so far, in order.
    std::vector<Dictionary> entries() const;
    std::vector<Dictionary> entries(const std::string& kind) const;
    // Waits (polling, up to the limit in real seconds) until at least `count` entries of the kind exist.
    std::vector<Dictionary> waitFor(const std::string& kind, std::size_t count = 1, double seconds = 10) const;

    static std::string recorderExecutablePath();

private:
    std::string m_bundlePath;
    std::string m_recordPath;
};
