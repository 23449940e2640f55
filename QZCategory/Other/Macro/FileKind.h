#pragma once

#include "UTType.h"

#include <string>
#include <vector>

// Folder and file-kind tests on paths. A file package such as an application bundle is a folder for the
// folder tests. The kind of a file is judged by its name extension (lower-cased) alone; folders, missing
// items and names without an extension are of no kind.

// An item exists at the path (links followed) and it is a folder.
bool IsDirectory(const std::string& path);
// The same answer as IsDirectory: packages count as folders here too.
bool IsDirectoryNotPackage(const std::string& path);
// The file's type conforms to one of the identifiers (tested in order; unknown identifiers are skipped).
bool File(const std::string& path, const std::vector<std::string>& isAnyOfTypes);
// The file's type conforms to one of the type values (a name of its own: a braced list of identifier texts
// would otherwise also match a vector of type values through its iterator-pair constructor).
bool FileIsAnyOfUTTypes(const std::string& path, const std::vector<UTType>& isAnyOfTypes);
bool FileIsType(const std::string& path, const std::string& type);
bool FileIsType(const std::string& path, const UTType& type);
