#pragma once

#include <filesystem>
#include <functional>
#include <string>

class ManualClock;
class NSWindow;

// The frame of the programs that draw the application's windows to PNG files for a person to look at,
// "<program> <output folder> [language]": the folder is made, and the drawing runs against the staged
// application bundle in a throwaway platform home, in the language given (English by default), on a manual
// clock, so nothing waits.
using RenderWindows
    = std::function<bool(const std::filesystem::path& folder, const std::string& language, ManualClock&)>;
int runRenderProgram(int argc, char** argv, const RenderWindows&);

// Lays the window out and writes it at twice its size; reports the file on standard output.
bool writeWindowPNG(NSWindow&, const std::filesystem::path&);
