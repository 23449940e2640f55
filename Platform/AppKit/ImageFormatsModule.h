#pragma once

#include "ImageCodec.h"

// The WebP and HEIC codecs of ImageCodec, built as the platform module "PlatformImageFormats"
// (Platform/Modules/ImageFormats.cpp) so that libwebp and libheif, with its HEVC and AV1 coders, are mapped
// only by a process that reads or writes these formats.
struct ImageFormatsModule {
    std::optional<ImageCodec::Bitmap> (*decodeWebP)(const Data&);
    std::optional<Data> (*encodeWebP)(const ImageCodec::BitmapView&, float quality);
    std::optional<ImageCodec::Bitmap> (*decodeHEIC)(const Data&);
    std::optional<Data> (*encodeHEIC)(const ImageCodec::BitmapView&, int quality);
};
