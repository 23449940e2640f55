#pragma once

#include "NSObject.h"
#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The pasteboard a drag inside one process carries: typed data declared by the drag source and read by the
// drop target. In-process and owned by the drag that made it; the session's drag pasteboard takes its place
// once drags cross processes. Main thread only.
class DragPasteboard : public NSObject {
public:
    // One pasteboard item: data by type, as a row's pasteboard writer supplies it.
    using Item = std::map<std::string, Data>;

    // Forgets the contents and declares the types that follow; answers the change count.
    int declareTypes(const std::vector<std::string>& types);
    int clearContents() { return declareTypes({}); }
    // False when the type was not declared.
    bool setData(const Data&, const std::string& type);
    bool setString(const std::string&, const std::string& type);
    // Declares the item's types (keeping those declared before) and stores its data.
    void writeItem(const Item&);

    const std::vector<std::string>& types() const { return m_types; }
    std::optional<Data> dataForType(const std::string& type) const;
    std::optional<std::string> stringForType(const std::string& type) const;
    int changeCount() const { return m_changeCount; }

private:
    std::vector<std::string> m_types;
    std::map<std::string, Data> m_data;
    int m_changeCount { 0 };
};
