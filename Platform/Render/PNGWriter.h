#pragma once

#include "Value.h"

#include <memory>
#include <optional>
#include <string>

class NSBitmapImageRep;

// Turns RGBA bitmaps into PNG bytes or files, encoded for speed (screenshots). A file is written whole or not at all
// (temporary file, then rename). Stateless; usable from any thread.
class PNGWriter {
public:
    // nullopt for a missing bitmap or when encoding fails.
    static std::optional<Data> data(const NSBitmapImageRep*);
    // False, with the reason logged, when the bitmap cannot be encoded or the file cannot be written.
    static bool write(const NSBitmapImageRep*, const std::string& path);
};
