#pragma once

#include "NSError.h"
#include "NSURL.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

enum NSURLBookmarkCreationOptions : std::uint64_t {
    NSURLBookmarkCreationWithSecurityScope = 1 << 11,
};
enum NSURLBookmarkResolutionOptions : std::uint64_t {
    NSURLBookmarkResolutionWithoutUI = 1 << 8,
    NSURLBookmarkResolutionWithSecurityScope = 1 << 10,
};

// Bookmarks of files and folders: data that finds an item again in a later run (by its path and file
// identity). On this platform the security scope is bookkeeping only: starting access grants nothing the
// user could not already do; file permissions alone decide. Any thread.
struct SecurityScopedBookmark {
    // Fails for a URL that is not a file URL or names no existing item.
    static std::optional<Data> bookmarkData(const NSURL& url, std::uint64_t options, NSError* error = nullptr);
    // The item's URL; isStale tells that another item now sits at the recorded path (make a new bookmark).
    // Fails for data that is no bookmark and for an item that is gone.
    static std::shared_ptr<NSURL> resolve(
        const Data& data, std::uint64_t options, bool* isStale = nullptr, NSError* error = nullptr);

    // True for a file URL of an existing item; the path is noted as in use until stopped.
    static bool startAccessing(const NSURL& url);
    static void stopAccessing(const NSURL& url);
    static std::set<std::string> pathsInUseForTesting();
    static void resetForTesting();
};
