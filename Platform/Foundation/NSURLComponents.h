#pragma once

#include "NSObject.h"
#include "NSURL.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One name-value pair of a URL's query; a value that is absent is written without "=".
struct NSURLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const NSURLQueryItem&) const = default;
};

// A mutable URL under construction, or a URL taken apart. Components are held percent-encoded; the
// plain accessors decode on read and encode on write. Owned by its creator; one thread at a time.
class NSURLComponents : public NSObject {
public:
    NSURLComponents() = default;
    // Nothing when the text is no valid URL.
    static std::shared_ptr<NSURLComponents> componentsWithString(std::string_view text);
    static std::shared_ptr<NSURLComponents> componentsWithURL(const NSURL& url);

    const std::optional<std::string>& scheme() const { return m_parts.scheme; }
    void setScheme(std::optional<std::string> scheme) { m_parts.scheme = std::move(scheme); }
    std::optional<std::string> host() const;
    void setHost(std::optional<std::string> host);
    std::optional<int> port() const;
    void setPort(std::optional<int> port);
    std::string path() const;
    void setPath(std::string_view path);
    const std::string& percentEncodedPath() const { return m_parts.path; }
    std::optional<std::string> query() const;
    const std::optional<std::string>& percentEncodedQuery() const { return m_parts.query; }
    void setPercentEncodedQuery(std::optional<std::string> query) { m_parts.query = std::move(query); }
    // The query split at "&" and at each pair's first "="; names and values percent-decoded (an escape
    // that does not decode is kept as written).
    std::optional<std::vector<NSURLQueryItem>> queryItems() const;
    void setQueryItems(std::optional<std::vector<NSURLQueryItem>> items);
    std::optional<std::string> fragment() const;
    void setFragment(std::optional<std::string> fragment);

    // The URL text, or nothing when the components make no valid URL.
    std::optional<std::string> string() const;
    // Nothing when the components make no valid URL: a scheme outside the grammar, a path that does not
    // start with "/" after an authority, a path starting with "//" without one.
    std::shared_ptr<NSURL> URL() const;

private:
    NSURL::Parts m_parts;
};
