/*
 * Turns a type into a short readable name and logs a controller's release under the name stored in
 * it, provided release logging is switched on.
 */
#include "BaseViewController.h"

#include "QZLog.h"
#include "Value.h"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>

std::string unqualifiedClassName(const std::type_info& type)
{
    int status = 0;
    // The demangler returns a malloc'd buffer or null, so the name is copied out before the free,
    // which accepts null too.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (auto colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

BaseViewController::~BaseViewController()
{
    if (!QZ_LOG_RELEASE.load(std::memory_order_relaxed))
        return;
    auto line = fmt::format("{} [<{}: {}>] deinit", m_className, m_className, static_cast<const void*>(this));
    QZLog({ Value(line) }, __QZLogStyle {}, __FILE__, "deinit", __LINE__);
}
