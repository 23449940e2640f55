#include "FinderFileCommands.h"

#include "CGEvent.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSString.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::uint16_t kKeyC = 8;
constexpr std::uint16_t kKeyV = 9;
constexpr CGEventFlags kModifiers
    = kCGEventFlagMaskShift | kCGEventFlagMaskControl | kCGEventFlagMaskAlternate | kCGEventFlagMaskCommand;

// A path with symbolic links and "." / ".." resolved as far as it exists, for comparing locations.
std::string canonical(const std::string& path)
{
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? NSString::standardizingPath(path) : resolved.string();
}

bool isSameOrInside(const std::string& path, const std::string& folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && (folder == "/" || path[folder.size()] == '/'));
}

// The n-th candidate name for an item called `name` in the folder. A copy of an item of the same folder is
// named as the Finder names duplicates: "name copy.ext", then "name copy 2.ext", ... Items from elsewhere keep
// their name when it is free, and otherwise take the Finder's "keep both" form: "name 2.ext", "name 3.ext", ...
// Folders keep dots in their names whole.
std::string candidateName(const std::string& name, bool isDirectory, bool duplicate, int attempt)
{
    if (attempt == 0 && !duplicate)
        return name;
    auto extension = isDirectory ? std::string() : NSString::pathExtension(name);
    auto base = extension.empty() ? name : NSString::deletingPathExtension(name);
    std::string suffix;
    if (duplicate)
        suffix = attempt == 0 ? " copy" : " copy " + std::to_string(attempt + 1);
    else
        suffix = " " + std::to_string(attempt + 1);
    return base + suffix + (extension.empty() ? "" : "." + extension);
}

std::string reason(const NSError& error)
{
    return error.localizedDescription.empty() ? "error " + std::to_string(error.code) : error.localizedDescription;
}

// Copies or moves one item into the folder under the first free name; nothing is ever replaced.
void transfer(const std::string& source, const std::string& folder, bool move, FinderCommandResult& result)
{
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(source, &isDirectory)) {
        result.errors.push_back(source + ": no such item");
        return;
    }
    auto sourceLocation = canonical(source);
    auto folderLocation = canonical(folder);
    if (isDirectory && isSameOrInside(folderLocation, sourceLocation)) {
        result.errors.push_back(source + ": a folder cannot be put inside itself");
        return;
    }
    bool sameFolder = canonical(NSString::deletingLastPathComponent(sourceLocation)) == folderLocation;
    if (move && sameFolder)
        return; // already there: the Finder leaves it where it is
    auto name = NSString::lastPathComponent(source);
    // Names are tried in order; one taken in the meantime by someone else is skipped the same way.
    constexpr int kAttempts = 10000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto destination
            = NSString::appendingPathComponent(folder, candidateName(name, isDirectory, sameFolder, attempt));
        if (manager->fileExistsAtPath(destination) || std::filesystem::is_symlink(destination))
            continue;
        NSError error;
        bool done = move ? manager->moveItemAtPath(source, destination, &error)
                         : manager->copyItemAtPath(source, destination, &error);
        if (done) {
            result.createdPaths.push_back(destination);
            return;
        }
        if (error.domain == NSCocoaErrorDomain && error.code == NSFileManager::kMoveLeftItemsInSource) {
            result.createdPaths.push_back(destination); // what was copied is there; the rest stayed
            result.errors.push_back(reason(error));
            return;
        }
        if (error.code == EEXIST || error.code == ENOTEMPTY)
            continue;
        result.errors.push_back(source + ": " + reason(error));
        return;
    }
    result.errors.push_back(source + ": no free name in " + folder);
}

} // namespace

std::optional<FinderKeyCommand> finderKeyCommand(std::uint16_t keyCode, std::uint64_t flags)
{
    auto modifiers = flags & kModifiers;
    bool command = modifiers == kCGEventFlagMaskCommand;
    bool commandOption = modifiers == (kCGEventFlagMaskCommand | kCGEventFlagMaskAlternate);
    if (keyCode == kKeyC && command)
        return FinderKeyCommand::copy;
    if (keyCode == kKeyC && commandOption)
        return FinderKeyCommand::copyPaths;
    if (keyCode == kKeyV && command)
        return FinderKeyCommand::paste;
    if (keyCode == kKeyV && commandOption)
        return FinderKeyCommand::move;
    return std::nullopt;
}

FinderCommandResult performFinderKeyCommand(FinderKeyCommand command, const std::string& folder,
    const std::vector<std::string>& selection, NSPasteboard& pasteboard)
{
    FinderCommandResult result;
    switch (command) {
    case FinderKeyCommand::copy: {
        if (selection.empty())
            return result;
        std::vector<std::shared_ptr<NSURL>> urls;
        for (auto& path : selection)
            urls.push_back(NSURL::fileURLWithPath(path));
        pasteboard.clearContents();
        if (!pasteboard.writeObjects(urls))
            result.errors.push_back("the pasteboard could not be written");
        return result;
    }
    case FinderKeyCommand::copyPaths: {
        if (selection.empty())
            return result;
        std::string text;
        for (auto& path : selection)
            text += (text.empty() ? "" : "\n") + path;
        pasteboard.clearContents();
        if (!pasteboard.setString(text))
            result.errors.push_back("the pasteboard could not be written");
        return result;
    }
    case FinderKeyCommand::paste:
    case FinderKeyCommand::move: {
        bool isDirectory = false;
        if (!NSFileManager::defaultManager()->fileExistsAtPath(folder, &isDirectory) || !isDirectory) {
            result.errors.push_back(folder + ": no such folder");
            return result;
        }
        for (auto& url : pasteboard.readURLs()) {
            if (url && url->isFileURL())
                transfer(url->path(), folder, command == FinderKeyCommand::move, result);
        }
        return result;
    }
    }
    return result;
}
