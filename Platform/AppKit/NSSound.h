#pragma once

// The system's sounds. The alert sound is played by the session, which announces each one with the
// distributed notification "com.apple.systemBeep". Any thread.
class NSSound {
public:
    // Plays the alert sound (NSBeep).
    static void beep();
};
