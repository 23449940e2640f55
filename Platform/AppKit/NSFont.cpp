/*
 * Finds, caches and measures fonts through fontconfig and Pango. The factory methods turn a
 * family, weight and size into Pango's terms and meet in cachedFont, which returns an existing
 * font or makes one with the fallback family appended. Metrics are measured on first use and then
 * kept in the font. The family settings and the caches are process-wide, with a separate mutex for
 * each, while measuring runs under the PangoBackend lock.
 */
#include "NSFont.h"

#include "PangoBackend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <map>
#include <pango/pangocairo.h>
#include <strings.h>

namespace {

// The table built from these must rise in both columns, since both conversions take the first
// entry that is not below the value and interpolate from the one before it.
struct WeightPoint {
    NSFontWeight weight;
    int pangoWeight;
};

// The platform's weights against the CSS/OpenType weight classes fontconfig matches on.
constexpr WeightPoint kWeights[] = {
    { NSFontWeightUltraLight, 100 },
    { NSFontWeightThin, 200 },
    { NSFontWeightLight, 300 },
    { NSFontWeightRegular, 400 },
    { NSFontWeightMedium, 500 },
    { NSFontWeightSemibold, 600 },
    { NSFontWeightBold, 700 },
    { NSFontWeightHeavy, 800 },
    { NSFontWeightBlack, 900 },
};

// Values between two entries are interpolated: 0.35 lies halfway from 0.3 (600) to 0.4 (700) and
// gives 650. Values beyond either end are clamped, and NaN gives 100, since it would fail every
// comparison in the loop.
int pangoWeightFor(NSFontWeight weight)
{
    if (std::isnan(weight) || weight <= kWeights[0].weight)
        return kWeights[0].pangoWeight;
    for (size_t i = 1; i < std::size(kWeights); ++i) {
        if (weight <= kWeights[i].weight) {
            auto& low = kWeights[i - 1];
            auto& high = kWeights[i];
            double t = (weight - low.weight) / (high.weight - low.weight);
            return int(std::lround(low.pangoWeight + t * (high.pangoWeight - low.pangoWeight)));
        }
    }
    return kWeights[std::size(kWeights) - 1].pangoWeight;
}

// The inverse of pangoWeightFor, for weights parsed from a font name. 380 is 0.8 of the way from
// 300 to 400 and gives -0.08.
NSFontWeight fontWeightFor(int pangoWeight)
{
    if (pangoWeight <= kWeights[0].pangoWeight)
        return kWeights[0].weight;
    for (size_t i = 1; i < std::size(kWeights); ++i) {
        if (pangoWeight <= kWeights[i].pangoWeight) {
            auto& low = kWeights[i - 1];
            auto& high = kWeights[i];
            double t = double(pangoWeight - low.pangoWeight) / (high.pangoWeight - low.pangoWeight);
            return low.weight + t * (high.weight - low.weight);
        }
    }
    return kWeights[std::size(kWeights) - 1].weight;
}

// NaN fails the first test and infinity the second, so both give the default size, as zero and
// negative sizes do. 20000 becomes 10000.
CGFloat effectiveSize(CGFloat size)
{
    return size > 0 && std::isfinite(size) ? std::min(size, 10000.0) : NSFont::systemFontSize();
}

std::mutex s_settingsMutex;
std::string s_systemFamily = "DejaVu Sans";
std::string s_monospacedFamily = "DejaVu Sans Mono";
std::string s_fallbackFamily = "WenQuanYi Micro Hei";

// The argument is a reference so that the copy is made under the lock; passed by value, the string
// would be read before locking.
std::string setting(const std::string& value)
{
    std::lock_guard lock(s_settingsMutex);
    return value;
}

void setSetting(std::string& target, std::string value)
{
    std::lock_guard lock(s_settingsMutex);
    target = std::move(value);
}

std::mutex s_cacheMutex;

// One font per family, fallback, weight, style and size.
std::shared_ptr<NSFont> cachedFont(
    const std::string& family, NSFontWeight weight, int pangoWeight, bool italic, CGFloat size)
{
    // Read before the cache is locked, so the settings mutex and the cache mutex are never held
    // together here.
    std::string fallback = NSFont::fallbackFontFamily();
    // Gives a list such as "DejaVu Sans,WenQuanYi Micro Hei", or the family alone when the
    // fallback is empty or the same name in another case.
    std::string families = family;
    if (!fallback.empty() && strcasecmp(fallback.c_str(), family.c_str()) != 0)
        families += "," + fallback;
    // The key holds the whole family list, so a changed fallback leads to a new font while earlier
    // ones stay as they are. The weight counts as its Pango value: -0.8 and -1.0 both give 100 and
    // share one font.
    std::string key = fmt::format("{}|{}|{}|{}", families, pangoWeight, italic, size);
    static std::map<std::string, std::shared_ptr<NSFont>> cache;
    std::lock_guard lock(s_cacheMutex);
    // A new key inserts a null entry, filled in under the same lock, so two threads asking at once
    // get the same font.
    auto& font = cache[key];
    if (!font)
        font = std::make_shared<NSFont>(family, families, weight, pangoWeight, italic, size);
    return font;
}

// Whether fontconfig knows a family of this name (its best match carries the name, ignoring case).
bool familyInstalled(const std::string& family)
{
    // Answers, including negative ones, are kept for the life of the process, which saves a
    // fontconfig match for each repeated name.
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    std::lock_guard lock(mutex);
    auto found = known.find(family);
    if (found != known.end())
        return found->second;
    bool installed = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig expects both substitutions before a match. The match is merely the closest font
    // and may be of another family, hence the name comparison below.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        // A font can list several family names, for instance in different languages, so each is
        // tried until one fits.
        for (int index = 0; FcPatternGetString(match, FC_FAMILY, index, &name) == FcResultMatch; ++index) {
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
                installed = true;
                break;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    known[family] = installed;
    return installed;
}

} // namespace

NSFont::NSFont(
    std::string familyName, std::string families, NSFontWeight weight, int pangoWeight, bool italic, CGFloat size)
    : m_familyName(std::move(familyName))
    , m_weight(weight)
    , m_pointSize(size)
    , m_description(pango_font_description_new())
{
    // A separate description without fallback or size, so that its text is a plain name such as
    // "DejaVu Sans Bold", which fontWithName can parse again.
    PangoFontDescription* named = pango_font_description_new();
    pango_font_description_set_family(named, m_familyName.c_str());
    pango_font_description_set_weight(named, PangoWeight(pangoWeight));
    if (italic)
        pango_font_description_set_style(named, PANGO_STYLE_ITALIC);
    char* text = pango_font_description_to_string(named);
    m_fontName = text;
    g_free(text);
    pango_font_description_free(named);

    pango_font_description_set_family(m_description, families.c_str());
    pango_font_description_set_weight(m_description, PangoWeight(pangoWeight));
    pango_font_description_set_style(m_description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Pango counts in 1/1024 units, so size 13 is stored as 13312. An absolute size is not scaled
    // by the context's resolution.
    pango_font_description_set_absolute_size(m_description, size * PANGO_SCALE);
}

NSFont::~NSFont() { pango_font_description_free(m_description); }

std::shared_ptr<NSFont> NSFont::systemFontOfSize(CGFloat size, NSFontWeight weight)
{
    return cachedFont(systemFontFamily(), weight, pangoWeightFor(weight), false, effectiveSize(size));
}

std::shared_ptr<NSFont> NSFont::boldSystemFontOfSize(CGFloat size) { return systemFontOfSize(size, NSFontWeightBold); }

std::shared_ptr<NSFont> NSFont::monospacedSystemFontOfSize(CGFloat size, NSFontWeight weight)
{
    return cachedFont(monospacedFontFamily(), weight, pangoWeightFor(weight), false, effectiveSize(size));
}

std::shared_ptr<NSFont> NSFont::fontWithName(const std::string& name, CGFloat size)
{
    std::string valid = PangoBackend::validUTF8(name);
    PangoFontDescription* parsed = pango_font_description_from_string(valid.c_str());
    const char* family = pango_font_description_get_family(parsed);
    std::shared_ptr<NSFont> font;
    // A name with no family part, or with a comma-separated list of families, gives nullptr.
    if (family && *family && std::string(family).find(',') == std::string::npos && familyInstalled(family)) {
        int pangoWeight = pango_font_description_get_weight(parsed);
        // Oblique counts as italic. A size within the name has no effect; the size argument
        // decides.
        bool italic = pango_font_description_get_style(parsed) != PANGO_STYLE_NORMAL;
        font = cachedFont(family, fontWeightFor(pangoWeight), pangoWeight, italic, effectiveSize(size));
    }
    // The family pointer belongs to the parsed description, so this must come after its last use.
    pango_font_description_free(parsed);
    return font;
}

std::string NSFont::systemFontFamily() { return setting(s_systemFamily); }
void NSFont::setSystemFontFamily(std::string family) { setSetting(s_systemFamily, std::move(family)); }
std::string NSFont::monospacedFontFamily() { return setting(s_monospacedFamily); }
void NSFont::setMonospacedFontFamily(std::string family) { setSetting(s_monospacedFamily, std::move(family)); }
std::string NSFont::fallbackFontFamily() { return setting(s_fallbackFamily); }
void NSFont::setFallbackFontFamily(std::string family) { setSetting(s_fallbackFamily, std::move(family)); }

const NSFont::Metrics& NSFont::metrics() const
{
    // Concurrent first callers wait here until one has measured; later calls read m_metrics
    // without taking the Pango lock.
    std::call_once(m_metricsOnce, [this] {
        auto held = PangoBackend::lock();
        PangoContext* context = PangoBackend::context();
        // If no font loads, ascender, descender and leading stay 0, while the cap and x heights
        // are still measured below.
        if (PangoFont* font = pango_context_load_font(context, m_description)) {
            PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
            double ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
            double descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
            double height = double(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
            m_metrics.ascender = ascent;
            m_metrics.descender = -descent;
            // With height 16, ascent 12 and descent 3 the leading is 1. A reported height below
            // ascent plus descent gives 0 rather than a negative gap.
            m_metrics.leading = std::max(0.0, height - ascent - descent);
            pango_font_metrics_unref(metrics);
            g_object_unref(font);
        }
        // Cap and x heights: how far the ink of "H" and "x" rises above the baseline.
        auto inkHeight = [this](const char* sample) {
            PangoLayout* layout = PangoBackend::createLayout();
            pango_layout_set_font_description(layout, m_description);
            pango_layout_set_text(layout, sample, -1);
            PangoRectangle ink;
            pango_layout_get_extents(layout, &ink, nullptr);
            // Both values count down from the top of the layout: a baseline at 12 and ink starting
            // at 3 give a height of 9.
            double height = double(pango_layout_get_baseline(layout) - ink.y) / PANGO_SCALE;
            g_object_unref(layout);
            return height;
        };
        m_metrics.capHeight = inkHeight("H");
        m_metrics.xHeight = inkHeight("x");
    });
    return m_metrics;
}

CGFloat NSFont::ascender() const { return metrics().ascender; }
CGFloat NSFont::descender() const { return metrics().descender; }
CGFloat NSFont::leading() const { return metrics().leading; }
CGFloat NSFont::capHeight() const { return metrics().capHeight; }
CGFloat NSFont::xHeight() const { return metrics().xHeight; }
// The descender is negative, so subtracting it adds its depth: 12 - (-3) + 1 = 16.
CGFloat NSFont::lineHeight() const { return ascender() - descender() + leading(); }

std::string NSFont::description() const { return fmt::format("\"{}\" {:g}pt", m_fontName, m_pointSize); }
