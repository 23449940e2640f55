/*
 * Supplies the base class's default: a fresh, empty menu for every kind.
 */
#include "FIFinderSync.h"

FIFinderSync::~FIFinderSync() = default;

std::shared_ptr<NSMenu> FIFinderSync::menuForMenuKind(FIMenuKind)
{
    return std::make_shared<NSMenu>();
}
