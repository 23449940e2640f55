#include "FileKind.h"

#include "NSFileManager.h"
#include "NSProcessInfo.h"

#include <algorithm>

namespace {

// The lower-cased text after the last "." of the last path component; "" when there is none.
std::string lowerCasedExtension(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto name = path.substr(path.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return {};
    auto extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    return extension;
}

// The extension of an existing file that is not a folder; "" otherwise.
std::string extensionOfExistingFile(const std::string& path)
{
    bool isDirectory = false;
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) || isDirectory)
        return {};
    return lowerCasedExtension(path);
}

} // namespace

bool IsDirectory(const std::string& path)
{
    bool isDirectory = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) && isDirectory;
}

bool IsDirectoryNotPackage(const std::string& path) { return IsDirectory(path); }

bool File(const std::string& path, const std::vector<std::string>& isAnyOfTypes)
{
    auto extension = extensionOfExistingFile(path);
    if (extension.empty())
        return false;
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 11, 0, 0 })) {
        if (auto type = UTType::typeWithFilenameExtension(extension, kUTTypeData)) {
            for (auto& identifier : isAnyOfTypes) {
                if (auto wanted = UTType::typeWithIdentifier(identifier); wanted && type->conformsTo(*wanted))
                    return true;
            }
            return false;
        }
    }
    auto identifier = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension);
    if (!identifier)
        return false;
    return std::any_of(isAnyOfTypes.begin(), isAnyOfTypes.end(),
        [&](const std::string& wanted) { return UTTypeConformsTo(*identifier, wanted); });
}

bool FileIsAnyOfUTTypes(const std::string& path, const std::vector<UTType>& isAnyOfTypes)
{
    auto extension = extensionOfExistingFile(path);
    if (extension.empty())
        return false;
    auto type = UTType::typeWithFilenameExtension(extension, kUTTypeData);
    if (!type)
        return false;
    return std::any_of(
        isAnyOfTypes.begin(), isAnyOfTypes.end(), [&](const UTType& wanted) { return type->conformsTo(wanted); });
}

bool FileIsType(const std::string& path, const std::string& type)
{
    return File(path, std::vector<std::string> { type });
}

bool FileIsType(const std::string& path, const UTType& type) { return FileIsAnyOfUTTypes(path, { type }); }
