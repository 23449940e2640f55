// The ICNS half of ImageCodec: a file of big-endian chunks, "icns" and the whole length, then one chunk per
// entry (type, length including the eight header bytes, payload).
#include "ImageCodec.h"

#include <algorithm>

namespace ImageCodec {

namespace {

    std::uint32_t bigEndian32(const Data& data, std::size_t at)
    {
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8
            | std::uint32_t(data[at + 3]);
    }

    std::string_view typeAt(const Data& data, std::size_t at)
    {
        return { reinterpret_cast<const char*>(data.data()) + at, 4 };
    }

} // namespace

bool isIconFamily(const Data& data) { return data.size() >= 8 && typeAt(data, 0) == "icns"; }

std::optional<std::vector<IconFamilyImage>> readIconFamily(const Data& data)
{
    if (!isIconFamily(data))
        return std::nullopt;
    std::size_t end = bigEndian32(data, 4);
    if (end < 8 || end > data.size())
        return std::nullopt;
    std::vector<IconFamilyImage> images;
    for (std::size_t at = 8; at < end;) {
        if (end - at < 8)
            return std::nullopt;
        std::size_t length = bigEndian32(data, at + 4);
        if (length < 8 || length > end - at)
            return std::nullopt;
        auto type = typeAt(data, at);
        auto known = std::find_if(
            std::begin(kIconFamilyTypes), std::end(kIconFamilyTypes), [&](auto& each) { return each.type == type; });
        if (known != std::end(kIconFamilyTypes)) {
            Data payload(data.begin() + at + 8, data.begin() + at + length);
            // Older files may hold JPEG 2000 under the same types.
            if (sniff(payload) == Format::PNG)
                images.push_back({ *known, std::move(payload) });
        }
        at += length;
    }
    return images;
}

} // namespace ImageCodec
