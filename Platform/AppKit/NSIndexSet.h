#pragma once

#include "NSObject.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

// An ordered set of non-negative indexes (table rows, selections). A value type here: copies are independent,
// and the mutable operations of the platform's mutable variant live on the same type.
class NSIndexSet {
public:
    NSIndexSet() = default;
    NSIndexSet(std::initializer_list<std::size_t> indexes)
        : m_indexes(indexes)
    {
    }
    static NSIndexSet indexSetWithIndex(std::size_t index) { return NSIndexSet { index }; }
    // The indexes location ..< location + length.
    static NSIndexSet indexSetWithIndexesInRange(std::size_t location, std::size_t length);

    std::size_t count() const { return m_indexes.size(); }
    bool empty() const { return m_indexes.empty(); }
    bool containsIndex(std::size_t index) const { return m_indexes.count(index); }
    std::optional<std::size_t> firstIndex() const;
    std::optional<std::size_t> lastIndex() const;
    std::vector<std::size_t> indexes() const { return { m_indexes.begin(), m_indexes.end() }; }

    void addIndex(std::size_t index) { m_indexes.insert(index); }
    void addIndexes(const NSIndexSet&);
    void removeIndex(std::size_t index) { m_indexes.erase(index); }
    void removeAllIndexes() { m_indexes.clear(); }
    // Drops the indexes at or above the limit.
    void removeIndexesFrom(std::size_t limit);

    auto begin() const { return m_indexes.begin(); }
    auto end() const { return m_indexes.end(); }
    bool operator==(const NSIndexSet&) const = default;

private:
    std::set<std::size_t> m_indexes;
};
