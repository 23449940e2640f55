/*
 * Decides who answers a modal dialog and whether an answer to a panel is acceptable. current()
 * hands out the installed presenter or falls back to one console presenter made on demand, and the
 * mutex covers both choices. refusalOf() checks the chosen URLs against the panel's options and
 * the file system; the text it returns is the reason for refusing, so an empty optional means
 * acceptance.
 */
#include "Presenter.h"

#include "ConsolePresenter.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "UTType.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <mutex>
#include <strings.h>

namespace {

std::mutex presenterMutex;
std::shared_ptr<Presenter> installedPresenter;

// Matches by extension first, ignoring case, then by type conformance: with "public.image"
// allowed, photo.png passes because its type conforms to it. A path without an extension fails
// unless the list is empty.
bool isAllowedType(const std::string& path, const std::vector<std::string>& allowedTypes)
{
    if (allowedTypes.empty())
        return true;
    auto extension = NSString::pathExtension(path);
    if (extension.empty())
        return false;
    for (auto& allowed : allowedTypes) {
        if (strcasecmp(allowed.c_str(), extension.c_str()) == 0)
            return true;
        auto allowedType = UTType::typeWithIdentifier(allowed);
        if (!allowedType)
            continue;
        auto type = UTType::typeWithFilenameExtension(extension, kUTTypeItem);
        if (type && (*type == *allowedType || type->conformsTo(*allowedType)))
            return true;
    }
    return false;
}

std::string typeList(const std::vector<std::string>& types) { return fmt::format("{}", fmt::join(types, ", ")); }

}

std::shared_ptr<Presenter> Presenter::current()
{
    std::lock_guard lock(presenterMutex);
    if (installedPresenter)
        return installedPresenter;
    // Nobody answers: the dialog is printed and takes its answer from the file named by
    // $PLATFORM_PRESENTER_ANSWERS (a line per question, as typed at a console), else its default.
    static auto unattended = [] {
        // Runs once, on the first call with nothing installed, so later changes of the variable
        // have no effect. The input stays -1 when the variable is unset or empty, or when the file
        // cannot be opened.
        int input = -1;
        if (const char* answers = std::getenv("PLATFORM_PRESENTER_ANSWERS"); answers && *answers)
            input = ::open(answers, O_RDONLY | O_CLOEXEC);
        return std::make_shared<ConsolePresenter>(ConsolePresenter::Options { input, &std::cout });
    }();
    return unattended;
}

void Presenter::setCurrent(std::shared_ptr<Presenter> presenter)
{
    std::lock_guard lock(presenterMutex);
    // The replaced presenter may be destroyed here with the mutex held, so its destructor must not
    // call current() or setCurrent().
    installedPresenter = std::move(presenter);
}

std::optional<std::string> PanelPresentation::refusalOf(const std::vector<std::shared_ptr<NSURL>>& urls) const
{
    auto& fileManager = *NSFileManager::defaultManager();
    if (kind == Kind::save && urls.size() != 1)
        return fmt::format("a save panel answers one URL, not {}", urls.size());
    if (kind == Kind::open && urls.size() > 1 && !allowsMultipleSelection)
        return fmt::format("the panel chooses one item, not {}", urls.size());
    for (auto& url : urls) {
        if (!url || !url->isFileURL())
            return fmt::format("{} is no file URL", url ? url->absoluteString() : std::string("(null)"));
        auto path = url->path();
        bool isDirectory = false;
        bool exists = fileManager.fileExistsAtPath(path, &isDirectory);
        // A bundle the panel allows by its extension ("app") is chosen as one file, as packages are.
        if (kind == Kind::open && isDirectory && !allowedFileTypes.empty() && isAllowedType(path, allowedFileTypes))
            isDirectory = false;
        // Saving needs only the parent folder: a new name passes and so does an existing plain
        // file, but an existing folder of that name is refused.
        if (kind == Kind::save) {
            bool parentIsDirectory = false;
            auto parent = NSString::deletingLastPathComponent(path);
            if (!fileManager.fileExistsAtPath(parent, &parentIsDirectory) || !parentIsDirectory)
                return fmt::format("the folder {} does not exist", parent);
            if (exists && isDirectory)
                return fmt::format("{} is a folder", path);
        } else {
            if (!exists)
                return fmt::format("{} does not exist", path);
            if (isDirectory && !canChooseDirectories)
                return fmt::format("{} is a folder, and the panel chooses no folders", path);
            if (!isDirectory && !canChooseFiles)
                return fmt::format("{} is a file, and the panel chooses no files", path);
        }
        // Folders skip the type check; only the kind checks above apply to them.
        if (!isDirectory && !isAllowedType(path, allowedFileTypes))
            return fmt::format("{} is none of the allowed types ({})", path, typeList(allowedFileTypes));
    }
    return std::nullopt;
}
