#pragma once

#include "Value.h"

#include <cstddef>
#include <string>
#include <typeinfo>

class BinaryPropertyListBuilder;
class NSMenu;

// A menu as data, for comparing menus in tests and printing them. Each item is a dictionary:
// a separator is { "separator": true }; any other item has "title", "tag", "enabled" and "state"
// ("off", "on", "mixed"), and when present "action", "target" (the target's class name), "image"
// ({ "width", "height" } in points), "keyEquivalent", "hidden" (true) and "submenu". A menu is
// { "title", "items" }.
Value describeMenu(const NSMenu&);
// At least the number of objects (containers, keys and scalars) in describeMenu's value.
std::size_t describedMenuObjectBound(const NSMenu&);
// describeMenu's value told straight to a binary property list, as the Finder's menu reply sends it.
void describeMenu(const NSMenu&, BinaryPropertyListBuilder&);

// The same as indented text, one line per item, for example
//   "Copy file to" tag=-1 image=16x16
//     "Downloads" copyFileTo: -> FinderSync tag=0
//     ---
std::string menuDescriptionText(const NSMenu&);

// The demangled class name of the object, as describeMenu names targets (kept for the process's life).
const std::string& classNameOf(const NSObject&);
const std::string& classNameOf(const std::type_info&);
