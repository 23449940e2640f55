/*
 * Implements stateless path, UTF-8/UTF-16, percent-encoding and case operations on byte strings.
 * The path functions work on raw bytes: most first fold slashes or split into components, then cut
 * or rejoin the result, and the two that expand "~" or resolve links also consult the user
 * database and the file system. Nearly everything that reads text as characters steps through it
 * with one shared decoder, which moves forward at least one byte even on malformed input, so those
 * loops end and agree on where a character starts. Case mapping alone hands the decoding to ICU.
 */
#include "NSString.h"

#include "NSCharacterSet.h"
#include "PlatformPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Result of one decoding step. A length of 1 together with U+FFFD marks a malformed byte, since a
// genuine U+FFFD in the text takes three bytes; callers rely on that pair to tell the two apart.
struct Decoded {
    char32_t scalar;
    std::size_t length;
};

// One scalar at `position`; a byte that starts no well-formed sequence decodes alone as U+FFFD.
Decoded decodeAt(std::string_view text, std::size_t position)
{
    // The cast matters because char may be signed; without it bytes from 0x80 up could compare as
    // negative. The caller must pass a position below the size, as the lead byte is read
    // unchecked.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(position);
    if (lead < 0x80)
        return { lead, 1 };
    std::size_t length;
    char32_t scalar;
    char32_t minimum;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII, and leads
    // above 0xF4 because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        scalar = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        scalar = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        scalar = lead & 0x07;
        minimum = 0x10000;
    } else
        return { kReplacementCharacter, 1 };
    // A sequence cut off by the end of the text consumes just its lead byte, so its remaining
    // bytes are each decoded again and each count as one malformed byte.
    if (position + length > text.size())
        return { kReplacementCharacter, 1 };
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char continuation = byte(position + i);
        if ((continuation & 0xC0) != 0x80)
            return { kReplacementCharacter, 1 };
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        scalar = (scalar << 6) | (continuation & 0x3F);
    }
    // Rejects what the lead byte alone can't rule out: overlong forms (E0 80 80 gives 0, below the
    // minimum 0x800), values past the Unicode range, and encoded surrogates.
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return { kReplacementCharacter, 1 };
    return { scalar, length };
}

std::size_t unitsOf(char32_t scalar) { return scalar >= 0x10000 ? 2 : 1; }

// Folds repeated slashes and drops a trailing slash (the root stays "/").
std::string fixingSlashes(std::string_view path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        result += c;
    }
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Expects a path already through fixingSlashes; with a trailing slash the result would be the size
// of the string, an empty component.
std::size_t startOfLastComponent(const std::string& fixed)
{
    auto slash = fixed.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension (after its dot) in a fixed path, or npos. A leading dot (hidden file) and
// ".." start no extension.
std::size_t startOfExtension(const std::string& fixed)
{
    std::size_t start = startOfLastComponent(fixed);
    std::string_view last = std::string_view(fixed).substr(start);
    // Needs its own test because the last dot of ".." is at index 1, so the leading-dot check
    // below would not catch it.
    if (last == "..")
        return std::string::npos;
    auto dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string::npos;
    // For "a.tar.gz" the last dot is at 5 and the result is 6, giving "gz". A name ending in a dot
    // yields the string's size, which is a present but empty extension, not npos.
    return start + dot + 1;
}

// Empty pieces are skipped, so leading, repeated and trailing slashes leave no trace; callers that
// care whether the path was absolute must check that separately.
std::vector<std::string> splitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t position = 0;
    while (position <= path.size()) {
        auto slash = path.find('/', position);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > position)
            parts.emplace_back(path.substr(position, end - position));
        if (slash == std::string_view::npos)
            break;
        position = slash + 1;
    }
    return parts;
}

// With no parts the result is "/" for an absolute path and empty for a relative one.
std::string joinComponents(const std::vector<std::string>& parts, bool absolute)
{
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    return result;
}

std::optional<std::string> homeOfUser(const std::string& user)
{
    if (user.empty())
        return PlatformPaths::homeDirectory();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no fixed size, hence the fallback. The strings that
    // entry points to live in this buffer, so the directory is copied out before the buffer goes
    // away.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace

bool NSString::isPlainFileName(std::string_view name)
{
    // The explicit length 2 makes the NUL part of the searched set; built from the literal alone,
    // the view would end at it and hold only "/".
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string NSString::lastPathComponent(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    // Covers the empty path and the root, whose last component is "/" itself; the cut below would
    // give an empty string for it.
    if (fixed.size() <= 1)
        return fixed;
    return fixed.substr(startOfLastComponent(fixed));
}

std::string NSString::pathExtension(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    auto start = startOfExtension(fixed);
    return start == std::string::npos ? std::string() : fixed.substr(start);
}

std::string NSString::deletingLastPathComponent(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    if (fixed.empty() || fixed == "/")
        return fixed;
    auto start = startOfLastComponent(fixed);
    if (start == 0)
        return "";
    // The parent of "/a" is the root, so its slash has to stay; deeper paths lose the slash before
    // the last component.
    if (start == 1)
        return "/";
    return fixed.substr(0, start - 1);
}

std::string NSString::deletingPathExtension(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    auto start = startOfExtension(fixed);
    // Subtracting 1 removes the dot too: "a.tar.gz" becomes "a.tar".
    return start == std::string::npos ? fixed : fixed.substr(0, start - 1);
}

std::vector<std::string> NSString::pathComponents(std::string_view path)
{
    std::vector<std::string> result;
    if (path.empty())
        return result;
    if (path.front() == '/')
        result.emplace_back("/");
    for (auto& part : splitComponents(path))
        result.push_back(std::move(part));
    // "/a/b/" gives "/", "a", "b", "/". The size check keeps a bare root from being listed twice.
    if (path.back() == '/' && result.size() > 1)
        result.emplace_back("/");
    return result;
}

std::string NSString::appendingPathComponent(std::string_view path, std::string_view component)
{
    std::string joined(path);
    // No slash is added beside an empty side, so appending "b" to an empty path stays relative. A
    // component that starts with "/" produces a double slash, which the folding reduces to one.
    if (!joined.empty() && !component.empty())
        joined += '/';
    joined += component;
    return fixingSlashes(joined);
}

std::optional<std::string> NSString::appendingPathExtension(std::string_view path, std::string_view extension)
{
    auto fixed = fixingSlashes(path);
    if (fixed.empty() || fixed == "/" || extension.find('/') != std::string_view::npos)
        return std::nullopt;
    return fixed + "." + std::string(extension);
}

std::string NSString::expandingTildeInPath(std::string_view path)
{
    if (path.empty() || path.front() != '~')
        return fixingSlashes(path);
    auto slash = path.find('/');
    // For "~user/x" the slash is at 5 and the name is the 4 characters after the tilde; for "~"
    // and "~/x" the name is empty, which homeOfUser takes as the current home directory.
    std::string user(path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    auto home = homeOfUser(user);
    if (!home)
        return fixingSlashes(path);
    std::string rest = slash == std::string_view::npos ? std::string() : std::string(path.substr(slash));
    return fixingSlashes(*home + rest);
}

std::string NSString::abbreviatingWithTildeInPath(std::string_view path)
{
    auto fixed = fixingSlashes(path);
    auto home = fixingSlashes(PlatformPaths::homeDirectory());
    // With a root or empty home, abbreviation is skipped, as nearly any absolute path would
    // otherwise qualify.
    if (home.empty() || home == "/")
        return fixed;
    if (fixed == home)
        return "~";
    // The character after the prefix must be a slash; otherwise a home of "/home/user" would also
    // match "/home/user2".
    if (fixed.size() > home.size() && fixed.compare(0, home.size(), home) == 0 && fixed[home.size()] == '/')
        return "~" + fixed.substr(home.size());
    return fixed;
}

std::string NSString::standardizingPath(std::string_view path)
{
    auto expanded = expandingTildeInPath(path);
    bool absolute = !expanded.empty() && expanded.front() == '/';
    std::vector<std::string> parts;
    for (auto& part : splitComponents(expanded)) {
        if (part == ".")
            continue;
        // At the root ".." has nothing to remove and is dropped, so "/../a" becomes "/a". In a
        // relative path it is kept, because the directory it leads out of isn't known.
        if (part == ".." && absolute) {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return joinComponents(parts, absolute);
}

// Walks the components from the root, keeping in resolved a prefix whose links have already been
// replaced. A link's target goes back onto the pending stack, so links inside targets are resolved
// as well. Components that don't exist are kept as written.
std::string NSString::resolvingSymlinksInPath(std::string_view path)
{
    auto expanded = expandingTildeInPath(path);
    if (expanded.empty() || expanded.front() != '/')
        return standardizingPath(expanded);

    std::vector<std::string> pending = splitComponents(expanded);
    std::reverse(pending.begin(), pending.end()); // a stack: next component at the back
    std::vector<std::string> resolved;
    int linksFollowed = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".")
            continue;
        // Since resolved holds real directories by now, ".." leads to the parent of a link's
        // target, not to the parent of the link's own name.
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        auto candidate = joinComponents(resolved, true);
        struct stat info { };
        // lstat examines the link itself, where stat would follow it. The limit of 40 makes link
        // cycles end; once it is reached, further components are appended without being looked up.
        if (linksFollowed >= 40 || lstat(candidate.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            continue;
        std::string target(PATH_MAX, '\0');
        auto length = readlink(candidate.c_str(), target.data(), target.size());
        if (length <= 0)
            continue;
        target.resize(static_cast<std::size_t>(length));
        ++linksFollowed;
        // The link's name gives way to its target, and a relative target is read from the
        // directory holding the link. With "/a/l" pointing to "../b", resolved drops to "a", then
        // ".." empties it and "b" gives "/b".
        resolved.pop_back();
        if (target.front() == '/')
            resolved.clear();
        auto targetParts = splitComponents(target);
        // Pushed in reverse so that the target's first component is popped next, ahead of what
        // remained of the original path.
        for (auto it = targetParts.rbegin(); it != targetParts.rend(); ++it)
            pending.push_back(*it);
    }
    return joinComponents(resolved, true);
}

namespace {

// Undecodable bytes become the replacement character, or with `escapeBytes` their surrogate escapes.
std::u16string utf16Of(std::string_view text, bool escapeBytes)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        auto [scalar, length] = decodeAt(text, position);
        if (escapeBytes && scalar == kReplacementCharacter && length == 1)
            scalar = 0xDC00 + static_cast<unsigned char>(text[position]); // 0x80–0xFF: ASCII always decodes
        position += length;
        if (scalar >= 0x10000) {
            // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper ten bits 0x3D give
            // D83D and lower ten bits 0x200 give DE00.
            scalar -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (scalar >> 10));
            result += static_cast<char16_t>(0xDC00 + (scalar & 0x3FF));
        } else
            result += static_cast<char16_t>(scalar);
    }
    return result;
}

} // namespace

std::u16string NSString::utf16(std::string_view text) { return utf16Of(text, false); }

std::u16string NSString::utf16EscapingBytes(std::string_view bytes) { return utf16Of(bytes, true); }

std::optional<char> NSString::escapedByte(char32_t unit)
{
    if (unit < 0xDC80 || unit > 0xDCFF)
        return std::nullopt;
    return static_cast<char>(unit - 0xDC00);
}

// Surrogate escapes are lone surrogates too and come out as U+FFFD, so a caller that wants the
// original bytes back has to use escapedByte on those units instead.
std::string NSString::utf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // The pair test comes first, so only surrogates without a partner reach the replacement
        // branch. D83D DE00 joins to 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra increment
        // skips the low half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUTF8(result, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF)
            appendUTF8(result, kReplacementCharacter);
        else
            appendUTF8(result, unit);
    }
    return result;
}

std::size_t NSString::utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t position = 0; position < text.size();) {
        auto [scalar, length] = decodeAt(text, position);
        position += length;
        units += unitsOf(scalar);
    }
    return units;
}

bool NSString::isValidUTF8(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        auto [scalar, length] = decodeAt(text, position);
        if (scalar == kReplacementCharacter && length == 1)
            return false;
        position += length;
    }
    return true;
}

std::vector<char32_t> NSString::scalars(std::string_view text)
{
    std::vector<char32_t> result;
    result.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        auto [scalar, length] = decodeAt(text, position);
        position += length;
        result.push_back(scalar);
    }
    return result;
}

// An offset inside a character isn't detected: the continuation byte found there decodes alone as
// U+FFFD with length 1.
std::pair<char32_t, std::size_t> NSString::scalarAt(std::string_view text, std::size_t byteOffset)
{
    auto [scalar, length] = decodeAt(text, byteOffset);
    return { scalar, length };
}

// The scalar isn't validated: a surrogate would be written as three bytes that decodeAt rejects,
// which is why utf8 replaces lone ones before calling. As an example, 0x20AC is written as E2 82
// AC.
void NSString::appendUTF8(std::string& out, char32_t scalar)
{
    if (scalar < 0x80)
        out += static_cast<char>(scalar);
    else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

std::optional<std::size_t> NSString::byteOffset(std::string_view text, std::size_t utf16Offset)
{
    std::size_t units = 0;
    std::size_t position = 0;
    while (units < utf16Offset && position < text.size()) {
        auto [scalar, length] = decodeAt(text, position);
        position += length;
        units += unitsOf(scalar);
    }
    // A two-unit character can step over the target: in "a" followed by U+1F600, offset 2 moves
    // the count from 1 to 3, so there is no matching byte offset. Running out of text also ends
    // here.
    if (units != utf16Offset)
        return std::nullopt;
    return position;
}

std::optional<std::size_t> NSString::utf16Offset(std::string_view text, std::size_t byteOffset)
{
    std::size_t units = 0;
    std::size_t position = 0;
    while (position < byteOffset && position < text.size()) {
        auto [scalar, length] = decodeAt(text, position);
        position += length;
        units += unitsOf(scalar);
    }
    // Same overshoot test in bytes: offset 1 in a two-byte character stops at position 2 and is
    // refused.
    if (position != byteOffset)
        return std::nullopt;
    return units;
}

std::optional<std::pair<std::size_t, std::size_t>> NSString::byteRange(std::string_view text, NSRange range)
{
    // Written as a subtraction so that a huge length can't wrap around and pass as a small range.
    if (range.location > NSNotFound || range.length > NSNotFound - range.location)
        return std::nullopt;
    auto start = byteOffset(text, range.location);
    if (!start)
        return std::nullopt;
    // Counting restarts at the range's first byte, so this value is already a length in bytes, not
    // an end position in the whole text.
    auto end = byteOffset(text.substr(*start), range.length);
    if (!end)
        return std::nullopt;
    return std::make_pair(*start, *end);
}

std::string NSString::percentEncodingBytes(std::string_view bytes, const NSCharacterSet& allowed)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are escaped without asking the set, because one byte of a multi-byte
        // character isn't a character to look up. The percent sign gets no special handling: it
        // stays bare if the set contains it, and decoding would then read it as the start of an
        // escape.
        if (byte < 0x80 && allowed.characterIsMember(byte))
            result += c;
        else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
        }
    }
    return result;
}

std::optional<std::string> NSString::stringByAddingPercentEncodingWithAllowedCharacters(
    std::string_view text, const NSCharacterSet& allowed)
{
    if (!isValidUTF8(text))
        return std::nullopt;
    return percentEncodingBytes(text, allowed);
}

std::optional<std::string> NSString::percentDecodingBytes(std::string_view text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Missing digits at the end of the text count as invalid, so "%4" fails the whole call.
        // "%41" gives 4 * 16 + 1 = 65, the letter A. A plus sign is copied unchanged.
        int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return result;
}

std::optional<std::string> NSString::stringByRemovingPercentEncoding(std::string_view text)
{
    auto decoded = percentDecodingBytes(text);
    // Validity can only be judged on the complete result, as one character may be spread over
    // several escapes, such as "%C3%A9".
    if (!decoded || !isValidUTF8(*decoded))
        return std::nullopt;
    return decoded;
}

namespace {

std::string caseMapped(std::string_view text, bool upper)
{
    // ICU maps whole strings, so the result may differ in length from the input. Malformed bytes
    // turn into U+FFFD during this conversion and can't be recovered from the result.
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size())));
    if (upper)
        unicode.toUpper(icu::Locale::getRoot());
    else
        unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

} // namespace

std::string NSString::uppercaseString(std::string_view text) { return caseMapped(text, true); }
std::string NSString::lowercaseString(std::string_view text) { return caseMapped(text, false); }
