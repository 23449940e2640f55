/*
 * Finds an action by name, searching the class's own table before its base tables; the returned
 * pointer refers into the table itself.
 */
#include "Selector.h"

SelectorTable::SelectorTable(const SelectorTable* base, std::vector<Entry> entries)
    : m_base(base)
    , m_entries(std::move(entries))
{
}

const SelectorTable::Method* SelectorTable::find(std::string_view name) const
{
    for (auto* table = this; table; table = table->m_base) {
        for (auto& entry : table->m_entries) {
            if (entry.name == name)
                return &entry.method;
        }
    }
    return nullptr;
}
