#pragma once

#include "BinaryPropertyListForm.h"
#include "Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes one property list in the binary form ("bplist00") as the caller describes it, element by element,
// with no value tree in between: a container's elements come between its begin and end(), a dictionary's
// as key() then the value. Each object is written once complete (elements before their container, the top
// object last) and each distinct key (or sharedString text) once, shared by the containers holding it, which
// every reader of the form accepts; it decodes to the value the same description makes. A text holding NUL, a key out
// of place or more objects than announced fail the list, as PropertyList::encode refuses such a value. One thread.
class BinaryPropertyListBuilder {
public:
    // `maximumObjects`: at least the number of objects (containers, keys and scalars) the list will hold;
    // it sizes the references. `prefixSize` bytes are left free at the front of the result for the caller.
    explicit BinaryPropertyListBuilder(std::size_t maximumObjects, std::size_t prefixSize = 0);

    void beginArray() { begin(false); }
    void beginDictionary() { begin(true); }
    // Ends the innermost open container.
    void end();
    // The next key of the innermost dictionary; its value follows.
    void key(std::string_view name) { shared(name, true); }
    // A key (or shared text) told over and over, one of a schema's: after its first use in a list it is
    // referred to by what it remembers, with no lookup. One Key may serve several lists, one after the other.
    class Key {
    public:
        explicit constexpr Key(std::string_view name)
            : m_name(name)
        {
        }
        std::string_view name() const { return m_name; }

    private:
        friend class BinaryPropertyListBuilder;
        std::string_view m_name;
        std::uint64_t m_list { 0 };
        std::uint32_t m_index { 0 };
    };
    [[gnu::always_inline]] void key(Key& key)
    {
        if (key.m_list == m_serial && m_keyNext && !m_failed)
            return addElement(key.m_index);
        firstUse(key, true);
    }
    // A text value told over and over, as sharedString but with no lookup after its first use.
    [[gnu::always_inline]] void sharedString(Key& text)
    {
        if (text.m_list == m_serial && !m_keyNext && !m_failed && !m_open.empty())
            return addElement(text.m_index);
        firstUse(text, false);
    }
    // A text value that recurs where it lies (a literal, a name kept for the process's life): written once
    // and shared by every container holding it, as keys are.
    void sharedString(std::string_view text) { shared(text, false); }
    void string(std::string_view text)
    {
        if (!startObject(false))
            return;
        // Short ASCII texts, most of a menu, copied whole and checked eight bytes at a time: a byte of
        // 0x01...0x7F has neither its own high bit nor the one (byte - 1) sets.
        if (text.size() < 64) {
            constexpr std::uint64_t kLow = 0x0101010101010101, kHigh = 0x8080808080808080;
            auto* at = m_output.room(BinaryPropertyListForm::Output::kMarkerRoom + 64);
            at = BinaryPropertyListForm::Output::putMarker(at, 0x50, text.size());
            std::uint64_t bad = 0;
            std::size_t i = 0;
            for (; i + 8 <= text.size(); i += 8) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + i, 8);
                std::memcpy(at + i, &word, 8);
                bad |= (word - kLow) | word;
            }
            // The last bytes padded with 0x01; the padding lands in the room beyond the text.
            std::uint64_t rest = kLow;
            if (text.size() > i)
                std::memcpy(&rest, text.data() + i, text.size() - i);
            std::memcpy(at + i, &rest, 8);
            bad |= (rest - kLow) | rest;
            if (!(bad & kHigh)) {
                m_output.advance(at + text.size());
                finishObject();
                return;
            }
        }
        auto kind = BinaryPropertyListForm::textKind(text);
        if (kind == BinaryPropertyListForm::TextKind::holdingNul) {
            m_failed = true;
            return;
        }
        m_output.string(text, kind);
        finishObject();
    }
    void integer(std::int64_t number)
    {
        if (startObject(false)) {
            // Negative integers are their 64-bit two's complement, as the library writes them.
            m_output.integer(static_cast<std::uint64_t>(number));
            finishObject();
        }
    }
    void real(double number)
    {
        if (startObject(false)) {
            m_output.real(number);
            finishObject();
        }
    }
    void boolean(bool flag)
    {
        if (startObject(false)) {
            m_output.byte(flag ? 0x09 : 0x08);
            finishObject();
        }
    }
    // A whole value; what the form cannot hold (null, an object reference) fails the list.
    void value(const Value&);

    // The prefix, then the list; nullopt when the list failed or is not one complete object.
    std::optional<Data> finish();

private:
    struct Open {
        bool dictionary;
        std::uint32_t firstElement;
    };
    // The offsets and indexes are kept in 32 bits, more than a message ever holds.
    static constexpr std::size_t kMaximumOffset = 0xFFFFFFFF;

    // Starts the next object where it may stand (a key exactly where a key belongs); false when the list
    // failed.
    [[gnu::always_inline]] bool startObject(bool isKey)
    {
        if (m_failed || isKey != m_keyNext || m_offsets.size() >= m_maximumObjects || (m_open.empty() && m_top)
            || m_output.offset() > kMaximumOffset) {
            m_failed = true;
            return false;
        }
        m_offsets.push_back(static_cast<std::uint32_t>(m_output.offset()));
        return true;
    }
    // The object started last, finished.
    [[gnu::always_inline]] void finishObject() { addElement(static_cast<std::uint32_t>(m_offsets.size() - 1)); }
    // The next element of the innermost container, or the top object.
    [[gnu::always_inline]] void addElement(std::uint32_t index)
    {
        if (m_open.empty()) {
            m_top = index;
            return;
        }
        m_elements.push_back(index);
        m_keyNext = m_open.back().dictionary && !m_keyNext;
    }
    [[gnu::always_inline]] void shared(std::string_view text, bool isKey)
    {
        // Found by where the text lies (the same literal, most often), and taken only when the text is
        // the same. Literals lie a few bytes apart: a prime count of slots keeps neighbours apart, and a
        // few slots after the first take texts that fall on the same one.
        constexpr std::size_t kProbes = 4;
        auto first = reinterpret_cast<std::uintptr_t>(text.data()) % m_keys.size();
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            auto& written = m_keys[(first + probe) % m_keys.size()];
            if (!written.used)
                return newShared(text, isKey, written);
            if (written.size == text.size()
                && (text.empty()
                    || std::memcmp(m_sharedTexts.data() + written.offset, text.data(), text.size()) == 0)) {
                if (m_failed || m_keyNext != isKey || m_open.empty())
                    return newShared(text, isKey, written);
                return addElement(written.index);
            }
        }
        newShared(text, isKey, m_keys[first]);
    }
    void firstUse(Key&, bool isKey);
    struct WrittenKey;
    void newShared(std::string_view text, bool isKey, WrittenKey&);
    void begin(bool dictionary);
    void text(std::string_view, bool isKey);
    void scalar(const Value&);

    BinaryPropertyListForm::Output m_output;
    std::size_t m_maximumObjects;
    std::size_t m_referenceSize;
    std::vector<std::uint32_t> m_offsets;
    std::vector<Open> m_open;
    // The elements of the open containers, innermost last; a dictionary's as key, value, key, value...
    std::vector<std::uint32_t> m_elements;
    // Whether the next object is a key: the innermost container is a dictionary expecting one.
    bool m_keyNext { false };
    // Keys and shared texts written already, by where their text lies.
    struct WrittenKey {
        // The text, in m_sharedTexts.
        std::uint32_t offset { 0 };
        std::uint32_t size { 0 };
        std::uint32_t index { 0 };
        bool used { false };
    };
    std::string m_sharedTexts;
    std::array<WrittenKey, 61> m_keys;
    std::optional<std::uint32_t> m_top;
    bool m_failed { false };
    // This list among every builder's, for the Keys it told.
    std::uint64_t m_serial;
};
