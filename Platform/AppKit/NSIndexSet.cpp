/*
 * Builds and edits a sorted set of indexes, whose order makes the first and last index its two
 * ends.
 */
#include "NSIndexSet.h"

NSIndexSet NSIndexSet::indexSetWithIndexesInRange(std::size_t location, std::size_t length)
{
    NSIndexSet set;
    // The end is exclusive: location 3 with length 2 gives 3 and 4.
    for (std::size_t index = location; index < location + length; ++index)
        set.m_indexes.insert(index);
    return set;
}

std::optional<std::size_t> NSIndexSet::firstIndex() const
{
    if (m_indexes.empty())
        return std::nullopt;
    return *m_indexes.begin();
}

std::optional<std::size_t> NSIndexSet::lastIndex() const
{
    if (m_indexes.empty())
        return std::nullopt;
    return *m_indexes.rbegin();
}

void NSIndexSet::addIndexes(const NSIndexSet& other)
{
    m_indexes.insert(other.m_indexes.begin(), other.m_indexes.end());
}

void NSIndexSet::removeIndexesFrom(std::size_t limit)
{
    // With 1, 4, 7 and limit 4, only 1 stays.
    m_indexes.erase(m_indexes.lower_bound(limit), m_indexes.end());
}
