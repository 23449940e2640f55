#pragma once

#include "NSPasteboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file operations the Finder carries out for its keyboard shortcuts in a folder window.
enum class FinderKeyCommand {
    copy, // Command-C: the selected items' file URLs onto the general pasteboard
    copyPaths, // Command-Option-C: the selected items' paths as text, one per line
    paste, // Command-V: copies the pasteboard's file URLs into the window's folder
    move, // Command-Option-V: moves the pasteboard's file URLs into the window's folder
};

// The command of a key-down event (virtual key code and event flags), or none.
std::optional<FinderKeyCommand> finderKeyCommand(std::uint16_t keyCode, std::uint64_t flags);

struct FinderCommandResult {
    // Paths made in the folder by a paste or move, in pasteboard order.
    std::vector<std::string> createdPaths;
    // One line per item that could not be handled; nothing else is changed for that item.
    std::vector<std::string> errors;
};

// Carries the command out in `folder` for `selection`; a name already taken in the folder gets a free one,
// nothing is overwritten and nothing is lost. Free names: a copy of an item from the same folder is
// "name copy.ext", then "name copy 2.ext", ...; an item from elsewhere keeps its name, else takes "name 2.ext",
// "name 3.ext", ... (a folder's name is never split at a dot). Moving an item into its own folder leaves it
// there; a folder is never copied or moved into itself.
FinderCommandResult performFinderKeyCommand(FinderKeyCommand command, const std::string& folder,
    const std::vector<std::string>& selection, NSPasteboard& pasteboard);
