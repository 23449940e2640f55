#pragma once

#include <string>

namespace String {

// The translation of the English wording `key` from the main bundle's default strings table, in the
// bundle's chosen localisation; the key itself when there is none. The comment plays no part.
std::string local(const std::string& key);
std::string local(const std::string& key, const std::string& comment);

} // namespace String
