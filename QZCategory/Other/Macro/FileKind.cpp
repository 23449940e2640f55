/*
 * Answers folder and file-kind questions by combining a look at the disk with a lookup of the
 * name's extension. The file tests first reduce the path to the extension of an existing item that
 * is not a folder, and an empty result ends the test with false. The extension then becomes a
 * type, which is compared with the wanted types by conformance rather than equality, so a wanted
 * parent type also matches its subtypes. No state is kept between calls.
 */
#include "FileKind.h"

#include "NSFileManager.h"
#include "NSProcessInfo.h"
#include "String+Path.h"
#include "UTType.h"

#include <algorithm>

namespace {

// The path's extension, lower-cased; "" when there is none.
std::string lowerCasedExtension(const std::string& path)
{
    auto extension = String::pathExtension(path);
    // Folds A to Z only, whatever the locale: "PDF" becomes "pdf", and the bytes of UTF-8 letters
    // stay as they are.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    return extension;
}

// The extension of an existing file that is not a folder; "" otherwise.
std::string extensionOfExistingFile(const std::string& path)
{
    bool isDirectory = false;
    // The call has to come first, since it fills in the flag that the second operand reads.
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

bool IsDirectoryNotPackage(const std::string& path)
{
    if (!IsDirectory(path))
        return false;
    auto extension = lowerCasedExtension(path);
    if (extension.empty())
        return true;
    // A folder is a package when its extension names a type that conforms to the package type.
    auto type = UTType::typeWithFilenameExtension(extension, kUTTypeDirectory);
    auto packageType = UTType::typeWithIdentifier("com.apple.package");
    return !(type && packageType && type->conformsTo(*packageType));
}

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
            // A resolved type decides alone: without a match the answer is false, and the tag
            // lookup below is not tried.
            return false;
        }
    }
    // Reached before macOS 11, or when the extension gave no type above; this path works on
    // identifier strings instead of type values.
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
