#pragma once

#include "NSURL.h"

#include <string>

// The product's file and URL functions that both executables use. Any thread; no state.

// Logs the text, then opens it with the workspace when it parses as a URL.
void openUrl(const std::string& text);
// An item exists at the URL's path and is a folder (packages count as folders).
bool isDirectory(const NSURL& url);
// Not a folder, and the lower-cased extension names a type that conforms to the identifier; the name alone
// decides.
bool fileConforms(const NSURL& url, const std::string& typeIdentifier);
// Not a folder, not one of the office, disk-image, installer and Android package extensions, and an archive or
// zip archive by type.
bool isArchiveFile(const NSURL& url);
// The path itself when nothing exists there, else the first free "<base> N[.ext]" from N = 2.
std::string availableFilePath(const std::string& path);
