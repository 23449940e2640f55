/*
 * Encodes a value in two passes over one list of objects. collect() numbers the objects by their
 * place in m_objects and records each container's references; write() then puts them out in that
 * same order, while encodeRoot() notes their offsets for the table. The numbering has to be
 * complete first, because the width of a reference depends on how many objects there are. The
 * objects point into the caller's value, which must stay unchanged until encoding ends.
 */
#include "BinaryPropertyListWriter.h"

#include "BinaryPropertyListForm.h"

namespace {

// The same limit as the reader's, counted the same way, so the depth of what is written here does
// not make the reader decline it.
constexpr int kMaximumDepth = 512;

} // namespace

std::optional<Data> BinaryPropertyListWriter::encode(const Value& value) { return encodeRoot(value); }

std::optional<Data> BinaryPropertyListWriter::encode(const Dictionary& dictionary) { return encodeRoot(dictionary); }

template <typename Root> std::optional<Data> BinaryPropertyListWriter::encodeRoot(const Root& root)
{
    BinaryPropertyListWriter writer;
    if (!writer.collect(root, 0))
        return std::nullopt;
    // The width follows from the highest number, not the count: 256 objects end at 255 and take
    // one byte, 257 take two. The list is not empty, as collect() adds the root first.
    writer.m_referenceSize = BinaryPropertyListForm::bytesFor(writer.m_objects.size() - 1);

    // Only an estimate to avoid regrowing; Output makes more room when it falls short.
    BinaryPropertyListForm::Output out(
        0, writer.m_payloadSize + writer.m_objects.size() * (8 + 2 * writer.m_referenceSize) + 64);
    std::vector<uint64_t> offsets;
    offsets.reserve(writer.m_objects.size());
    for (auto& object : writer.m_objects) {
        // Taken before the object is written, so the offsets rise and trailer() can derive their
        // width from the last one.
        offsets.push_back(out.offset());
        writer.write(out, object);
    }
    out.trailer(offsets, writer.m_referenceSize, 0);
    return out.take();
}

// Numbers the value and everything in it (a container before its elements, a dictionary's keys before its
// values) and notes each container's references.
bool BinaryPropertyListWriter::collect(const Value& value, int depth)
{
    if (depth > kMaximumDepth)
        return false;
    // An index, not a reference, because collecting the elements can reallocate m_objects.
    size_t index = m_objects.size();
    m_objects.push_back({ &value, nullptr });
    switch (value.type()) {
    case Value::Type::String:
        m_payloadSize += value.string()->size() * 2;
        return true;
    case Value::Type::Data:
        m_payloadSize += value.data()->size();
        return true;
    case Value::Type::Array: {
        size_t position = reserveReferences(index, value.array()->size());
        for (auto& element : *value.array()) {
            // The element's number is noted before the call that adds it. In ["a", ["b"], "c"] the
            // outer array is 0 and refers to 1, 2 and 4, as "b" inside takes 3.
            m_references[position++] = m_objects.size();
            if (!collect(element, depth + 1))
                return false;
        }
        return true;
    }
    case Value::Type::Dictionary:
        return collectElements(*value.dictionary(), index, depth);
    default:
        // Null, an object reference or a date out of range is refused.
        return BinaryPropertyListForm::isWritableScalar(value);
    }
}

bool BinaryPropertyListWriter::collect(const Dictionary& dictionary, int depth)
{
    size_t index = m_objects.size();
    // With both pointers null, write() takes the object for a dictionary.
    m_objects.push_back({ nullptr, nullptr });
    return collectElements(dictionary, index, depth);
}

bool BinaryPropertyListWriter::collectElements(const Dictionary& dictionary, size_t index, int depth)
{
    // Keys fill the first half of the run and values the second, both in the map's order, so they
    // pair up: a root {a: 1, b: 2} has keys 1 and 2, values 3 and 4.
    size_t position = reserveReferences(index, dictionary.size() * 2);
    for (auto& [key, element] : dictionary) {
        m_references[position++] = m_objects.size();
        m_objects.push_back({ nullptr, &key });
        m_payloadSize += key.size() * 2;
    }
    for (auto& [key, element] : dictionary) {
        m_references[position++] = m_objects.size();
        if (!collect(element, depth + 1))
            return false;
    }
    return true;
}

// Sets aside the container's run of references, filled in as its elements are numbered.
size_t BinaryPropertyListWriter::reserveReferences(size_t index, size_t count)
{
    size_t first = m_references.size();
    m_references.resize(first + count);
    m_objects[index].firstReference = first;
    m_objects[index].referenceCount = count;
    return first;
}

void BinaryPropertyListWriter::write(BinaryPropertyListForm::Output& out, const Object& object) const
{
    // Tested first, since a key's object has no value either and would pass for a dictionary
    // below.
    if (object.key) {
        out.string(*object.key);
        return;
    }
    auto* references = m_references.data() + object.firstReference;
    if (!object.value || object.value->isDictionary())
        out.container(BinaryPropertyListForm::kDictionaryType, object.referenceCount / 2, references,
            object.referenceCount, m_referenceSize);
    else if (object.value->isArray())
        out.container(BinaryPropertyListForm::kArrayType, object.referenceCount, references, object.referenceCount,
            m_referenceSize);
    else
        out.scalar(*object.value);
}
