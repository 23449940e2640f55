#pragma once

#include "BinaryPropertyListForm.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

// Encodes a value in the binary property-list form ("bplist00") straight from the value type, without
// building the C library's node tree: a defaults domain is written whole on every synchronize, and the
// settings hold megabytes of icon data. Objects are not shared (every occurrence is written), which every
// reader of the form accepts. PropertyList::encode uses it first and falls back to the library for what it
// declines (texts that are no valid UTF-8).
class BinaryPropertyListWriter {
public:
    // nullopt when the value holds something the form cannot (null, an object reference, a date beyond the
    // range the library writes) or something left to the library.
    static std::optional<Data> encode(const Value& value);
    // The same bytes as encode(Value(dictionary)), without copying the dictionary into a value first.
    static std::optional<Data> encode(const Dictionary& dictionary);

private:
    // A value, a dictionary key, or (neither) a dictionary given without a value around it.
    // A container's references are m_references[firstReference, firstReference + referenceCount).
    struct Object {
        const Value* value { nullptr };
        const std::string* key { nullptr };
        size_t firstReference { 0 };
        size_t referenceCount { 0 };
    };

    template <typename Root> static std::optional<Data> encodeRoot(const Root& root);
    bool collect(const Value& value, int depth);
    bool collect(const Dictionary& dictionary, int depth);
    bool collectElements(const Dictionary& dictionary, size_t index, int depth);
    void write(BinaryPropertyListForm::Output& out, const Object& object) const;
    size_t reserveReferences(size_t index, size_t count);

    std::vector<Object> m_objects;
    std::vector<uint64_t> m_references;
    size_t m_referenceSize { 1 };
    // The bytes of the texts and data, for reserving the output at once.
    size_t m_payloadSize { 0 };
};
