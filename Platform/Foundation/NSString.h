#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSCharacterSet;

// The platform's not-found location of a range.
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(std::numeric_limits<long>::max());

// A span of a text: location and length, counted in UTF-16 code units as the platform counts.
struct NSRange {
    std::size_t location { 0 };
    std::size_t length { 0 };

    std::size_t end() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};

// The platform's string operations on texts held as UTF-8 std::string: path operations with Foundation's
// rules, and the UTF-16 view the platform's ranges and offsets are counted in. Stateless; any thread.
//
// Bytes that are not UTF-8 count as one replacement character (one UTF-16 unit) each wherever the text is
// read as characters; the path operations work on bytes and keep them as they are.
struct NSString {
    // Path operations. Repeated slashes are folded and a trailing slash is ignored (the root excepted).
    static std::string lastPathComponent(std::string_view path);
    static std::string pathExtension(std::string_view path);
    static std::string deletingLastPathComponent(std::string_view path);
    static std::string deletingPathExtension(std::string_view path);
    // A name that stays one item of its folder: not empty, not "." or "..", and without "/" or NUL.
    static bool isPlainFileName(std::string_view name);
    // A leading "/" and a trailing "/" are components of their own.
    static std::vector<std::string> pathComponents(std::string_view path);
    static std::string appendingPathComponent(std::string_view path, std::string_view component);
    // Nothing when the path is empty or the root, or the extension holds a "/".
    static std::optional<std::string> appendingPathExtension(std::string_view path, std::string_view extension);
    // "~" and "~/..." name the home directory, "~user/..." that user's; an unknown user leaves the path as it is.
    static std::string expandingTildeInPath(std::string_view path);
    static std::string abbreviatingWithTildeInPath(std::string_view path);
    // Tilde expanded, empty and "." components removed, ".." folded in absolute paths.
    static std::string standardizingPath(std::string_view path);
    // As standardizingPath, with every symbolic link of an absolute path resolved.
    static std::string resolvingSymlinksInPath(std::string_view path);

    // Percent-encoding. Every UTF-8 byte of a character outside the set is written as "%XX" (upper-case
    // hex). Nothing when the text is not UTF-8.
    static std::optional<std::string> stringByAddingPercentEncodingWithAllowedCharacters(
        std::string_view text, const NSCharacterSet& allowed);
    // Nothing when an escape is malformed or the decoded bytes are not UTF-8.
    static std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);
    // The byte forms behind the two above, for texts that are byte strings (file-system paths): every byte
    // that is no ASCII member of the set is escaped; decoding yields the bytes, UTF-8 or not.
    static std::string percentEncodingBytes(std::string_view bytes, const NSCharacterSet& allowed);
    static std::optional<std::string> percentDecodingBytes(std::string_view text);

    // Case mapping by the Unicode rules, independent of the locale ("ß" upper-cases to "SS").
    static std::string uppercaseString(std::string_view text);
    static std::string lowercaseString(std::string_view text);

    // UTF-8 <-> UTF-16.
    static std::u16string utf16(std::string_view text);
    // Unpaired surrogates become the replacement character.
    static std::string utf8(std::u16string_view text);
    // UTF-16 of a byte string: each byte that is no part of a UTF-8 character becomes the lone surrogate
    // U+DC80–U+DCFF (its "surrogate escape"), which no text yields, so `escapedByte` undoes it exactly.
    static std::u16string utf16EscapingBytes(std::string_view bytes);
    // The byte behind a surrogate escape; nothing for any other code unit.
    static std::optional<char> escapedByte(char32_t unit);
    static std::size_t utf16Length(std::string_view text);
    static bool isValidUTF8(std::string_view text);
    // The Unicode scalars of the text.
    static std::vector<char32_t> scalars(std::string_view text);
    // The scalar starting at a byte offset below the text's size, and its length in bytes.
    static std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t byteOffset);
    static void appendUTF8(std::string& out, char32_t scalar);

    // The byte offset of a UTF-16 offset; nothing when it lies past the end or inside a character.
    static std::optional<std::size_t> byteOffset(std::string_view text, std::size_t utf16Offset);
    // The UTF-16 offset of a byte offset; nothing when it lies past the end or inside a character.
    static std::optional<std::size_t> utf16Offset(std::string_view text, std::size_t byteOffset);
    // The byte range (offset, length) of a UTF-16 range; nothing when either end is no character boundary.
    static std::optional<std::pair<std::size_t, std::size_t>> byteRange(std::string_view text, NSRange range);
};
