/*
 * Converts between Value trees and property-list bytes. Decoding tries BinaryPropertyListReader
 * first and otherwise lets libplist parse the bytes into nodes, which fromNode copies into Values.
 * Encoding refuses unsuitable values, tries BinaryPropertyListWriter for the binary format, and
 * for XML or whatever that writer declines builds nodes with toNode for libplist to serialise. In
 * both node conversions one failing element fails the whole value, so a partial tree is not
 * returned.
 */
#include "PropertyList.h"

#include "BinaryPropertyListReader.h"
#include "BinaryPropertyListWriter.h"
#include "NSString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace {

// plist_free releases a node with all its children, so only the root of a tree may be held this
// way.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Copies everything out of the node, which stays the caller's to free.
std::optional<Value> fromNode(plist_t node, int depth)
{
    // The root is depth 0, so a node at depth 513 fails the whole decode; this bounds the
    // recursion on deeply nested input.
    if (!node || depth > 512)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Value(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; the stored form is a signed integer.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return Value(static_cast<int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return Value(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto* begin = reinterpret_cast<const uint8_t*>(bytes);
        // A null pointer is paired with length 0, giving empty data.
        return Value(Data(begin, begin + (bytes ? length : 0)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date { sec + usec / 1e6 });
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // Value has no type for a UID, so UID 5 becomes a dictionary with CF$UID set to 5. toNode
        // writes such a dictionary as an ordinary one.
        return Value(Dictionary { { "CF$UID", Value(value) } });
    }
    case PLIST_ARRAY: {
        Array array;
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        plist_t item = nullptr;
        // The end shows only as an item left null, hence the reset before each call. The iterator
        // is allocated by the library and must be freed on every way out.
        do {
            item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (item) {
                auto value = fromNode(item, depth + 1);
                if (!value) {
                    free(iter);
                    return std::nullopt;
                }
                array.push_back(std::move(*value));
            }
        } while (item);
        free(iter);
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        Dictionary dict;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!item) {
                free(key);
                break;
            }
            auto value = fromNode(item, depth + 1);
            // The key is the caller's copy to free; taking its text first lets one free serve both
            // the failing and the normal path.
            std::string keyText = key ? key : "";
            free(key);
            if (!value) {
                free(iter);
                return std::nullopt;
            }
            dict.insert_or_assign(std::move(keyText), std::move(*value));
        }
        free(iter);
        return Value(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

// The caller owns the returned node; nullptr means the value has no libplist form.
plist_t toNode(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        return plist_new_bool(*value.toBool());
    case Value::Type::Integer:
        // The cast keeps the bits: -1 is passed as 18446744073709551615, and the cast in fromNode
        // turns that back into -1.
        return plist_new_uint(static_cast<uint64_t>(*value.toInt64()));
    case Value::Type::Unsigned: {
        auto v = *value.toUInt64();
        // Beyond the signed range the integer form would read back negative; keep the magnitude instead.
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return plist_new_real(static_cast<double>(v));
        return plist_new_uint(v);
    }
    case Value::Type::Real:
        return plist_new_real(*value.toDouble());
    case Value::Type::String:
        // The text is passed without a length, so it ends at the first NUL; encode must have
        // refused embedded NULs before this runs.
        return plist_new_string(value.string()->c_str());
    case Value::Type::Data: {
        auto& data = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case Value::Type::Date: {
        double t = value.date()->timeIntervalSinceReferenceDate;
        double sec = std::floor(t);
        // libplist takes the seconds as 32 bits, so a date outside that range cannot be expressed
        // here.
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        // Rounding down keeps the microseconds from being negative: -1.25 becomes -2 seconds and
        // 750000 microseconds, which fromNode adds up to -1.25 again.
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(std::lround((t - sec) * 1e6)));
    }
    case Value::Type::Array: {
        PlistPtr array(plist_new_array());
        for (auto& element : *value.array()) {
            plist_t node = toNode(element);
            if (!node)
                return nullptr;
            // The array now owns the node, so if a later element fails, freeing the array frees
            // this one too. Dictionaries below work the same way.
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        PlistPtr dict(plist_new_dict());
        for (auto& [key, element] : *value.dictionary()) {
            plist_t node = toNode(element);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    case Value::Type::Null:
    case Value::Type::Object:
        return nullptr;
    }
    return nullptr;
}

// Whether any text or key of the value meets the condition.
bool holdsText(const Value& value, bool (*condition)(const std::string&))
{
    if (auto* s = value.string())
        return condition(*s);
    if (auto* array = value.array()) {
        for (auto& element : *array)
            if (holdsText(element, condition))
                return true;
    }
    // Keys are tested like texts because they also reach the library as C strings.
    if (auto* dict = value.dictionary()) {
        for (auto& [key, element] : *dict)
            if (condition(key) || holdsText(element, condition))
                return true;
    }
    return false;
}

bool holdsEmbeddedNul(const Value& value)
{
    return holdsText(value, [](const std::string& text) { return text.find('\0') != std::string::npos; });
}

bool holdsBytesOutsideUTF8(const Value& value)
{
    return holdsText(value, [](const std::string& text) { return !NSString::isValidUTF8(text); });
}

} // namespace

namespace PropertyList {

std::optional<Value> decode(std::string_view bytes)
{
    // plist_from_memory takes a 32-bit length, so larger input would be cut by the cast below.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // No result here is not yet a failure: XML, and binary input this reader declines, still goes
    // to libplist.
    if (auto fast = BinaryPropertyListReader(bytes).read())
        return fast;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    PlistPtr owner(root);
    return fromNode(root, 0);
}

std::optional<Value> decode(const Data& bytes)
{
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Empty containers pass; a single Null or Object at any depth rejects the whole value.
bool isPropertyList(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Object:
        return false;
    case Value::Type::Array:
        for (auto& element : *value.array())
            if (!isPropertyList(element))
                return false;
        return true;
    case Value::Type::Dictionary:
        for (auto& [key, element] : *value.dictionary())
            if (!isPropertyList(element))
                return false;
        return true;
    default:
        return true;
    }
}

// This does not promise that every format works: text that is not UTF-8 passes here, yet encode
// refuses it for XML.
bool isEncodable(const Value& value) { return isPropertyList(value) && !holdsEmbeddedNul(value); }

std::optional<Data> encode(const Value& value, Format format)
{
    // The C library works on NUL-terminated texts; refuse what it would silently cut short.
    if (!isPropertyList(value) || holdsEmbeddedNul(value))
        return std::nullopt;
    if (format == Format::Binary) {
        if (auto bytes = BinaryPropertyListWriter::encode(value))
            return bytes;
    }
    // Only the binary writer carries texts that are no UTF-8 (as surrogate escapes); the library would cut
    // them at their first such byte.
    if (holdsBytesOutsideUTF8(value))
        return std::nullopt;
    PlistPtr root(toNode(value));
    if (!root)
        return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &bytes, &length);
    else
        plist_to_xml(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    // The bytes are copied before the library's buffer is released, and each format has its own
    // release function.
    Data out(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
    if (format == Format::Binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return out;
}

std::optional<Data> encode(const Dictionary& dictionary, Format format)
{
    if (format == Format::Binary) {
        // Checking entry by entry lets the writer take the dictionary directly; only the general
        // path below copies it into a Value. The top-level keys need their own NUL test because
        // isEncodable sees just the entry's value.
        auto encodable = [](const auto& entry) {
            return entry.first.find('\0') == std::string::npos && isEncodable(entry.second);
        };
        if (std::all_of(dictionary.begin(), dictionary.end(), encodable)) {
            if (auto bytes = BinaryPropertyListWriter::encode(dictionary))
                return bytes;
        }
    }
    // What the binary writer refuses or leaves to the library takes the general path.
    return encode(Value(dictionary), format);
}

} // namespace PropertyList
