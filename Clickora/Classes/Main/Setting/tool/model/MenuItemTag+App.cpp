/*
 * Accepts raw tags from 10000 to 10007 inclusive; 10008 gives nullopt, never an invalid case.
 */
#include "ToolType.h"

template <> std::optional<MenuItemTag> fromRaw<MenuItemTag>(std::int64_t raw)
{
    if (raw < 10000 || raw > 10007)
        return std::nullopt;
    return static_cast<MenuItemTag>(raw);
}
