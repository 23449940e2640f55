#pragma once

#include "Value.h"

#include <optional>
#include <string>
#include <vector>

// The selection of one click, handed from the menu to the application under a one-time token that the
// hand-off URL carries in its "selection" query item. The group suite's "FinderSyncSelectedUrls" holds a
// dictionary from token to that click's list of paths: each click adds its own entry, so rapid clicks never
// replace each other's selection, and the application takes exactly the entry its URL names. A value left
// by a hand-off that never completed is never taken by another click; entries older than an hour are dropped
// by the next click. Any thread.
class SelectionHandOff {
public:
    static constexpr const char* kSelectedUrlsKey = "FinderSyncSelectedUrls";
    static constexpr const char* kTokenQueryItem = "selection";

    // Stores the paths under a new token and returns it; nullopt (logged) when they could not be stored.
    static std::optional<std::string> store(const std::vector<std::string>& paths);
    // Takes the paths stored under the token and removes the entry: nullopt (logged) when no entry has that
    // token. An entry that is not a list of strings gives the empty list; paths that are not absolute or
    // hold NUL are dropped with a log line.
    static std::optional<std::vector<std::string>> take(const std::string& token);
    // The value stored for a hand-off URL's token, left in place; nullopt when the URL carries no token or
    // nothing is stored under it.
    static std::optional<Value> pendingValue(const std::string& url);
};
