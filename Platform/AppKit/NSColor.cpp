/*
 * Makes immutable colours and turns them into concrete components when they are read or drawn
 * with. Fixed colours carry clamped components from the start; dynamic ones carry a provider,
 * which resolvedColor follows until it reaches a fixed colour. The component readers, setFill and
 * setStroke go through CGColorValue, which uses the calling thread's drawing appearance, so a
 * dynamic colour can differ from one drawing to the next. The accent colour is the one setting
 * that can change, process-wide and under a mutex.
 */
#include "NSColor.h"

#include "NSAppearance.h"
#include "NSGraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <mutex>

namespace {

CGFloat clampUnit(CGFloat value)
{
    // NaN is caught first because comparisons with it are false, so std::clamp could hand it back
    // unchanged. Otherwise 1.5 becomes 1 and -0.2 becomes 0.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

std::shared_ptr<NSColor> bytes(int red, int green, int blue, CGFloat alpha = 1)
{
    // Channels run from 0 to 255, alpha from 0 to 1. Dividing by 255.0 keeps the fraction: 122
    // gives about 0.478, where integer division would give 0.
    return NSColor::colorWithSRGBRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// A system colour with one value for light appearances and one for dark ones.
std::shared_ptr<NSColor> lightDark(std::string name, std::shared_ptr<NSColor> light, std::shared_ptr<NSColor> dark)
{
    return NSColor::colorWithName(
        std::move(name), [light, dark](const NSAppearance& appearance) { return appearance.isDark() ? dark : light; });
}

std::mutex s_accentMutex;
std::shared_ptr<NSColor> s_accentColor;

// Limits how many providers one resolution follows, so that dynamic colours answering each other,
// or themselves, end as clear instead of looping forever.
constexpr int kMaximumResolutionDepth = 8;

} // namespace

NSColor::NSColor(Kind kind, CGColor components, std::string name, Provider provider)
    : m_kind(kind)
    , m_components(components)
    , m_name(std::move(name))
    , m_provider(std::move(provider))
{
}

std::shared_ptr<NSColor> NSColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return colorWithSRGBRed(red, green, blue, alpha);
}

std::shared_ptr<NSColor> NSColor::colorWithSRGBRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return std::make_shared<NSColor>(Kind::RGB,
        CGColor { clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha) }, std::string(), nullptr);
}

std::shared_ptr<NSColor> NSColor::colorWithWhite(CGFloat white, CGFloat alpha)
{
    CGFloat level = clampUnit(white);
    // The level fills red, green and blue alike, so readers of RGB components need no special case
    // for white levels.
    return std::make_shared<NSColor>(
        Kind::White, CGColor { level, level, level, clampUnit(alpha) }, std::string(), nullptr);
}

std::shared_ptr<NSColor> NSColor::colorWithCGColor(const CGColor& color)
{
    return colorWithSRGBRed(color.red, color.green, color.blue, color.alpha);
}

std::shared_ptr<NSColor> NSColor::colorWithName(std::string name, Provider provider)
{
    return std::make_shared<NSColor>(Kind::Dynamic, CGColor {}, std::move(name), std::move(provider));
}

std::shared_ptr<NSColor> NSColor::whiteColor()
{
    // Built on the first call and shared by later ones; C++ runs this initialisation once even
    // when threads race. The other named colours below are cached the same way.
    static const auto color = colorWithWhite(1, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::blackColor()
{
    static const auto color = colorWithWhite(0, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::clearColor()
{
    static const auto color = colorWithWhite(0, 0);
    return color;
}

std::shared_ptr<NSColor> NSColor::grayColor()
{
    static const auto color = colorWithWhite(0.5, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::darkGrayColor()
{
    // The 1.0 forces floating-point division; 1 / 3 would be 0 and give black.
    static const auto color = colorWithWhite(1.0 / 3, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::lightGrayColor()
{
    static const auto color = colorWithWhite(2.0 / 3, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::redColor()
{
    static const auto color = colorWithSRGBRed(1, 0, 0, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::greenColor()
{
    static const auto color = colorWithSRGBRed(0, 1, 0, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::blueColor()
{
    static const auto color = colorWithSRGBRed(0, 0, 1, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::orangeColor()
{
    static const auto color = colorWithSRGBRed(1, 0.5, 0, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::yellowColor()
{
    static const auto color = colorWithSRGBRed(1, 1, 0, 1);
    return color;
}

std::shared_ptr<NSColor> NSColor::systemBlueColor()
{
    static const auto color = lightDark("systemBlueColor", bytes(0, 122, 255), bytes(10, 132, 255));
    return color;
}

std::shared_ptr<NSColor> NSColor::systemRedColor()
{
    static const auto color = lightDark("systemRedColor", bytes(255, 59, 48), bytes(255, 69, 58));
    return color;
}

std::shared_ptr<NSColor> NSColor::systemGreenColor()
{
    static const auto color = lightDark("systemGreenColor", bytes(40, 205, 65), bytes(50, 215, 75));
    return color;
}

std::shared_ptr<NSColor> NSColor::labelColor()
{
    static const auto color = lightDark("labelColor", colorWithWhite(0, 0.85), colorWithWhite(1, 0.85));
    return color;
}

std::shared_ptr<NSColor> NSColor::secondaryLabelColor()
{
    static const auto color = lightDark("secondaryLabelColor", colorWithWhite(0, 0.5), colorWithWhite(1, 0.55));
    return color;
}

std::shared_ptr<NSColor> NSColor::tertiaryLabelColor()
{
    static const auto color = lightDark("tertiaryLabelColor", colorWithWhite(0, 0.25), colorWithWhite(1, 0.25));
    return color;
}

std::shared_ptr<NSColor> NSColor::placeholderTextColor()
{
    static const auto color = lightDark("placeholderTextColor", colorWithWhite(0, 0.25), colorWithWhite(1, 0.25));
    return color;
}

std::shared_ptr<NSColor> NSColor::textColor()
{
    static const auto color = lightDark("textColor", colorWithWhite(0, 1), colorWithWhite(1, 1));
    return color;
}

std::shared_ptr<NSColor> NSColor::textBackgroundColor()
{
    static const auto color = lightDark("textBackgroundColor", colorWithWhite(1, 1), bytes(30, 30, 30));
    return color;
}

std::shared_ptr<NSColor> NSColor::controlTextColor()
{
    static const auto color = lightDark("controlTextColor", colorWithWhite(0, 0.85), colorWithWhite(1, 0.85));
    return color;
}

std::shared_ptr<NSColor> NSColor::windowBackgroundColor()
{
    static const auto color = lightDark("windowBackgroundColor", bytes(236, 236, 236), bytes(50, 50, 50));
    return color;
}

std::shared_ptr<NSColor> NSColor::controlBackgroundColor()
{
    static const auto color = lightDark("controlBackgroundColor", colorWithWhite(1, 1), bytes(30, 30, 30));
    return color;
}

std::shared_ptr<NSColor> NSColor::separatorColor()
{
    static const auto color = lightDark("separatorColor", colorWithWhite(0, 0.1), colorWithWhite(1, 0.1));
    return color;
}

std::shared_ptr<NSColor> NSColor::controlAccentColor()
{
    // One object is cached for good, but its provider reads the setting at each resolution, so
    // references handed out earlier follow a change of accent. The lock covers only the choice of
    // colour: it is released before resolvedColor asks that colour's own provider, so an accent
    // that leads back here does not lock the mutex twice.
    static const auto color = colorWithName("controlAccentColor", [](const NSAppearance&) {
        std::lock_guard lock(s_accentMutex);
        return s_accentColor ? s_accentColor : systemBlueColor();
    });
    return color;
}

void NSColor::setAccentColor(std::shared_ptr<NSColor> color)
{
    std::lock_guard lock(s_accentMutex);
    s_accentColor = std::move(color);
}

CGColor NSColor::resolvedColor(const NSAppearance& appearance) const
{
    const NSColor* color = this;
    // Owns the colour last returned by a provider, which may have no other owner, while the raw
    // pointer refers to it.
    std::shared_ptr<NSColor> keepAlive;
    for (int depth = 0; color->m_kind == Kind::Dynamic; ++depth) {
        // Checked before the provider is called, so at most eight are asked: a fixed eighth answer
        // still counts, a dynamic one gives clear.
        if (depth == kMaximumResolutionDepth || !color->m_provider)
            return CGColor { 0, 0, 0, 0 };
        keepAlive = color->m_provider(appearance);
        if (!keepAlive)
            return CGColor { 0, 0, 0, 0 };
        color = keepAlive.get();
    }
    return color->m_components;
}

CGColor NSColor::CGColorValue() const
{
    if (m_kind != Kind::Dynamic)
        return m_components;
    return resolvedColor(*NSAppearance::currentDrawingAppearance());
}

CGFloat NSColor::whiteComponent() const
{
    CGColor value = CGColorValue();
    if (m_kind == Kind::White)
        return value.red;
    // The weights add up to 1, so an even grey keeps its level, also when a dynamic colour
    // resolves to it; pure green gives 0.7152.
    return 0.2126 * value.red + 0.7152 * value.green + 0.0722 * value.blue;
}

std::shared_ptr<NSColor> NSColor::colorWithAlphaComponent(CGFloat alpha) const
{
    CGFloat opacity = clampUnit(alpha);
    switch (m_kind) {
    case Kind::RGB:
        return colorWithSRGBRed(m_components.red, m_components.green, m_components.blue, opacity);
    case Kind::White:
        return colorWithWhite(m_components.red, opacity);
    case Kind::Dynamic:
        break;
    }
    // The new colour keeps the original alive. shared_from_this needs this colour to be owned by a
    // shared_ptr, as those from the factories are.
    auto base = std::static_pointer_cast<const NSColor>(shared_from_this());
    return colorWithName(m_name, [base, opacity](const NSAppearance& appearance) {
        // The opacity replaces the resolved alpha and is not multiplied with it: labelColor at 0.5
        // gives 0.5, not 0.425. The resolved colour is fixed, so the inner call takes the RGB case
        // and goes no deeper.
        return colorWithCGColor(base->resolvedColor(appearance))->colorWithAlphaComponent(opacity);
    });
}

void NSColor::set() const
{
    setFill();
    setStroke();
}

void NSColor::setFill() const
{
    // Without a current context nothing happens. The context gets resolved components, so a
    // dynamic colour has to be set again after the appearance changes.
    if (auto context = NSGraphicsContext::currentContext())
        context->setFillColor(CGColorValue());
}

void NSColor::setStroke() const
{
    if (auto context = NSGraphicsContext::currentContext())
        context->setStrokeColor(CGColorValue());
}

std::string NSColor::description() const
{
    switch (m_kind) {
    case Kind::RGB:
        return fmt::format(
            "sRGB {:g} {:g} {:g} {:g}", m_components.red, m_components.green, m_components.blue, m_components.alpha);
    case Kind::White:
        return fmt::format("white {:g} {:g}", m_components.red, m_components.alpha);
    case Kind::Dynamic:
        break;
    }
    // Names the colour instead of resolving it, so the text does not depend on the appearance.
    return "dynamic " + (m_name.empty() ? std::string("(unnamed)") : m_name);
}
