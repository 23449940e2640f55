#pragma once

#include "CGColor.h"
#include "NSObject.h"

#include <functional>
#include <memory>
#include <string>

class NSAppearance;

enum class NSColorType {
    componentBased, // fixed components: RGB or white level
    catalog, // a named dynamic colour (system colours, dynamic providers)
};

// An immutable colour: fixed sRGB or white-level components, or a dynamic colour that a provider resolves for
// each appearance (the system colours follow light and dark, the accent colour follows the accent setting).
// Shared freely between threads; dynamic colours resolve against the calling thread's drawing appearance.
class NSColor : public NSObject {
public:
    using Provider = std::function<std::shared_ptr<NSColor>(const NSAppearance&)>;

    static std::shared_ptr<NSColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static std::shared_ptr<NSColor> colorWithSRGBRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static std::shared_ptr<NSColor> colorWithWhite(CGFloat white, CGFloat alpha);
    static std::shared_ptr<NSColor> colorWithCGColor(const CGColor&);
    // A dynamic colour; the provider is asked for every resolution. A provider answering nullptr gives clear.
    static std::shared_ptr<NSColor> colorWithName(std::string name, Provider);

    static std::shared_ptr<NSColor> whiteColor();
    static std::shared_ptr<NSColor> blackColor();
    static std::shared_ptr<NSColor> clearColor();
    static std::shared_ptr<NSColor> grayColor();
    static std::shared_ptr<NSColor> darkGrayColor();
    static std::shared_ptr<NSColor> lightGrayColor();
    static std::shared_ptr<NSColor> redColor();
    static std::shared_ptr<NSColor> greenColor();
    static std::shared_ptr<NSColor> blueColor();
    static std::shared_ptr<NSColor> orangeColor();
    static std::shared_ptr<NSColor> yellowColor();

    static std::shared_ptr<NSColor> systemBlueColor();
    static std::shared_ptr<NSColor> systemRedColor();
    static std::shared_ptr<NSColor> systemGreenColor();
    // Follows the accent colour setting below.
    static std::shared_ptr<NSColor> controlAccentColor();
    static std::shared_ptr<NSColor> labelColor();
    static std::shared_ptr<NSColor> secondaryLabelColor();
    static std::shared_ptr<NSColor> tertiaryLabelColor();
    static std::shared_ptr<NSColor> placeholderTextColor();
    static std::shared_ptr<NSColor> textColor();
    static std::shared_ptr<NSColor> textBackgroundColor();
    static std::shared_ptr<NSColor> controlTextColor();
    static std::shared_ptr<NSColor> windowBackgroundColor();
    static std::shared_ptr<NSColor> controlBackgroundColor();
    static std::shared_ptr<NSColor> separatorColor();

    // The user's accent colour (nullptr restores the default, system blue). Process-wide.
    static void setAccentColor(std::shared_ptr<NSColor>);

    NSColorType type() const { return m_kind == Kind::Dynamic ? NSColorType::catalog : NSColorType::componentBased; }
    bool isDynamic() const { return m_kind == Kind::Dynamic; }
    bool isWhiteLevel() const { return m_kind == Kind::White; }
    // The name of a dynamic colour, empty otherwise.
    const std::string& colorName() const { return m_name; }

    // The concrete value under the appearance (fixed colours ignore it).
    CGColor resolvedColor(const NSAppearance&) const;
    // The concrete value under the calling thread's current drawing appearance.
    CGColor CGColorValue() const;

    // RGB components (a white level w reads as w, w, w); dynamic colours resolve first.
    CGFloat redComponent() const { return CGColorValue().red; }
    CGFloat greenComponent() const { return CGColorValue().green; }
    CGFloat blueComponent() const { return CGColorValue().blue; }
    CGFloat alphaComponent() const { return CGColorValue().alpha; }
    // The white level of a white-level colour; for others the luminance of the RGB value.
    CGFloat whiteComponent() const;

    // The same colour with another opacity; a dynamic colour stays dynamic.
    std::shared_ptr<NSColor> colorWithAlphaComponent(CGFloat alpha) const;

    // Makes the colour the fill and stroke (or just one of them) of the current graphics context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    std::string description() const override;

    enum class Kind { RGB, White, Dynamic };
    NSColor(Kind, CGColor components, std::string name, Provider);

private:
    Kind m_kind;
    CGColor m_components; // RGB: the value; White: red holds the level
    std::string m_name;
    Provider m_provider;
};

using NSColorRef = std::shared_ptr<NSColor>;
