#pragma once

#include "NSError.h"
#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

// Keys of an item's attribute dictionary (attributesOfItemAtPath / setAttributes).
inline constexpr const char* NSFileSize = "NSFileSize"; // unsigned integer, bytes
inline constexpr const char* NSFileType = "NSFileType"; // one of the NSFileType* texts
inline constexpr const char* NSFileCreationDate = "NSFileCreationDate"; // Date
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate"; // Date
inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions"; // integer, e.g. 0644
inline constexpr const char* NSFileOwnerAccountID = "NSFileOwnerAccountID"; // unsigned integer
inline constexpr const char* NSFileReferenceCount = "NSFileReferenceCount"; // unsigned integer
inline constexpr const char* NSFileExtensionHidden = "NSFileExtensionHidden"; // Boolean

inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";

// ApplicationScripts: the main bundle's own folder of Library/Application Scripts (none without an identifier).
enum class NSSearchPathDirectory { Document, Library, Caches, ApplicationSupport, ApplicationScripts };
enum class NSSearchPathDomainMask { User };

// The well-known folders of the user domain, under the platform's locations (home and Library folder).
// With expandTilde false the home folder is written as "~".
std::vector<std::string> NSSearchPathForDirectoriesInDomains(
    NSSearchPathDirectory directory, NSSearchPathDomainMask domain, bool expandTilde);

// Real file operations on the local file system. Paths are byte strings: blanks, quotes, newlines and
// non-UTF-8 bytes pass through unchanged. Failures return false / nullopt and fill `error` when given
// (NSPOSIXErrorDomain, code = errno). Copy and move never replace an existing destination, and a failed
// copy or move leaves the source as it was. Thread-safe: the object holds no state.
class NSFileManager : public NSObject {
public:
    // The error code of a move that left items in its source (see moveItemAtPath).
    static constexpr long kMoveLeftItemsInSource = 1;

    static std::shared_ptr<NSFileManager> defaultManager();

    // Whether an item exists (symbolic links followed); isDirectory receives whether it is a folder.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;

    // Attributes honoured: NSFilePosixPermissions (folders otherwise get 0755 less the umask). With
    // intermediates an existing folder is success; without, an existing item is an error.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
        const Dictionary& attributes = {}, NSError* error = nullptr) const;
    // Writes the file in one step (temporary file + rename), replacing an existing file as the platform does.
    // Attributes honoured: NSFilePosixPermissions (default 0644 less the umask).
    bool createFileAtPath(const std::string& path, const Data& contents, const Dictionary& attributes = {},
        NSError* error = nullptr) const;
    std::optional<Data> contentsAtPath(const std::string& path) const;
    // Names in the folder, without "." and "..", sorted bytewise.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(
        const std::string& path, NSError* error = nullptr) const;

    // Copies a file, folder (recursively) or symbolic link (as a link), with permissions, dates and the
    // "user." extended attributes, under a hidden temporary name beside the destination that the complete
    // copy is renamed from; the destination is never replaced. A partial copy is removed on failure.
    bool copyItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr) const;
    // Renames; across file systems copies (as copyItemAtPath does) and, once the copy is complete, removes
    // only what it copied and what has not changed since. When anything else stayed in the source the move
    // fails with kMoveLeftItemsInSource (NSCocoaErrorDomain): the destination holds the copy, the source the rest.
    bool moveItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr) const;
    // Removes a file, a link (not its target) or a folder with everything in it.
    bool removeItemAtPath(const std::string& path, NSError* error = nullptr) const;
    // A hard link for files; folders are copied, as the platform does.
    bool linkItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr) const;
    bool createSymbolicLinkAtPath(
        const std::string& path, const std::string& destination, NSError* error = nullptr) const;
    std::optional<std::string> destinationOfSymbolicLinkAtPath(const std::string& path, NSError* error = nullptr) const;

    // The item itself (a final symbolic link is not followed).
    std::optional<Dictionary> attributesOfItemAtPath(const std::string& path, NSError* error = nullptr) const;
    // Applies NSFilePosixPermissions, NSFileModificationDate, NSFileCreationDate and NSFileExtensionHidden;
    // other keys are ignored. Stops at the first failure.
    bool setAttributes(const Dictionary& attributes, const std::string& path, NSError* error = nullptr) const;

    // The name the file viewer shows: the last path component with ":" shown as "/", without its extension
    // when the item's extension is hidden.
    std::string displayNameAtPath(const std::string& path) const;

    bool isReadableFileAtPath(const std::string& path) const;
    bool isWritableFileAtPath(const std::string& path) const;
    bool isExecutableFileAtPath(const std::string& path) const;
    // The containing folder is writable (and, in a sticky folder, the item or folder is ours).
    bool isDeletableFileAtPath(const std::string& path) const;

    // TMPDIR, else /tmp; no trailing "/".
    std::string temporaryDirectory() const;
    // The paths of NSSearchPathForDirectoriesInDomains with the tilde expanded.
    std::vector<std::string> URLsForDirectory(NSSearchPathDirectory directory, NSSearchPathDomainMask domain) const;
    // The first folder of the kind as a folder URL, created when asked; nullptr with the error when the
    // platform has none or it cannot be created.
    std::shared_ptr<NSURL> URLForDirectory(
        NSSearchPathDirectory directory, NSSearchPathDomainMask domain, bool create, NSError* error = nullptr) const;
    // The shared container of an application group (created when missing); nullopt for an unusable name.
    std::optional<std::string> containerURLForSecurityApplicationGroupIdentifier(const std::string& group) const;
};
