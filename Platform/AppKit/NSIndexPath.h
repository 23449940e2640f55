#pragma once

#include <compare>
#include <cstddef>
#include <set>

// The position of a collection-view item: its section and its item within the section. A value type, ordered
// by section, then item.
struct NSIndexPath {
    std::size_t section { 0 };
    std::size_t item { 0 };

    static NSIndexPath indexPathForItem(std::size_t item, std::size_t section) { return { section, item }; }
    auto operator<=>(const NSIndexPath&) const = default;
};

using NSIndexPathSet = std::set<NSIndexPath>;
