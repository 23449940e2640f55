#pragma once

#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

using NSPasteboardName = std::string;
using NSPasteboardType = std::string;

inline const NSPasteboardName NSPasteboardNameGeneral = "Apple CFPasteboard general";
inline const NSPasteboardName NSPasteboardNameDrag = "Apple CFPasteboard drag";

inline const NSPasteboardType NSPasteboardTypeString = "public.utf8-plain-text";
inline const NSPasteboardType NSPasteboardTypeURL = "public.url";
inline const NSPasteboardType NSPasteboardTypeFileURL = "public.file-url";
inline const NSPasteboardType NSPasteboardTypePNG = "public.png";
inline const NSPasteboardType NSPasteboardTypeTIFF = "public.tiff";

// A pasteboard of the session, shared by every process of the user: items, each a dictionary from type to
// value (text, data or property list), and a change count that each clearContents raises. Nothing is
// cached: every read asks the session, so a write of another process is seen at once. Any thread.
class NSPasteboard : public NSObject {
public:
    static std::shared_ptr<NSPasteboard> generalPasteboard();
    static std::shared_ptr<NSPasteboard> pasteboardWithName(const NSPasteboardName& name);
    static std::shared_ptr<NSPasteboard> pasteboardWithUniqueName();

    explicit NSPasteboard(NSPasteboardName name);

    const NSPasteboardName& name() const { return m_name; }
    // -1 when the session is unreachable.
    std::int64_t changeCount() const;
    // Removes every item; the new change count.
    std::int64_t clearContents();
    // Frees a named pasteboard in the session (the general and drag pasteboards stay).
    void releaseGlobally();

    // Each URL becomes one item (file URLs under the file-URL type, others under the URL type).
    bool writeObjects(const std::vector<std::shared_ptr<NSURL>>& urls);
    // Each dictionary becomes one item (type to value), after the items already there.
    bool writeItems(const std::vector<Dictionary>& items);
    // Sets the type on the first item (a new item on an empty pasteboard).
    bool setString(const std::string& string, const NSPasteboardType& type = NSPasteboardTypeString);
    bool setData(const Data& data, const NSPasteboardType& type);
    bool setPropertyList(const Value& propertyList, const NSPasteboardType& type);

    // Reads from the first item that holds the type.
    std::optional<std::string> stringForType(const NSPasteboardType& type = NSPasteboardTypeString) const;
    std::optional<Data> dataForType(const NSPasteboardType& type) const;
    std::optional<Value> propertyListForType(const NSPasteboardType& type) const;
    // The URLs of the items, file URLs and others, in item order.
    std::vector<std::shared_ptr<NSURL>> readURLs() const;
    // Every type on the pasteboard, in order of first appearance.
    std::vector<NSPasteboardType> types() const;
    std::vector<Dictionary> pasteboardItems() const;

private:
    bool setValue(Value value, const NSPasteboardType& type);
    std::optional<Value> valueForType(const NSPasteboardType& type) const;

    NSPasteboardName m_name;
};
