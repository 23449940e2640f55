/*
 * Tells dark from light in two separate ways, through the application's effective appearance and
 * through the global preferences domain, and answers false whenever the object or entry it needs
 * is absent.
 */
#include "ThemeMacro.h"

#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSUserDefaults.h"

#include <algorithm>
#include <cctype>

bool kAppIsDarkTheme()
{
    auto appearance = NSApplication::sharedApplication()->effectiveAppearance();
    if (!appearance)
        return false;
    auto match = appearance->bestMatchFromAppearancesWithNames({ NSAppearanceNameDarkAqua, NSAppearanceNameAqua });
    return match == NSAppearanceNameDarkAqua;
}

bool kSystemIsDarkTheme()
{
    auto domain = NSUserDefaults::standardUserDefaults()->persistentDomainForName(NSUserDefaults::kGlobalDomain);
    if (!domain)
        return false;
    auto found = domain->find("AppleInterfaceStyle");
    if (found == domain->end())
        return false;
    auto style = found->second.toString();
    if (!style)
        return false;
    std::string lower = *style;
    // The unsigned char parameter keeps bytes above 127 from turning negative, for which tolower
    // is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "dark";
}
