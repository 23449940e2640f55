/*
 * Writes a binary property list in one pass, without a tree. Scalars and keys go to the output as
 * they are told, while the indexes of a container's elements wait on a stack until end() writes
 * the container after them. Each object passes through startObject, which checks that it may stand
 * there and notes its offset, and finishObject, which hands its index to the enclosing container.
 * The first error sets a lasting failure flag, and finish() then returns nothing.
 */
#include "BinaryPropertyListBuilder.h"

#include <atomic>
#include <type_traits>

// The reference width is fixed before any object is written, from the highest index possible: 256
// objects need index 255 and one byte, 257 need two.
BinaryPropertyListBuilder::BinaryPropertyListBuilder(std::size_t maximumObjects, std::size_t prefixSize)
    // A few bytes for each object the list may hold (keys are shared, and the count is a bound); the output
    // grows by doubling beyond that.
    : m_output(prefixSize, maximumObjects * 4)
    , m_maximumObjects(maximumObjects)
    , m_referenceSize(BinaryPropertyListForm::bytesFor(maximumObjects ? maximumObjects - 1 : 0))
{
    // Serials start at 1, so a fresh Key, whose list is 0, matches no builder. Atomic because
    // builders may be made on several threads.
    static std::atomic<std::uint64_t> lists { 0 };
    m_serial = ++lists;
    m_offsets.reserve(maximumObjects);
    m_elements.reserve(64);
    m_open.reserve(16);
    m_sharedTexts.reserve(256);
}

void BinaryPropertyListBuilder::begin(bool dictionary)
{
    // As deep as the readers go.
    constexpr std::size_t kMaximumDepth = 512;
    // Also refuses a container where a key is due, and a second top object.
    if (m_open.size() >= kMaximumDepth || m_keyNext || (m_open.empty() && m_top))
        m_failed = true;
    if (m_failed)
        return;
    m_open.push_back({ dictionary, static_cast<std::uint32_t>(m_elements.size()) });
    m_keyNext = dictionary;
}

void BinaryPropertyListBuilder::end()
{
    // In a dictionary, a key still waiting for its value leaves m_keyNext false, so closing it
    // there fails.
    if (m_failed || m_open.empty() || (m_open.back().dictionary && !m_keyNext)) {
        m_failed = true;
        return;
    }
    // Copied and popped first, so that finishObject() below adds this container to its parent and
    // not to itself.
    auto open = m_open.back();
    m_open.pop_back();
    // Written after its elements, where the container around it expects a value.
    m_keyNext = false;
    if (!startObject(false))
        return;
    auto* elements = m_elements.data() + open.firstElement;
    std::size_t count = m_elements.size() - open.firstElement;
    auto* at = m_output.room(BinaryPropertyListForm::Output::kMarkerRoom + count * m_referenceSize);
    // Elements k1 v1 k2 v2 are four indexes but two entries: the marker says 2, and the references
    // follow as k1 k2 v1 v2.
    at = BinaryPropertyListForm::Output::putMarker(at,
        open.dictionary ? BinaryPropertyListForm::kDictionaryType : BinaryPropertyListForm::kArrayType,
        open.dictionary ? count / 2 : count);
    // A dictionary's keys first, then its values; the size chosen once for all the references.
    auto put = [&](auto size) {
        if (!open.dictionary) {
            for (std::size_t i = 0; i < count; ++i)
                at = BinaryPropertyListForm::putBigEndian(at, elements[i], size);
            return;
        }
        for (std::size_t i = 0; i < count; i += 2)
            at = BinaryPropertyListForm::putBigEndian(at, elements[i], size);
        for (std::size_t i = 1; i < count; i += 2)
            at = BinaryPropertyListForm::putBigEndian(at, elements[i], size);
    };
    // The constants let the compiler fix the width inside the loops.
    if (m_referenceSize == 1)
        put(std::integral_constant<std::size_t, 1> {});
    else if (m_referenceSize == 2)
        put(std::integral_constant<std::size_t, 2> {});
    else if (m_referenceSize == 4)
        put(std::integral_constant<std::size_t, 4> {});
    else
        put(m_referenceSize);
    m_output.advance(at);
    // The elements must go before finishObject() pushes the container's own index, which would
    // otherwise be cut off with them.
    m_elements.resize(open.firstElement);
    finishObject();
}

// Remembers the index only inside a container, where the last element is the text just added,
// whether newly written or found. A text standing as the top object leaves no element to read.
void BinaryPropertyListBuilder::firstUse(Key& key, bool isKey)
{
    shared(key.m_name, isKey);
    if (!m_failed && !m_open.empty()) {
        key.m_list = m_serial;
        key.m_index = m_elements.back();
    }
}

// Keeps a copy of the text, so later lookups compare contents and do not rely on the caller's
// memory. An offset is stored because the buffer may move as it grows. Overwriting a used slot
// only means the older text is written again if it recurs.
void BinaryPropertyListBuilder::newShared(std::string_view name, bool isKey, WrittenKey& written)
{
    text(name, isKey);
    if (!m_failed && !m_open.empty()) {
        written.offset = static_cast<std::uint32_t>(m_sharedTexts.size());
        written.size = static_cast<std::uint32_t>(name.size());
        m_sharedTexts.append(name);
        written.index = m_elements.back();
        written.used = true;
    }
}

void BinaryPropertyListBuilder::text(std::string_view text, bool isKey)
{
    // Checked before startObject(), so that a text holding NUL leaves no offset behind.
    auto kind = BinaryPropertyListForm::textKind(text);
    if (kind == BinaryPropertyListForm::TextKind::holdingNul)
        m_failed = true;
    if (startObject(isKey)) {
        m_output.string(text, kind);
        finishObject();
    }
}

void BinaryPropertyListBuilder::scalar(const Value& value)
{
    // Must come first: the output writes nothing for other types, and the offset would then point
    // at no object.
    if (!BinaryPropertyListForm::isWritableScalar(value)) {
        m_failed = true;
        return;
    }
    if (startObject(false)) {
        m_output.scalar(value);
        finishObject();
    }
}

// Recursion is bounded by begin(): once the depth limit sets the failure flag, deeper calls return
// at once.
void BinaryPropertyListBuilder::value(const Value& value)
{
    if (m_failed)
        return;
    if (auto* array = value.array()) {
        beginArray();
        for (auto& element : *array)
            this->value(element);
        end();
    } else if (auto* dictionary = value.dictionary()) {
        beginDictionary();
        for (auto& [name, element] : *dictionary) {
            key(name);
            this->value(element);
        }
        end();
    } else if (auto* text = value.string()) {
        string(*text);
    } else {
        scalar(value);
    }
}

std::optional<Data> BinaryPropertyListBuilder::finish()
{
    if (m_failed || !m_open.empty() || !m_top)
        return std::nullopt;
    m_output.trailer(m_offsets, m_referenceSize, *m_top);
    // The output is about to be moved away, so any later call on this builder has to fail.
    m_failed = true;
    return m_output.take();
}
