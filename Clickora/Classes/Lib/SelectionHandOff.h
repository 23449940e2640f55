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
// by the next click. The click's store is its one durable write: the application remembers each token it took,
// so the same token is refused at once, and removes the taken entries from the file on a background queue
// shortly after, in one write for the takes that came meanwhile. An application ended before that leaves
// its entries to expire. Any thread.
class SelectionHandOff {
public:
    static constexpr const char* kSelectedUrlsKey = "FinderSyncSelectedUrls";
    static constexpr const char* kTokenQueryItem = "selection";
    // Seconds from a take until its entry is removed from the file.
    static constexpr double kRemovalDelay = 1;

    // Stores the paths under a new token and returns it; nullopt (logged) when they could not be stored.
    static std::optional<std::string> store(const std::vector<std::string>& paths);
    // Takes the paths stored under the token, once: nullopt (logged) when no entry has that token or it was
    // taken already. The entry's removal from the file follows kRemovalDelay later. An entry that is not a
    // list of strings gives the empty list; paths that are not absolute or hold NUL are dropped with a log line.
    static std::optional<std::vector<std::string>> take(const std::string& token);
    // Removes the entries taken so far from the file now, as the application does before it ends; false
    // (logged) when the file could not be written: they stay taken, and the next take's removal tries again.
    static bool removeTakenEntries();
    // The value stored for a hand-off URL's token, left in place; nullopt when the URL carries no token or
    // nothing is stored under it.
    static std::optional<Value> pendingValue(const std::string& url);
};
