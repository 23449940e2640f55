#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <memory>
#include <mutex>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

using NSFontWeight = double;
inline constexpr NSFontWeight NSFontWeightUltraLight = -0.8;
inline constexpr NSFontWeight NSFontWeightThin = -0.6;
inline constexpr NSFontWeight NSFontWeightLight = -0.4;
inline constexpr NSFontWeight NSFontWeightRegular = 0.0;
inline constexpr NSFontWeight NSFontWeightMedium = 0.23;
inline constexpr NSFontWeight NSFontWeightSemibold = 0.3;
inline constexpr NSFontWeight NSFontWeightBold = 0.4;
inline constexpr NSFontWeight NSFontWeightHeavy = 0.56;
inline constexpr NSFontWeight NSFontWeightBlack = 0.62;

// A font of one family, weight and point size with real metrics from fontconfig and pango. Fonts are immutable
// and cached: asking twice for the same font gives the same object. Shared freely between threads.
class NSFont : public NSObject {
public:
    // The default point size of the system font.
    static CGFloat systemFontSize() { return 13; }

    // The system font; a size that is not positive gives the default size.
    static std::shared_ptr<NSFont> systemFontOfSize(CGFloat size, NSFontWeight weight = NSFontWeightRegular);
    static std::shared_ptr<NSFont> boldSystemFontOfSize(CGFloat size);
    static std::shared_ptr<NSFont> monospacedSystemFontOfSize(CGFloat size, NSFontWeight weight = NSFontWeightRegular);
    // A font by family name, optionally followed by a style ("DejaVu Sans Bold"); nullptr when no installed
    // family has that name.
    static std::shared_ptr<NSFont> fontWithName(const std::string& name, CGFloat size);

    // The system font family (default "DejaVu Sans"), the monospaced one (default "DejaVu Sans Mono") and the
    // family that supplies Chinese, Japanese and Korean glyphs the others lack (default "WenQuanYi Micro Hei").
    // Process-wide settings; fonts made earlier keep their family.
    static std::string systemFontFamily();
    static void setSystemFontFamily(std::string);
    static std::string monospacedFontFamily();
    static void setMonospacedFontFamily(std::string);
    static std::string fallbackFontFamily();
    static void setFallbackFontFamily(std::string);

    CGFloat pointSize() const { return m_pointSize; }
    NSFontWeight weight() const { return m_weight; }
    const std::string& familyName() const { return m_familyName; }
    // The family followed by the style when it is not regular ("DejaVu Sans Bold"); fontWithName accepts it.
    const std::string& fontName() const { return m_fontName; }

    // Distances from the baseline in points: the ascender above it, the descender below (negative).
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat leading() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;
    // ascender - descender + leading: the height of one line of text.
    CGFloat lineHeight() const;

    // The backend description (family list with fallback, weight, absolute size), owned by the font.
    const PangoFontDescription* pangoDescription() const { return m_description; }

    std::string description() const override;

    NSFont(std::string familyName, std::string families, NSFontWeight, int pangoWeight, bool italic, CGFloat size);
    ~NSFont() override;

private:
    struct Metrics {
        CGFloat ascender { 0 };
        CGFloat descender { 0 };
        CGFloat leading { 0 };
        CGFloat capHeight { 0 };
        CGFloat xHeight { 0 };
    };
    const Metrics& metrics() const;

    std::string m_familyName;
    std::string m_fontName;
    NSFontWeight m_weight;
    CGFloat m_pointSize;
    PangoFontDescription* m_description;
    mutable std::once_flag m_metricsOnce;
    mutable Metrics m_metrics;
};

using NSFontRef = std::shared_ptr<NSFont>;
