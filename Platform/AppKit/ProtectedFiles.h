#pragma once

#include <string>

// The files the system guards behind full disk access: the user's Safari data ("Safari" in the user's
// Library folder) and, in the system Library folder, the privacy database ("Application Support/
// com.apple.TCC") and the Time Machine preferences ("Preferences/com.apple.TimeMachine.plist").

// Whether the path lies in one of the guarded places of the given user Library folder or of the system one.
bool isFullDiskAccessProtectedPath(const std::string& path, const std::string& userLibrary);

// open(2) as a process under the system's privacy protection sees it: a guarded path (of this user's Library
// folder, or of the Library folder of `home` when given) fails with EPERM unless the session grants full disk
// access; everything else is plain open(2). Answers the descriptor or -1 with errno set.
int openProtectedFile(const std::string& path, int flags, const std::string& home = {});
