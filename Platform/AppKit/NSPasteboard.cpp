/*
 * Gives access to pasteboards that live in the session: an object here holds just a name, and its
 * reads and writes become session requests carrying that name. Typed getters go through
 * valueForType() and typed setters through setValue(), both of which build on pasteboardItems().
 * Failed requests do not throw here but come back as -1, false, an empty list or no value.
 * Separate calls are separate requests, so another process may change the contents between two of
 * them.
 */
#include "NSPasteboard.h"

#include "Session.h"

#include <algorithm>

std::shared_ptr<NSPasteboard> NSPasteboard::generalPasteboard()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // callers then share one object.
    static const auto pasteboard = std::make_shared<NSPasteboard>(NSPasteboardNameGeneral);
    return pasteboard;
}

std::shared_ptr<NSPasteboard> NSPasteboard::pasteboardWithName(const NSPasteboardName& name)
{
    // The general pasteboard needs no create request, so its name leads to the shared object
    // instead.
    if (name == NSPasteboardNameGeneral)
        return generalPasteboard();
    Session::request("pasteboardCreate", { { "name", Value(name) } });
    return std::make_shared<NSPasteboard>(name);
}

std::shared_ptr<NSPasteboard> NSPasteboard::pasteboardWithUniqueName()
{
    auto result = Session::request("pasteboardCreate", {});
    auto name = result.value.toString();
    // The session picks the name; without one in the reply there is nothing to address, hence
    // nullptr.
    return name ? std::make_shared<NSPasteboard>(*name) : nullptr;
}

NSPasteboard::NSPasteboard(NSPasteboardName name)
    : m_name(std::move(name))
{
}

std::int64_t NSPasteboard::changeCount() const
{
    auto result = Session::request("pasteboardRead", { { "name", Value(m_name) } });
    auto* count = result.ok() ? result.value.find("changeCount") : nullptr;
    // A failed request, a missing entry and a value that is not an integer all end as -1.
    return count ? count->toInt64().value_or(-1) : -1;
}

std::int64_t NSPasteboard::clearContents()
{
    auto result = Session::request("pasteboardClear", { { "name", Value(m_name) } });
    return result.ok() ? result.value.toInt64().value_or(-1) : -1;
}

void NSPasteboard::releaseGlobally() { Session::request("pasteboardRelease", { { "name", Value(m_name) } }); }

std::vector<Dictionary> NSPasteboard::pasteboardItems() const
{
    std::vector<Dictionary> items;
    auto result = Session::request("pasteboardRead", { { "name", Value(m_name) } });
    auto* list = result.ok() ? result.value.find("items") : nullptr;
    // An empty result can mean an empty pasteboard or a failed read; callers cannot tell the two
    // apart from the list.
    if (!list || !list->array())
        return items;
    for (auto& item : *list->array()) {
        // Entries that are not dictionaries are skipped, so positions here may differ from those
        // in the session's list.
        if (auto* dictionary = item.dictionary())
            items.push_back(*dictionary);
    }
    return items;
}

bool NSPasteboard::writeObjects(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    Array items;
    for (auto& url : urls) {
        // Null URLs are left out, and the write is still sent when none remain.
        if (url)
            items.push_back(Value(Dictionary {
                { url->isFileURL() ? NSPasteboardTypeFileURL : NSPasteboardTypeURL, Value(url->absoluteString()) } }));
    }
    return Session::request("pasteboardWrite", { { "name", Value(m_name) }, { "items", Value(items) } }).ok();
}

bool NSPasteboard::writeItems(const std::vector<Dictionary>& items)
{
    Array all;
    for (auto& item : items)
        all.push_back(Value(item));
    return Session::request("pasteboardWrite", { { "name", Value(m_name) }, { "items", Value(all) } }).ok();
}

// The session only appends items, so setting a type on an existing first item writes the items again.
bool NSPasteboard::setValue(Value value, const NSPasteboardType& type)
{
    auto items = pasteboardItems();
    // With nothing to preserve, a single write is enough and no clear is needed.
    if (items.empty()) {
        Array fresh { Value(Dictionary { { type, std::move(value) } }) };
        return Session::request("pasteboardWrite", { { "name", Value(m_name) }, { "items", Value(fresh) } }).ok();
    }
    // Replaces the value when the type is present and adds it otherwise; the item's other types
    // and the later items are kept.
    items.front()[type] = std::move(value);
    // Without the clear, the appending write would duplicate the contents: items A and B would
    // become A, B, changed A, B.
    if (!Session::request("pasteboardClear", { { "name", Value(m_name) } }).ok())
        return false;
    Array all;
    for (auto& item : items)
        all.push_back(Value(item));
    return Session::request("pasteboardWrite", { { "name", Value(m_name) }, { "items", Value(all) } }).ok();
}

bool NSPasteboard::setString(const std::string& string, const NSPasteboardType& type)
{
    return setValue(Value(string), type);
}

bool NSPasteboard::setData(const Data& data, const NSPasteboardType& type) { return setValue(Value(data), type); }

bool NSPasteboard::setPropertyList(const Value& propertyList, const NSPasteboardType& type)
{
    return setValue(propertyList, type);
}

std::optional<Value> NSPasteboard::valueForType(const NSPasteboardType& type) const
{
    for (auto& item : pasteboardItems()) {
        // The first item with the type wins, even if a later one holds it too. The value is copied
        // out before the temporary list goes away.
        if (auto found = item.find(type); found != item.end())
            return found->second;
    }
    return std::nullopt;
}

std::optional<std::string> NSPasteboard::stringForType(const NSPasteboardType& type) const
{
    auto value = valueForType(type);
    if (!value)
        return std::nullopt;
    if (auto text = value->string())
        return *text;
    // Bytes become characters one for one, without conversion: the bytes 72 and 105 give "Hi".
    if (auto* data = value->data())
        return std::string(data->begin(), data->end());
    return std::nullopt;
}

std::optional<Data> NSPasteboard::dataForType(const NSPasteboardType& type) const
{
    auto value = valueForType(type);
    if (!value)
        return std::nullopt;
    if (auto* data = value->data())
        return *data;
    // The reverse of stringForType(): text is handed out as its raw bytes, with no terminator
    // added.
    if (auto text = value->string())
        return Data(text->begin(), text->end());
    return std::nullopt;
}

std::optional<Value> NSPasteboard::propertyListForType(const NSPasteboardType& type) const
{
    return valueForType(type);
}

std::vector<std::shared_ptr<NSURL>> NSPasteboard::readURLs() const
{
    std::vector<std::shared_ptr<NSURL>> urls;
    for (auto& item : pasteboardItems()) {
        // The file URL is tried first, and the break keeps an item with both types from yielding
        // two URLs. If the file URL is absent or does not parse, the plain URL gets its turn.
        for (auto* type : { &NSPasteboardTypeFileURL, &NSPasteboardTypeURL }) {
            auto found = item.find(*type);
            auto text = found == item.end() ? std::nullopt : found->second.toString();
            if (auto url = text ? NSURL::URLWithString(*text) : nullptr) {
                urls.push_back(url);
                break;
            }
        }
    }
    return urls;
}

std::vector<NSPasteboardType> NSPasteboard::types() const
{
    std::vector<NSPasteboardType> result;
    for (auto& item : pasteboardItems()) {
        for (auto& [type, value] : item) {
            // The linear search preserves the order of appearance, which a set would lose: items
            // holding A, then A and B, give A, B.
            if (std::find(result.begin(), result.end(), type) == result.end())
                result.push_back(type);
        }
    }
    return result;
}
