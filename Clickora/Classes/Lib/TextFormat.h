#pragma once

#include <string>
#include <string_view>

// Every occurrence of `target` replaced, left to right; an empty target changes nothing.
std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement);
// The format with its first "%@" replaced by the argument (a looked-up format that lacks it comes back as is).
std::string formatWith(std::string_view format, std::string_view argument);
