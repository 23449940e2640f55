/*
 * Takes a URL apart or builds one up, holding every part percent-encoded in a single NSURL::Parts
 * value. Parsing is left to NSURL::parse; getters decode what is stored, and most setters encode
 * with the set that fits their part. Setters do not reject bad combinations: string() does that at
 * the end, by composing the text and parsing it again, and URL() depends on its verdict.
 */
#include "NSURLComponents.h"

#include "NSCharacterSet.h"
#include "NSString.h"

namespace {

std::string decodedOrAsWritten(const std::string& text)
{
    auto decoded = NSString::stringByRemovingPercentEncoding(text);
    return decoded ? *decoded : text;
}

std::string encoded(std::string_view text, const NSCharacterSet& allowed)
{
    return NSString::percentEncodingBytes(text, allowed);
}

// Names and values of query items: the query's own set without "&", "=" and "+". The platform leaves
// these three as they are; this project escapes them so that a value can never add or split an item,
// and so that a "+" is never read as a blank by a form decoder. "#" is outside the query set already.
const NSCharacterSet& queryItemAllowed()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid.
    static const NSCharacterSet set
        = NSCharacterSet::URLQueryAllowedCharacterSet().setByRemovingCharactersInString("&=+");
    return set;
}

} // namespace

std::shared_ptr<NSURLComponents> NSURLComponents::componentsWithString(std::string_view text)
{
    // The empty text parses, so unlike NSURL::URLWithString this gives empty components for it,
    // ready to be filled by the setters.
    auto parts = NSURL::parse(text);
    if (!parts)
        return nullptr;
    auto components = makeObject<NSURLComponents>();
    components->m_parts = std::move(*parts);
    return components;
}

std::shared_ptr<NSURLComponents> NSURLComponents::componentsWithURL(const NSURL& url)
{
    auto components = makeObject<NSURLComponents>();
    components->m_parts = url.parts();
    return components;
}

std::optional<std::string> NSURLComponents::host() const
{
    if (!m_parts.host)
        return std::nullopt;
    return decodedOrAsWritten(*m_parts.host);
}

// Empty text keeps an authority with an empty host, while an absent host removes it. If a port or
// user information remains without a host, string() returns nothing.
void NSURLComponents::setHost(std::optional<std::string> host)
{
    if (host)
        m_parts.host = encoded(*host, NSCharacterSet::URLHostAllowedCharacterSet());
    else
        m_parts.host.reset();
}

std::optional<int> NSURLComponents::port() const
{
    if (!m_parts.port)
        return std::nullopt;
    return std::stoi(*m_parts.port);
}

void NSURLComponents::setPort(std::optional<int> port)
{
    // A negative port clears the port. A ten-digit one is stored, but string() then returns
    // nothing, because parse accepts nine digits at most.
    if (port && *port >= 0)
        m_parts.port = std::to_string(*port);
    else
        m_parts.port.reset();
}

std::string NSURLComponents::path() const { return decodedOrAsWritten(m_parts.path); }

// Expects unescaped text: a "%" in the input is itself escaped, so "%20" is stored as "%2520".
void NSURLComponents::setPath(std::string_view path)
{
    m_parts.path = encoded(path, NSCharacterSet::URLPathAllowedCharacterSet());
}

std::optional<std::string> NSURLComponents::query() const
{
    if (!m_parts.query)
        return std::nullopt;
    // Decoding the whole query turns "a=1%262" into "a=1&2", which hides where items end;
    // queryItems() splits before it decodes for this reason.
    return decodedOrAsWritten(*m_parts.query);
}

std::optional<std::vector<NSURLQueryItem>> NSURLComponents::queryItems() const
{
    // No query gives nothing, an empty query gives an empty list, and setQueryItems keeps the same
    // distinction when writing.
    if (!m_parts.query)
        return std::nullopt;
    std::vector<NSURLQueryItem> items;
    if (m_parts.query->empty())
        return items;
    std::string_view query = *m_parts.query;
    while (true) {
        auto ampersand = query.find('&');
        // "a=1&b&c=" gives a with "1", b without a value and c with an empty value. When no "&" or
        // "=" is found, substr receives npos and takes all that is left.
        auto pair = query.substr(0, ampersand);
        auto equals = pair.find('=');
        NSURLQueryItem item;
        item.name = decodedOrAsWritten(std::string(pair.substr(0, equals)));
        if (equals != std::string_view::npos)
            item.value = decodedOrAsWritten(std::string(pair.substr(equals + 1)));
        items.push_back(std::move(item));
        if (ampersand == std::string_view::npos)
            break;
        query = query.substr(ampersand + 1);
    }
    return items;
}

void NSURLComponents::setQueryItems(std::optional<std::vector<NSURLQueryItem>> items)
{
    if (!items) {
        m_parts.query.reset();
        return;
    }
    std::string query;
    for (const auto& item : *items) {
        // The address comparison finds the first item. Testing the text alone is not enough: after
        // a first item with an empty name and no value it is still empty, and the separator would
        // be lost.
        if (!query.empty() || &item != &items->front())
            query += '&';
        query += encoded(item.name, queryItemAllowed());
        if (item.value)
            query += "=" + encoded(*item.value, queryItemAllowed());
    }
    m_parts.query = std::move(query);
}

std::optional<std::string> NSURLComponents::fragment() const
{
    if (!m_parts.fragment)
        return std::nullopt;
    return decodedOrAsWritten(*m_parts.fragment);
}

void NSURLComponents::setFragment(std::optional<std::string> fragment)
{
    if (fragment)
        m_parts.fragment = encoded(*fragment, NSCharacterSet::URLFragmentAllowedCharacterSet());
    else
        m_parts.fragment.reset();
}

std::optional<std::string> NSURLComponents::string() const
{
    const auto& path = m_parts.path;
    // Host "h" with path "a" would compose to "//ha" and read back as host "ha".
    if (m_parts.hasAuthority() && !path.empty() && path.front() != '/')
        return std::nullopt;
    // Without a host, path "//a/b" would read back as host "a" with path "/b".
    if (!m_parts.hasAuthority() && path.starts_with("//"))
        return std::nullopt;
    // compose() writes these two only after a host, so they would silently vanish from the text.
    if ((m_parts.userInfo || m_parts.port) && !m_parts.hasAuthority())
        return std::nullopt;
    auto text = m_parts.compose();
    // The text must read back as the same parts (a bad scheme, or a colon in a first relative segment,
    // would not).
    auto reparsed = NSURL::parse(text);
    // This also covers setPercentEncodedQuery, which stores its text as given: a query containing
    // "#" reads back shorter and is refused.
    if (!reparsed || reparsed->scheme != m_parts.scheme || reparsed->host != m_parts.host
        || reparsed->path != m_parts.path || reparsed->query != m_parts.query)
        return std::nullopt;
    return text;
}

std::shared_ptr<NSURL> NSURLComponents::URL() const
{
    auto text = string();
    if (!text)
        return nullptr;
    // Components with nothing set compose to an empty text, which string() lets through.
    if (text->empty())
        return nullptr;
    return NSURL::URLWithParts(m_parts);
}
