#pragma once

#include "NSObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using NSAppearanceName = std::string;

extern const NSAppearanceName NSAppearanceNameAqua;
extern const NSAppearanceName NSAppearanceNameDarkAqua;
extern const NSAppearanceName NSAppearanceNameVibrantLight;
extern const NSAppearanceName NSAppearanceNameVibrantDark;
extern const NSAppearanceName NSAppearanceNameAccessibilityHighContrastAqua;
extern const NSAppearanceName NSAppearanceNameAccessibilityHighContrastDarkAqua;
extern const NSAppearanceName NSAppearanceNameAccessibilityHighContrastVibrantLight;
extern const NSAppearanceName NSAppearanceNameAccessibilityHighContrastVibrantDark;

// A named look (light or dark, plain or vibrant). One shared, immutable object per name; usable from any thread.
// The current drawing appearance is per thread; the system appearance is one process-wide setting.
class NSAppearance : public NSObject {
public:
    // The shared appearance of that name, or nullptr for a name the platform does not know.
    static std::shared_ptr<NSAppearance> appearanceNamed(const NSAppearanceName&);

    const NSAppearanceName& name() const { return m_name; }
    bool isDark() const { return m_dark; }

    // The name in the list that this appearance matches best: its own name first, then the appearances of its
    // family (dark: dark aqua, vibrant dark; light: aqua, vibrant light), or nullopt when none is listed.
    std::optional<NSAppearanceName> bestMatchFromAppearancesWithNames(const std::vector<NSAppearanceName>&) const;

    // The appearance that dynamic colours resolve against on this thread: the one set while drawing, else aqua.
    static std::shared_ptr<NSAppearance> currentDrawingAppearance();
    // Sets (nullptr clears) the current drawing appearance of this thread.
    static void setCurrentDrawingAppearance(std::shared_ptr<NSAppearance>);
    // Runs the block with this appearance current on the calling thread, then restores the previous one.
    void performAsCurrentDrawingAppearance(const std::function<void()>&);

    // The system-wide appearance the user chose (aqua unless set).
    static std::shared_ptr<NSAppearance> systemAppearance();
    static void setSystemAppearance(std::shared_ptr<NSAppearance>);

    std::string description() const override;

    NSAppearance(NSAppearanceName, bool dark, std::vector<NSAppearanceName> matchOrder);

private:
    NSAppearanceName m_name;
    bool m_dark;
    std::vector<NSAppearanceName> m_matchOrder;
};

// Makes an appearance current on this thread for the life of the object.
class NSAppearanceScope {
public:
    explicit NSAppearanceScope(std::shared_ptr<NSAppearance>);
    ~NSAppearanceScope();
    NSAppearanceScope(const NSAppearanceScope&) = delete;
    NSAppearanceScope& operator=(const NSAppearanceScope&) = delete;

private:
    std::shared_ptr<NSAppearance> m_previous;
};
