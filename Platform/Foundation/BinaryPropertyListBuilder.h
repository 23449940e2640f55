#pragma once

#include "BinaryPropertyListForm.h"
#include "Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes one property list in the binary form ("bplist00") as the caller describes it, element by element,
// with no value tree in between: a container's elements come between its begin and end(), a dictionary's
// as key() then the value. Each object is written once complete (elements before their container, the top
// object last) and each distinct key once, shared by the dictionaries holding it, which every reader of the
// form accepts; it decodes to the value the same description makes. A text holding NUL, a key out of place
// or more objects than announced fail the list, as PropertyList::encode refuses such a value. One thread.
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
    void key(std::string_view name)
    {
        // Each key is written once and shared by the dictionaries that hold it. Found by where its text
        // lies (the same literal, most often), and taken only when the text is the same.
        // Literals lie a few bytes apart: a prime count of slots keeps neighbours apart.
        auto& written = m_keys[reinterpret_cast<std::uintptr_t>(name.data()) % m_keys.size()];
        bool same = written.used && written.text.size() == name.size();
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = written.text[i] == name[i];
        if (same && !m_failed && m_keyNext)
            addElement(written.index);
        else
            newKey(name, written);
    }
    void string(std::string_view text)
    {
        if (!startObject(false))
            return;
        // Short ASCII texts, most of a menu, checked and copied in one pass.
        if (text.size() < 64) {
            auto* at = m_output.room(BinaryPropertyListForm::Output::kMarkerRoom + 64);
            at = BinaryPropertyListForm::Output::putMarker(at, 0x50, text.size());
            unsigned char seen = 0x80, any = 0;
            for (char c : text) {
                auto byte = static_cast<unsigned char>(c);
                seen &= byte ? 0x80 : 0;
                any |= byte;
                *at++ = byte;
            }
            if (seen && !(any & 0x80)) {
                m_output.advance(at);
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
    struct WrittenKey;
    void newKey(std::string_view name, WrittenKey&);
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
    // Keys written already, by a hash of their text.
    struct WrittenKey {
        std::string text;
        std::uint32_t index { 0 };
        bool used { false };
    };
    std::array<WrittenKey, 61> m_keys;
    std::optional<std::uint32_t> m_top;
    bool m_failed { false };
};
