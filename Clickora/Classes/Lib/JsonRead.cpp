/*
 * Reads typed values out of dictionaries and turns every mismatch into an empty optional rather
 * than an error. Strings and data must be stored as exactly that kind, while booleans and integers
 * go through the value's own conversion, which may itself give nothing. The list readers are all
 * or nothing: one wrong element rejects the whole array.
 */
#include "JsonRead.h"

namespace JsonRead {

std::optional<std::string> string(const Dictionary& json, const std::string& key)
{
    auto found = json.find(key);
    if (found == json.end() || !found->second.isString())
        return std::nullopt;
    return *found->second.string();
}

std::optional<bool> boolean(const Dictionary& json, const std::string& key)
{
    auto found = json.find(key);
    return found == json.end() ? std::nullopt : found->second.toBool();
}

std::optional<std::int64_t> integer(const Dictionary& json, const std::string& key)
{
    auto found = json.find(key);
    return found == json.end() ? std::nullopt : found->second.toInt64();
}

std::optional<Data> data(const Dictionary& json, const std::string& key)
{
    auto found = json.find(key);
    if (found == json.end() || !found->second.isData())
        return std::nullopt;
    return *found->second.data();
}

std::optional<std::vector<Dictionary>> dictionaries(const Value* value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    // Each dictionary is copied, so this result may outlive the value it came from, unlike that of
    // dictionaryEntries.
    std::vector<Dictionary> result;
    result.reserve(value->array()->size());
    for (auto& element : *value->array()) {
        if (!element.isDictionary())
            return std::nullopt;
        result.push_back(*element.dictionary());
    }
    return result;
}

std::optional<std::vector<const Dictionary*>> dictionaryEntries(const Value* value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    std::vector<const Dictionary*> result;
    result.reserve(value->array()->size());
    for (auto& element : *value->array()) {
        auto* entry = element.dictionary();
        if (!entry)
            return std::nullopt;
        result.push_back(entry);
    }
    return result;
}

// The pointers lead into the caller's vector, so growing or destroying that vector leaves them
// dangling.
std::vector<const Dictionary*> entriesOf(const std::vector<Dictionary>& list)
{
    std::vector<const Dictionary*> result;
    result.reserve(list.size());
    for (auto& entry : list)
        result.push_back(&entry);
    return result;
}

} // namespace JsonRead
