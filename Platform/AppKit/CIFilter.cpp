/*
 * Implements a colour clamp over premultiplied pixels. The constructor fills both inputs through
 * setDefaults, and setValueForKey can only replace existing ones, so the pixel loop can rely on
 * finding them. The loop undoes the premultiplication, clamps the straight components and alpha,
 * and multiplies again with the new alpha.
 */
#include "CIFilter.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string kColorClamp = "CIColorClamp";
const std::string kMinimumKey = "inputMinComponents";
const std::string kMaximumComponentsKey = "inputMaxComponents";

// NaN needs its own case because std::clamp would pass it through, and rounding it to an integer
// later has no defined result.
double unit(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }

} // namespace

CIFilter::CIFilter(std::string name)
    : m_name(std::move(name))
{
    setDefaults();
}

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name)
{
    if (name != kColorClamp)
        return nullptr;
    return makeObject<CIFilter>(name);
}

void CIFilter::setDefaults()
{
    m_inputs[kMinimumKey] = CIVector::vectorWithXYZW(0, 0, 0, 0);
    m_inputs[kMaximumComponentsKey] = CIVector::vectorWithXYZW(1, 1, 1, 1);
}

void CIFilter::setValueForKey(const CIVector& value, const std::string& key)
{
    if (auto input = m_inputs.find(key); input != m_inputs.end())
        input->second = value;
}

std::optional<CIVector> CIFilter::valueForKey(const std::string& key) const
{
    if (auto input = m_inputs.find(key); input != m_inputs.end())
        return input->second;
    return std::nullopt;
}

void CIFilter::applyToPremultipliedARGB(std::uint32_t* pixels, int pixelsWide, int pixelsHigh, int stride) const
{
    if (!pixels)
        return;
    const auto& low = m_inputs.at(kMinimumKey).components;
    const auto& high = m_inputs.at(kMaximumComponentsKey).components;
    // Components in the order red, green, blue, alpha; bounds out of order or out of range are taken within 0…1.
    double lower[4], upper[4];
    for (int c = 0; c < 4; ++c) {
        lower[c] = unit(low[c]);
        // Raising the upper bound to the lower keeps std::clamp's precondition: a minimum of 0.8
        // with a maximum of 0.3 clamps everything to 0.8.
        upper[c] = std::max(lower[c], unit(high[c]));
    }
    for (int y = 0; y < pixelsHigh; ++y) {
        // The stride counts bytes, not pixels, so the row address is computed on a byte pointer.
        auto* row
            = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(pixels) + std::size_t(y) * stride);
        for (int x = 0; x < pixelsWide; ++x) {
            std::uint32_t argb = row[x];
            double alpha = (argb >> 24) / 255.0;
            double straight[3] = { 0, 0, 0 };
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // fail; it counts as black and can still be raised by the lower bounds.
            if (alpha > 0) {
                straight[0] = ((argb >> 16) & 0xFF) / 255.0 / alpha;
                straight[1] = ((argb >> 8) & 0xFF) / 255.0 / alpha;
                straight[2] = (argb & 0xFF) / 255.0 / alpha;
            }
            // Alpha is clamped after the colours were divided by the old value and before they are
            // multiplied by the new one; clamping earlier would distort the straight colours.
            alpha = std::clamp(alpha, lower[3], upper[3]);
            std::uint32_t out = std::uint32_t(std::lround(alpha * 255)) << 24;
            for (int c = 0; c < 3; ++c) {
                double value = std::clamp(std::min(straight[c], 1.0), lower[c], upper[c]);
                // With alpha 128 and stored red 64, straight red is 0.5; a maximum of 0.25 turns
                // it into 32. Both factors are at most 1, so the result fits its 8 bits and cannot
                // spill into the next channel.
                out |= std::uint32_t(std::lround(value * alpha * 255)) << (16 - 8 * c);
            }
            row[x] = out;
        }
    }
}
