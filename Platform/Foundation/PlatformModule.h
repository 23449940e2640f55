#pragma once

#include <string>

// A part of the platform built as a shared object of its own (Platform/Modules) because the libraries it needs
// are heavy to load and most processes never run it: it is opened on first use, so a process maps those
// libraries only once it needs them. A module "<Name>" is the file lib<Name>.so in $PLATFORM_MODULES_DIR, else
// in the modules folder of the build tree this program was built in, and exports its table of functions as
// "<Name>Module". Opened once per process and never closed. Any thread.
namespace PlatformModule {

// The module's table, or nullptr (logged once) when it cannot be loaded.
const void* table(const std::string& name);

template <typename Table> const Table* load(const std::string& name) { return static_cast<const Table*>(table(name)); }

} // namespace PlatformModule
