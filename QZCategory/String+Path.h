#pragma once

#include "NSURL.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path operations on paths held as plain strings, their URLs, and the shell quoting of a path. None
// changes its argument; all may run on any thread.
namespace String {

std::string pathExtension(std::string_view path);
std::string lastPathComponent(std::string_view path);
std::string deletingPathExtension(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::vector<std::string> pathComponents(std::string_view path);
std::string resolvingSymlinksInPath(std::string_view path);
std::string appendingPathComponent(std::string_view path, std::string_view component);
// Nothing when the combination is refused (the empty path, for one).
std::optional<std::string> appendingPathExtension(std::string_view path, std::string_view extension);

// A file URL for the path, always made (a relative path is taken against the current directory).
std::shared_ptr<NSURL> fileUrl(std::string_view path);
// The text parsed as a URL string; nullptr when it is no valid URL.
std::shared_ptr<NSURL> url(std::string_view text);

// The path as one single-quoted shell word that stands for exactly the text: each "'" becomes "'\''".
std::string shellFilePath(std::string_view path);
// The paths written in a pasted text of shell words, split by the POSIX quoting rules alone (single
// quotes, double quotes, backslash); nothing is expanded and nothing is run. Each word is split at its
// line breaks and empty pieces are dropped. A text that ends inside a quotation gives the empty list.
std::vector<std::string> parseFilePaths(std::string_view text);

} // namespace String
