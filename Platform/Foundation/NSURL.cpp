/*
 * Splits URL text into parts, checks each against its permitted characters, and builds immutable
 * URL objects from them. URLWithString goes through parse; the path-based and derived-URL
 * functions fill a Parts value themselves. Both routes end in the constructor, which composes the
 * absolute string once. Parts are stored percent-encoded, and host() and path() decode on each
 * call. loggableString works on raw text and does not use the parser.
 */
#include "NSURL.h"
#include <cctype>

#include "NSCharacterSet.h"
#include "NSString.h"

#include <cctype>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelimiter(unsigned char c)
{
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ','
        || c == ';' || c == '=';
}
// "/" is left out on purpose: parse adds it for the path, and adds "/" and "?" for the query and
// fragment.
bool isPathCharacter(unsigned char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@'; }

// True when every character is allowed or part of a well-formed "%XX" escape.
template <typename Allowed> bool isValidPart(std::string_view text, Allowed allowed)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must exist. In "a%2" the sign is at 1 and 1 + 2 reaches the size 3, so
            // the part is refused; in "%2F" 0 + 2 stays below 3.
            if (i + 2 >= text.size())
                return false;
            if (!std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
            // Lands on the second digit; the loop's own increment then moves past the escape.
            i += 2;
        } else if (!allowed(c))
            return false;
    }
    // Empty text gets here too, so an empty path, query or host is valid.
    return true;
}

bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front())))
        return false;
    for (char c : scheme) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool isValidHost(std::string_view host)
{
    // Inside brackets only the character set is checked, not the grouping of an address. "[]"
    // fails the size test, and "%" is refused here.
    if (!host.empty() && host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (char c : host.substr(1, host.size() - 2)) {
            auto u = static_cast<unsigned char>(c);
            if (!std::isxdigit(u) && c != ':' && c != '.' && !isUnreserved(u) && !isSubDelimiter(u))
                return false;
        }
        return true;
    }
    // A colon is not accepted without brackets: "a:b:80" loses ":80" as its port in parse, and the
    // remaining "a:b" is refused here.
    return isValidPart(host, [](unsigned char c) { return isUnreserved(c) || isSubDelimiter(c); });
}

std::string currentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size()))
        return "/";
    // getcwd ends the path with a NUL inside the larger buffer; without this cut the padding would
    // become part of the path.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// Joins without resolving "." or "..": "../a" in "/tmp" gives "/tmp/../a". The result is never
// empty, which fileURLWithPath relies on when it calls back().
std::string absolutePath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    if (path.empty())
        return currentDirectory();
    return currentDirectory() + "/" + std::string(path);
}

bool isExistingDirectory(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string NSURL::Parts::compose() const
{
    std::string text;
    if (scheme)
        text += *scheme + ":";
    if (host) {
        text += "//";
        if (userInfo)
            text += *userInfo + "@";
        text += *host;
        if (port)
            text += ":" + *port;
    }
    text += path;
    if (query)
        text += "?" + *query;
    if (fragment)
        text += "#" + *fragment;
    return text;
}

std::optional<NSURL::Parts> NSURL::parse(std::string_view text)
{
    Parts parts;
    std::string_view rest = text;

    // The order of the cuts matters. A fragment may contain "?", and a query may contain ":" and
    // "/", so both go before the scheme is looked for; otherwise the colon in "a?t=1:2" would be
    // taken for the end of a scheme.
    auto fragmentStart = rest.find('#');
    if (fragmentStart != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(fragmentStart + 1));
        rest = rest.substr(0, fragmentStart);
    }
    auto queryStart = rest.find('?');
    if (queryStart != std::string_view::npos) {
        parts.query = std::string(rest.substr(queryStart + 1));
        rest = rest.substr(0, queryStart);
    }
    auto colon = rest.find(':');
    // "mailto:x" has no "/" before its colon, so "mailto" is the scheme. In "a/b:c" the slash
    // comes first and the colon stays in the path.
    if (colon != std::string_view::npos && rest.substr(0, colon).find('/') == std::string_view::npos) {
        // A colon in the first segment either ends a scheme or makes the text no URI reference.
        auto scheme = rest.substr(0, colon);
        if (!isValidScheme(scheme))
            return std::nullopt;
        parts.scheme = std::string(scheme);
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        auto authorityEnd = rest.find('/');
        auto authority = rest.substr(0, authorityEnd);
        rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
        // Splitting at the last "@" leaves any earlier one in the user information, where the
        // check below refuses it.
        auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            auto userInfo = authority.substr(0, at);
            if (!isValidPart(
                    userInfo, [](unsigned char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; }))
                return std::nullopt;
            parts.userInfo = std::string(userInfo);
            authority = authority.substr(at + 1);
        }
        auto portColon = authority.rfind(':');
        // A "]" after the last colon means the colon belongs to a bracketed host: "[::1]" has no
        // port, while "[::1]:80" has port 80.
        if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
            auto port = authority.substr(portColon + 1);
            for (char c : port)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return std::nullopt;
            // Nine digits at most keep the value within a 32-bit int, so std::stoi in port()
            // cannot overflow on parsed text. This is no check against the range of real port
            // numbers.
            if (port.size() > 9)
                return std::nullopt;
            if (!port.empty())
                parts.port = std::string(port);
            authority = authority.substr(0, portColon);
        }
        if (!isValidHost(authority))
            return std::nullopt;
        parts.host = std::string(authority);
    }
    // After an authority the rest is either empty or starts with "/", because the authority ran up
    // to the first slash.
    if (!isValidPart(rest, [](unsigned char c) { return isPathCharacter(c) || c == '/'; }))
        return std::nullopt;
    parts.path = std::string(rest);
    // Query and fragment were cut off unchecked. A second "?" stays in the query, but a second "#"
    // ends up in the fragment and is refused.
    auto queryCharacter = [](unsigned char c) { return isPathCharacter(c) || c == '/' || c == '?'; };
    if (parts.query && !isValidPart(*parts.query, queryCharacter))
        return std::nullopt;
    if (parts.fragment && !isValidPart(*parts.fragment, queryCharacter))
        return std::nullopt;
    return parts;
}

// m_parts is declared before m_absoluteString and so is filled first. compose() must run on the
// member, since the parameter has been moved from by then.
NSURL::NSURL(Parts parts)
    : m_parts(std::move(parts))
    , m_absoluteString(m_parts.compose())
{
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text)
{
    // The empty text would parse as a relative reference with an empty path, so it needs its own
    // refusal.
    if (text.empty())
        return nullptr;
    auto parts = parse(text);
    if (!parts)
        return nullptr;
    return makeObject<NSURL>(std::move(*parts));
}

// Takes the parts without checking them; NSURLComponents::URL() runs them through string() before
// calling this.
std::shared_ptr<NSURL> NSURL::URLWithParts(Parts parts) { return makeObject<NSURL>(std::move(parts)); }

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path)
{
    std::string absolute = absolutePath(path);
    // A trailing "/" settles the question without asking the file system. An empty path stands for
    // the current directory, which the second test recognises.
    bool isDirectory = (!path.empty() && path.back() == '/') || isExistingDirectory(absolute);
    return fileURLWithPath(absolute, isDirectory);
}

// Goes by the flag and does not look at the disk. With isDirectory false, a trailing "/" already
// in the path stays.
std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path, bool isDirectory)
{
    std::string absolute = absolutePath(path);
    if (isDirectory && absolute.back() != '/')
        absolute += '/';
    Parts parts;
    parts.scheme = "file";
    parts.host = "";
    parts.path = NSString::percentEncodingBytes(absolute, NSCharacterSet::URLPathAllowedCharacterSet());
    return makeObject<NSURL>(std::move(parts));
}

std::optional<std::string> NSURL::host() const
{
    if (!m_parts.host || m_parts.host->empty())
        return std::nullopt;
    auto decoded = NSString::percentDecodingBytes(*m_parts.host);
    return decoded ? decoded : m_parts.host;
}

std::optional<int> NSURL::port() const
{
    if (!m_parts.port)
        return std::nullopt;
    return std::stoi(*m_parts.port);
}

std::string NSURL::path() const
{
    std::string path = m_parts.path;
    // Removes one slash before decoding, so "/a//" gives "/a/", and an escaped slash at the end is
    // kept as part of the name.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto decoded = NSString::percentDecodingBytes(path);
    return decoded ? *decoded : path;
}

bool NSURL::isFileURL() const
{
    // parse keeps the scheme's case, so "FILE" has to match as well.
    if (!m_parts.scheme || m_parts.scheme->size() != 4)
        return false;
    std::string lower;
    for (char c : *m_parts.scheme)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "file";
}

std::string NSURL::lastPathComponent() const { return NSString::lastPathComponent(path()); }
std::string NSURL::pathExtension() const { return NSString::pathExtension(path()); }

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component) const
{
    Parts parts = m_parts;
    if (parts.path.empty() && parts.hasAuthority())
        parts.path = "/";
    if (!parts.path.empty() && parts.path.back() != '/')
        parts.path += '/';
    std::string_view trimmed = component;
    while (!trimmed.empty() && trimmed.front() == '/')
        trimmed.remove_prefix(1);
    parts.path += NSString::percentEncodingBytes(trimmed, NSCharacterSet::URLPathAllowedCharacterSet());
    // Only file URLs touch the disk here. The check needs the decoded path, because the stored one
    // is escaped.
    if (isFileURL() && !parts.path.empty() && parts.path.back() != '/') {
        auto decoded = NSString::percentDecodingBytes(parts.path);
        if (decoded && isExistingDirectory(*decoded))
            parts.path += '/';
    }
    return makeObject<NSURL>(std::move(parts));
}

// "/a/b/" loses its trailing slash and is then cut after the last remaining one, giving "/a/". The
// root stays "/", and a lone relative "a" becomes empty.
std::shared_ptr<NSURL> NSURL::URLByDeletingLastPathComponent() const
{
    Parts parts = m_parts;
    std::string& path = parts.path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return makeObject<NSURL>(std::move(parts));
}

namespace {

// Ignores case and matches anywhere in the name, so "accessToken" counts, and so does "monkey"
// because it contains "key".
bool namesSecret(std::string_view name)
{
    std::string lower;
    for (unsigned char c : name)
        lower += static_cast<char>(std::tolower(c));
    for (auto* word : { "password", "passwd", "pwd", "secret", "token", "key" }) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

std::string NSURL::loggableString(std::string_view text)
{
    std::string result(text);
    // user:password@ in the authority.
    auto schemeEnd = result.find("://");
    if (schemeEnd != std::string::npos) {
        auto authorityStart = schemeEnd + 3;
        auto authorityEnd = result.find_first_of("/?#", authorityStart);
        auto authority = result.substr(
            authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
        auto at = authority.rfind('@');
        auto colon = at == std::string::npos ? std::string::npos : authority.find(':');
        if (colon != std::string::npos && colon < at)
            result.replace(authorityStart + colon + 1, at - colon - 1, "***");
    }
    // Searched only after the password is masked, since that replacement can shift positions. A
    // "?" inside a fragment counts too.
    auto queryStart = result.find('?');
    if (queryStart == std::string::npos)
        return result;
    auto fragment = result.find('#', queryStart);
    std::string query
        = result.substr(queryStart + 1, fragment == std::string::npos ? std::string::npos : fragment - queryStart - 1);
    std::string masked;
    std::size_t position = 0;
    // Items are copied in order with their separators: "a=1&token=x" becomes "a=1&token=***". An
    // item without "=" is copied as it is, and empty items are kept.
    while (true) {
        auto end = query.find('&', position);
        auto item = query.substr(position, end == std::string::npos ? std::string::npos : end - position);
        auto equals = item.find('=');
        if (equals != std::string::npos && namesSecret(item.substr(0, equals)))
            item = item.substr(0, equals + 1) + "***";
        masked += item;
        if (end == std::string::npos)
            break;
        masked += '&';
        position = end + 1;
    }
    return result.substr(0, queryStart + 1) + masked + (fragment == std::string::npos ? "" : result.substr(fragment));
}
