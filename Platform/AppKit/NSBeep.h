#pragma once

// Plays the system's alert sound: the session posts "com.apple.systemBeep" for it. Any thread.
void NSBeep();
