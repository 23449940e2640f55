#pragma once

#include "Value.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Process-wide logging switches, both off at start and never persisted.
extern std::atomic<bool> QZ_LOG_RELEASE; // logging is on
extern std::atomic<bool> QZ_LOG_MORE; // lines also carry the caller's function, line and file name

// The mark in front of a log line.
class __QZLogStyle {
public:
    enum class Kind { Number, Emoji, Default, Success, Failure, Warning, Flag };

    __QZLogStyle() = default;
    static __QZLogStyle number(std::int64_t value) { return { Kind::Number, value, {} }; }
    static __QZLogStyle emoji(std::string text) { return { Kind::Emoji, 0, std::move(text) }; }
    static __QZLogStyle success() { return { Kind::Success, 0, {} }; }
    static __QZLogStyle failure() { return { Kind::Failure, 0, {} }; }
    static __QZLogStyle warning() { return { Kind::Warning, 0, {} }; }
    static __QZLogStyle flag() { return { Kind::Flag, 0, {} }; }

    Kind kind() const { return m_kind; }
    // The mark text; empty for none.
    std::string mark() const;

private:
    __QZLogStyle(Kind kind, std::int64_t number, std::string emoji)
        : m_kind(kind)
        , m_number(number)
        , m_emoji(std::move(emoji))
    {
    }

    Kind m_kind { Kind::Default };
    std::int64_t m_number { 0 };
    std::string m_emoji;
};

// Renders the items into one line (collections and byte buffers readably) and writes it to the system
// log while QZ_LOG_RELEASE is on; does nothing at all while it is off. Any thread; never fails.
void QZLog(const std::vector<Value>& items, const __QZLogStyle& style, std::string_view file, std::string_view function,
    int line);

// QZLOG(items...): logs with the default style and the call site's position; the items are not even
// built while logging is off.
#define QZLOG(...)                                                                                                     \
    do {                                                                                                               \
        if (QZ_LOG_RELEASE.load(std::memory_order_relaxed))                                                            \
            QZLog({ __VA_ARGS__ }, __QZLogStyle {}, __FILE__, __func__, __LINE__);                                     \
    } while (false)
