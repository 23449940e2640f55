#pragma once

#include "NSObject.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reading helpers of the dictionary forms: the value under the key when it is of that kind.
namespace JsonRead {
std::optional<std::string> string(const Dictionary& json, const std::string& key);
std::optional<bool> boolean(const Dictionary& json, const std::string& key);
std::optional<std::int64_t> integer(const Dictionary& json, const std::string& key);
std::optional<Data> data(const Dictionary& json, const std::string& key);
// An array every element of which is a dictionary; none for anything else.
std::optional<std::vector<Dictionary>> dictionaries(const Value* value);
// The same as pointers into the value, without copies; valid while the value lives unchanged.
std::optional<std::vector<const Dictionary*>> dictionaryEntries(const Value* value);
// Pointers to the elements of the list.
std::vector<const Dictionary*> entriesOf(const std::vector<Dictionary>& list);
// One record per entry, made from the entry's dictionary, in order.
template <typename Record> std::vector<std::shared_ptr<Record>> records(const std::vector<const Dictionary*>& entries)
{
    std::vector<std::shared_ptr<Record>> list;
    list.reserve(entries.size());
    for (auto* entry : entries)
        list.push_back(makeObject<Record>(*entry));
    return list;
}
} // namespace JsonRead
