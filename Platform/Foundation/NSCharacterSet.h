#pragma once

#include <functional>
#include <memory>
#include <string_view>

// A set of Unicode scalars, with the platform's named sets. An immutable value, cheap to copy; any thread.
class NSCharacterSet {
public:
    // Blanks and tabs: the space separators (Zs) and U+0009.
    static NSCharacterSet whitespaceCharacterSet();
    // U+000A to U+000D, U+0085, U+2028 and U+2029.
    static NSCharacterSet newlineCharacterSet();
    static NSCharacterSet whitespaceAndNewlineCharacterSet();
    // The characters a URL may hold unescaped in each part (all of them ASCII).
    static NSCharacterSet URLUserAllowedCharacterSet();
    static NSCharacterSet URLPasswordAllowedCharacterSet();
    static NSCharacterSet URLHostAllowedCharacterSet();
    static NSCharacterSet URLPathAllowedCharacterSet();
    static NSCharacterSet URLQueryAllowedCharacterSet();
    static NSCharacterSet URLFragmentAllowedCharacterSet();
    static NSCharacterSet characterSetWithCharactersInString(std::string_view characters);
    // Letters, marks and numbers (the Unicode categories L*, M* and N*); punctuation (P*); symbols (S*).
    static NSCharacterSet alphanumericCharacterSet();
    static NSCharacterSet punctuationCharacterSet();
    static NSCharacterSet symbolCharacterSet();

    bool characterIsMember(char32_t scalar) const { return m_contains(scalar); }

    NSCharacterSet invertedSet() const;
    NSCharacterSet setByRemovingCharactersInString(std::string_view characters) const;
    NSCharacterSet setByAddingCharactersInString(std::string_view characters) const;

private:
    explicit NSCharacterSet(std::function<bool(char32_t)> contains)
        : m_contains(std::move(contains))
    {
    }
    static NSCharacterSet asciiSet(std::string_view characters);

    std::function<bool(char32_t)> m_contains;
};
