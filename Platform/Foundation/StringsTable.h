#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Reads the platform's localised strings tables: the old-style text form ("key" = "value"; with comments,
// escapes and unquoted simple words) in UTF-8 or UTF-16 with a byte-order mark, or a binary or XML
// property-list dictionary of strings.
namespace StringsTable {

using Entries = std::map<std::string, std::string>;

// The table's entries; nullopt when the bytes are not a well-formed table (nothing partial is returned).
std::optional<Entries> parse(std::string_view bytes);

// Reads and parses a file; an empty table when the file is missing or malformed.
Entries load(const std::string& path);

} // namespace StringsTable
