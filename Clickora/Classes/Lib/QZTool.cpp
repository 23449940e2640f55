/*
 * Answers what a path is, whether a URL is an archive and which name is still free, and passes
 * links to the opener set in MenuModelServices. Kind and type questions are wrapped in a lambda
 * that does the real lookup: a current FileFacts is given the lambda, and without one it runs
 * directly. isArchiveFile rests on fileConforms, and both rest on the same folder test.
 */
#include "QZTool.h"

#include "FileFacts.h"
#include "MenuModelServices.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "QZLog.h"
#include "UTType.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::string lowercased(std::string text)
{
    // tolower is undefined for negative values other than EOF, which a signed char gives for UTF-8
    // bytes above 0x7F, hence the unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What is at the path, following symbolic links: one look at the file system per path and menu.
FileFacts::Kind kindOfPath(const std::string& path)
{
    auto ask = [&] {
        bool directory = false;
        if (!NSFileManager::defaultManager()->fileExistsAtPath(path, &directory))
            return FileFacts::Kind::missing;
        return directory ? FileFacts::Kind::directory : FileFacts::Kind::file;
    };
    auto* facts = FileFacts::current();
    return facts ? facts->kind(path, ask) : ask();
}

bool isDirectoryPath(const std::string& path) { return kindOfPath(path) == FileFacts::Kind::directory; }

} // namespace

void openUrl(const std::string& text)
{
    QZLOG("打开链接: " + NSURL::loggableString(text));
    if (!NSURL::URLWithString(text))
        return;
    // With no opener set, the call ends after its log line.
    if (auto& open = MenuModelServices::shared().openURL)
        open(text);
}

bool isDirectory(const NSURL& url) { return isDirectoryPath(url.path()); }

bool fileConforms(const NSURL& url, const std::string& typeIdentifier)
{
    auto path = url.path();
    auto ask = [&] {
        // A folder named "a.zip" stops here; a missing path passes and is judged by its extension.
        if (isDirectoryPath(path))
            return false;
        auto identifier = UTTypeCreatePreferredIdentifierForTag(
            kUTTagClassFilenameExtension, lowercased(NSString::pathExtension(path)));
        return identifier && UTTypeConformsTo(*identifier, typeIdentifier);
    };
    auto* facts = FileFacts::current();
    return facts ? facts->conforms(path, typeIdentifier, ask) : ask();
}

bool isArchiveFile(const NSURL& url)
{
    static const std::array<std::string, 7> exclusions { "xlsx", "docx", "pptx", "dmg", "iso", "pkg", "apk" };
    if (isDirectory(url))
        return false;
    auto extension = lowercased(NSString::pathExtension(url.path()));
    // The extension is already lower-cased, so "DOCX" is caught too and new entries must be lower
    // case.
    if (std::find(exclusions.begin(), exclusions.end(), extension) != exclusions.end())
        return false;
    return fileConforms(url, kUTTypeArchive) || fileConforms(url, kUTTypeZipArchive);
}

std::string availableFilePath(const std::string& path)
{
    auto kind = kindOfPath(path);
    std::string base = path;
    std::string extension;
    // Only a folder keeps its dots: folder "v1.2" gives "v1.2 2", while file "a.txt" gives "a
    // 2.txt".
    if (kind != FileFacts::Kind::directory) {
        base = NSString::deletingPathExtension(path);
        extension = NSString::pathExtension(path);
    }
    std::string candidate = path;
    // The condition tests the latest candidate, so a missing path skips the loop and comes back
    // unchanged.
    for (std::uint64_t counter = 2; kind != FileFacts::Kind::missing; ++counter) {
        candidate = base + " " + std::to_string(counter);
        if (!extension.empty())
            candidate += "." + extension;
        kind = kindOfPath(candidate);
    }
    return candidate;
}
