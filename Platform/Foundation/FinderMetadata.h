#pragma once

#include "NSError.h"
#include "Value.h"

#include <optional>
#include <string>

// The Finder metadata that Linux file systems lack, kept in "user." extended attributes of the item:
// the hidden flag, the hidden-extension flag, a custom icon and a settable creation date. Symbolic links
// are followed. A file system without user extended attributes is an error (ENOTSUP), never a silent
// success. An icon too large for the file system's attribute space is kept in the per-user icon store
// (Library/Caches/FinderIcons, named by its SHA-256) and the attribute holds its name.
namespace FinderMetadata {

// Reads give false / nullopt when the attribute is absent; nullopt results with `error` filled on failure.
std::optional<bool> isHidden(const std::string& path, NSError* error = nullptr);
bool setHidden(const std::string& path, bool hidden, NSError* error = nullptr);

std::optional<bool> isExtensionHidden(const std::string& path, NSError* error = nullptr);
bool setExtensionHidden(const std::string& path, bool hidden, NSError* error = nullptr);

// The icon bytes; an empty optional inside when the item has no custom icon.
std::optional<std::optional<Data>> customIcon(const std::string& path, NSError* error = nullptr);
// nullopt removes the custom icon.
bool setCustomIcon(const std::string& path, const std::optional<Data>& icon, NSError* error = nullptr);

// The creation date set with setCreationDate, else none.
std::optional<std::optional<Date>> creationDate(const std::string& path, NSError* error = nullptr);
bool setCreationDate(const std::string& path, Date date, NSError* error = nullptr);

} // namespace FinderMetadata
