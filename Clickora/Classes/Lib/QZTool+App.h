#pragma once

#include "CGGeometry.h"
#include "NSURL.h"
#include "NewFileModel.h"
#include "SoundType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The application's own file, shell, sound and template functions. Main thread.

// Run the command text through "/bin/bash -c" (or "/bin/sh -c"), the extra arguments after it as the script's
// positional parameters, and wait for the child. The trimmed standard output when the child wrote nothing to
// standard error and exited with status 0, else nil. The text reaches the shell as it is: every path in it
// must be one single-quoted word (String::shellFilePath).
std::optional<std::string> executeCMD(const std::string& command, const std::vector<std::string>& argus = {});
std::optional<std::string> executeShell(const std::string& command, const std::vector<std::string>& argus = {});

// Puts the items' file URLs on the general pasteboard and sends the Finder's paste keystroke to the frontmost
// application: Command-V copies them into the front window's folder, Command-Option-V moves them there.
void pasteIntoFrontFinderWindow(const std::vector<std::string>& paths, bool move);

// The deepest folder holding every item (a folder counts as holding itself); nil for no paths.
std::optional<std::string> commonParentDirectory(const std::vector<std::string>& paths);
std::shared_ptr<NSURL> commonParentDirectoryURL(const std::vector<std::shared_ptr<NSURL>>& urls);

// Plays the bundle's "<raw value>.aiff" from its start, through one player per sound kept for the process;
// nothing when the resource is missing or no sound.
void playSound(SoundType sound);

// The new-file templates folder of the group container. Without a container they change nothing.
// Fresh copies of the fifteen bundle templates, over any file of the same name.
void copyNewFileTemplateToGroup();
// Empties the folder, hidden items included.
void removeAllNewFileTemplate();
// Removes the entry's file (NewFileModel::templateFileName).
void removeNewFileTemplate(const NewFileModel& model);
// Moves the entry's file to the new base name with the same suffix; an existing file of the new name stays.
// False when the name is refused (isValidTemplateName) or the move failed; true when moved or when the entry
// has no file to move.
bool renameNewFileTemplate(const NewFileModel& model, const std::string& name);
// A template's base name stays one file name inside the folder: not empty, no "/" or NUL, not "." or "..".
bool isValidTemplateName(const std::string& name);
// Copies the chosen file into the folder as `fileName`. The copy is made under a temporary name and renamed
// over an older file of that name only once it is complete; when the source is that file nothing is copied.
// On failure the folder is as it was and `error` says why.
bool addNewFileTemplate(const std::string& source, const std::string& fileName, std::string& error);

// The Finder window, or the Finder's desktop, under the pointer.
struct FinderWindowHit {
    std::int64_t ownerPID { 0 };
    std::int64_t windowNumber { 0 };
    // 1 plus the number of the Finder's ordinary windows (layer 0, backing store type 1) in front of it.
    std::int64_t windowIndex { 0 };
    // The window lies on the layer just below the desktop window level.
    bool isDesktop { false };
};

// The front-most on-screen window under the pointer when it is a Finder window (layer 0) or a desktop window;
// none when another application's window lies in front, or without a running Finder or a window list.
std::optional<FinderWindowHit> finderWindowAtMouseLocation();
// A rectangle of the window list (origin at the top left of the main display) in screen coordinates (origin
// at the bottom left): (x, H - y - height, width, height) with H the height of the first screen whose origin
// is (0, 0); the zero rectangle without such a screen.
CGRect convertWindowBoundsToScreen(const CGRect& bounds);
