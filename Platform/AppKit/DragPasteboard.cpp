/*
 * Keeps a drag's data in memory, as a list of types in order and a map from type to bytes. The
 * string methods are thin wrappers over the data ones.
 */
#include "DragPasteboard.h"

#include <algorithm>

int DragPasteboard::declareTypes(const std::vector<std::string>& types)
{
    // Starts new contents: old data is dropped, and the raised change count is returned.
    m_types = types;
    m_data.clear();
    return ++m_changeCount;
}

bool DragPasteboard::setData(const Data& data, const std::string& type)
{
    // Only declared types accept data here, whereas writeItem adds missing types itself.
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
        return false;
    m_data[type] = data;
    return true;
}

bool DragPasteboard::setString(const std::string& string, const std::string& type)
{
    return setData(Data(string.begin(), string.end()), type);
}

void DragPasteboard::writeItem(const Item& item)
{
    for (auto& [type, data] : item) {
        if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
            m_types.push_back(type);
        // Data already stored for the type is replaced, while its place in the type order stays.
        m_data[type] = data;
    }
}

std::optional<Data> DragPasteboard::dataForType(const std::string& type) const
{
    auto found = m_data.find(type);
    // A type that was declared but not yet given data also ends here.
    if (found == m_data.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> DragPasteboard::stringForType(const std::string& type) const
{
    auto data = dataForType(type);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}
