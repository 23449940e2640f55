#pragma once

#include "NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An immutable URL: parsed as an RFC 3986 URI reference, or made from a file-system path. Values are
// shared (std::shared_ptr) and compare equal by their absolute string; any thread.
class NSURL : public NSObject {
public:
    // The parts of a URL as written, escapes kept.
    struct Parts {
        std::optional<std::string> scheme;
        // Present when the URL has an authority ("//...", possibly empty).
        std::optional<std::string> userInfo;
        std::optional<std::string> host;
        std::optional<std::string> port;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;

        bool hasAuthority() const { return host.has_value(); }
        // The URL text these parts make.
        std::string compose() const;
    };
    // Nothing when the text is no URI reference (characters outside the grammar, malformed escapes,
    // a bad scheme or port).
    static std::optional<Parts> parse(std::string_view text);

    // Nothing for the empty text and for a text that is no valid URL.
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // A "file://" URL for the path, taken relative to the current directory when it is relative. A path
    // ending in "/" or naming an existing directory gets a trailing "/". Every byte outside the path's
    // unescaped set is percent-encoded, so path() gives the path back byte for byte.
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path);
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);
    static std::shared_ptr<NSURL> URLWithParts(Parts parts);
    // The URL text as it may be logged: the password of the user information and the values of query items
    // whose names speak of a secret (password, passwd, pwd, secret, token, key) become "***". Works on any
    // text, parsed or not.
    static std::string loggableString(std::string_view text);

    const std::string& absoluteString() const { return m_absoluteString; }
    const Parts& parts() const { return m_parts; }
    const std::optional<std::string>& scheme() const { return m_parts.scheme; }
    // Percent-decoded; nothing when there is no authority or the host is empty.
    std::optional<std::string> host() const;
    std::optional<int> port() const;
    // Percent-decoded, without a trailing "/" (the root excepted).
    std::string path() const;
    const std::string& percentEncodedPath() const { return m_parts.path; }
    const std::optional<std::string>& query() const { return m_parts.query; }
    const std::optional<std::string>& fragment() const { return m_parts.fragment; }
    bool isFileURL() const;
    bool hasDirectoryPath() const { return !m_parts.path.empty() && m_parts.path.back() == '/'; }
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    // The component is percent-encoded ("/" kept); a file URL of an existing directory gets a trailing "/".
    std::shared_ptr<NSURL> URLByAppendingPathComponent(std::string_view component) const;
    std::shared_ptr<NSURL> URLByDeletingLastPathComponent() const;

    bool isEqual(const NSURL& other) const { return m_absoluteString == other.m_absoluteString; }
    std::string description() const override { return m_absoluteString; }

    explicit NSURL(Parts parts);

private:
    Parts m_parts;
    std::string m_absoluteString;
};

inline bool operator==(const NSURL& a, const NSURL& b) { return a.isEqual(b); }
