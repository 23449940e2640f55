#pragma once

#include "NSObject.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A vector of up to four components (x, y, z, w), as filters take them.
struct CIVector {
    std::array<double, 4> components { 0, 0, 0, 0 };
    static CIVector vectorWithXYZW(double x, double y, double z, double w) { return { { x, y, z, w } }; }
};

// An image filter applied to what a view and its subviews draw (NSView::contentFilters). Known filters:
// "CIColorClamp", which clamps each straight colour component to the range "inputMinComponents" …
// "inputMaxComponents" (defaults (0, 0, 0, 0) and (1, 1, 1, 1)). Main thread.
class CIFilter : public NSObject {
public:
    // nullptr for a filter this platform does not know.
    static std::shared_ptr<CIFilter> filterWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    void setDefaults();
    // Values under keys the filter has no input of are ignored.
    void setValueForKey(const CIVector&, const std::string& key);
    std::optional<CIVector> valueForKey(const std::string& key) const;

    // Filters premultiplied native-endian ARGB pixels in place.
    void applyToPremultipliedARGB(std::uint32_t* pixels, int pixelsWide, int pixelsHigh, int stride) const;

    explicit CIFilter(std::string name);

private:
    std::string m_name;
    std::map<std::string, CIVector> m_inputs;
};
