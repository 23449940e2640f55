/*
 * Holds the table of known appearances and two settings that choose among them: one per thread for
 * drawing and one for the whole process. Lookups by name go to the table, which fills itself on
 * first use, and both settings fall back to its aqua entry when unset. Drawing code can switch the
 * thread's setting through a scope object that puts the former value back when it ends.
 */
#include "NSAppearance.h"

#include <algorithm>
#include <map>
#include <mutex>

const NSAppearanceName NSAppearanceNameAqua = "NSAppearanceNameAqua";
const NSAppearanceName NSAppearanceNameDarkAqua = "NSAppearanceNameDarkAqua";
const NSAppearanceName NSAppearanceNameVibrantLight = "NSAppearanceNameVibrantLight";
const NSAppearanceName NSAppearanceNameVibrantDark = "NSAppearanceNameVibrantDark";
const NSAppearanceName NSAppearanceNameAccessibilityHighContrastAqua = "NSAppearanceNameAccessibilityHighContrastAqua";
const NSAppearanceName NSAppearanceNameAccessibilityHighContrastDarkAqua
    = "NSAppearanceNameAccessibilityHighContrastDarkAqua";
const NSAppearanceName NSAppearanceNameAccessibilityHighContrastVibrantLight
    = "NSAppearanceNameAccessibilityHighContrastVibrantLight";
const NSAppearanceName NSAppearanceNameAccessibilityHighContrastVibrantDark
    = "NSAppearanceNameAccessibilityHighContrastVibrantDark";

namespace {

const std::map<NSAppearanceName, std::shared_ptr<NSAppearance>>& registry()
{
    // The initializer runs once, on the first call, and the language makes other threads wait for
    // it. The map is const afterwards, so lookups need no lock.
    static const auto appearances = [] {
        std::map<NSAppearanceName, std::shared_ptr<NSAppearance>> map;
        auto add = [&](const NSAppearanceName& name, bool dark, std::vector<NSAppearanceName> order) {
            map[name] = std::make_shared<NSAppearance>(name, dark, std::move(order));
        };
        const auto& aqua = NSAppearanceNameAqua;
        const auto& darkAqua = NSAppearanceNameDarkAqua;
        const auto& vibrantLight = NSAppearanceNameVibrantLight;
        const auto& vibrantDark = NSAppearanceNameVibrantDark;
        add(aqua, false, { aqua, vibrantLight });
        add(vibrantLight, false, { vibrantLight, aqua });
        add(darkAqua, true, { darkAqua, vibrantDark });
        add(vibrantDark, true, { vibrantDark, darkAqua });
        add(NSAppearanceNameAccessibilityHighContrastAqua, false,
            { NSAppearanceNameAccessibilityHighContrastAqua, aqua, vibrantLight });
        add(NSAppearanceNameAccessibilityHighContrastVibrantLight, false,
            { NSAppearanceNameAccessibilityHighContrastVibrantLight, vibrantLight, aqua });
        add(NSAppearanceNameAccessibilityHighContrastDarkAqua, true,
            { NSAppearanceNameAccessibilityHighContrastDarkAqua, darkAqua, vibrantDark });
        add(NSAppearanceNameAccessibilityHighContrastVibrantDark, true,
            { NSAppearanceNameAccessibilityHighContrastVibrantDark, vibrantDark, darkAqua });
        return map;
    }();
    return appearances;
}

// Null means nothing was set on this thread; a new thread starts that way and draws with aqua.
thread_local std::shared_ptr<NSAppearance> t_currentDrawingAppearance;

std::mutex s_systemMutex;
std::shared_ptr<NSAppearance> s_systemAppearance;

} // namespace

NSAppearance::NSAppearance(NSAppearanceName name, bool dark, std::vector<NSAppearanceName> matchOrder)
    : m_name(std::move(name))
    , m_dark(dark)
    , m_matchOrder(std::move(matchOrder))
{
}

std::shared_ptr<NSAppearance> NSAppearance::appearanceNamed(const NSAppearanceName& name)
{
    auto& map = registry();
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

std::optional<NSAppearanceName> NSAppearance::bestMatchFromAppearancesWithNames(
    const std::vector<NSAppearanceName>& names) const
{
    // The first entry of this appearance's own order wins, not the first of the caller's list.
    // High-contrast dark aqua asked with { aqua, vibrant dark, dark aqua } misses on its own name,
    // then finds dark aqua and returns it before vibrant dark is tried.
    for (auto& candidate : m_matchOrder) {
        if (std::find(names.begin(), names.end(), candidate) != names.end())
            return candidate;
    }
    return std::nullopt;
}

std::shared_ptr<NSAppearance> NSAppearance::currentDrawingAppearance()
{
    if (t_currentDrawingAppearance)
        return t_currentDrawingAppearance;
    return appearanceNamed(NSAppearanceNameAqua);
}

void NSAppearance::setCurrentDrawingAppearance(std::shared_ptr<NSAppearance> appearance)
{
    t_currentDrawingAppearance = std::move(appearance);
}

void NSAppearance::performAsCurrentDrawingAppearance(const std::function<void()>& block)
{
    // Needs an appearance owned by a shared_ptr. The scope's destructor restores the previous one
    // even if the block throws.
    NSAppearanceScope scope(std::static_pointer_cast<NSAppearance>(shared_from_this()));
    if (block)
        block();
}

std::shared_ptr<NSAppearance> NSAppearance::systemAppearance()
{
    // The pointer is copied under the lock, so a setter on another thread cannot replace it
    // halfway through the read.
    std::lock_guard lock(s_systemMutex);
    return s_systemAppearance ? s_systemAppearance : appearanceNamed(NSAppearanceNameAqua);
}

void NSAppearance::setSystemAppearance(std::shared_ptr<NSAppearance> appearance)
{
    std::lock_guard lock(s_systemMutex);
    s_systemAppearance = std::move(appearance);
}

std::string NSAppearance::description() const { return "<NSAppearance: " + m_name + ">"; }

// The former value is saved in the initializer list, before the body overwrites it. Nested scopes
// must end in reverse order on the thread that made them.
NSAppearanceScope::NSAppearanceScope(std::shared_ptr<NSAppearance> appearance)
    : m_previous(t_currentDrawingAppearance)
{
    t_currentDrawingAppearance = std::move(appearance);
}

NSAppearanceScope::~NSAppearanceScope() { t_currentDrawingAppearance = std::move(m_previous); }
