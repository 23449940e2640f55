/*
 * Finds a module's function table by name, from a process-wide map once it has been asked for,
 * else by opening its file and looking up the exported symbol. A failure is stored as a null
 * table, so that module is not tried again.
 */
#include "PlatformModule.h"

#include "SystemLog.h"

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

std::string modulesDirectory()
{
    if (const char* value = std::getenv("PLATFORM_MODULES_DIR"))
        return value;
#ifdef PLATFORM_MODULES_BUILD_DIR
    return PLATFORM_MODULES_BUILD_DIR;
#else
    return "";
#endif
}

} // namespace

const void* PlatformModule::table(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, const void*> tables;
    // Held through dlopen, so threads asking together open a module once; code that runs while it
    // loads must not call table().
    std::lock_guard lock(mutex);
    if (auto found = tables.find(name); found != tables.end())
        return found->second;
    auto path = modulesDirectory() + "/lib" + name + ".so";
    const void* table = nullptr;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        table = dlsym(handle, (name + "Module").c_str());
    if (!table) {
        const char* reason = dlerror();
        NSLog("The platform module " + path + " could not be loaded: " + (reason ? reason : "no table"));
    }
    tables.emplace(name, table);
    return table;
}
