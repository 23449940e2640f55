#pragma once

#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// The text backend shared by fonts, measurement and string drawing: one pango context per thread over its own
// cairo font map at 72 dots per inch (one unit per point), without hinting or rounding of glyph positions, so
// measurements do not depend on any screen. Internal to this library.
namespace PangoBackend {

// The calling thread's context; created on first use and released when the thread ends.
PangoContext* context();
// A new layout of the calling thread's context; the caller unrefs it.
PangoLayout* createLayout();
// The text with every invalid UTF-8 sequence replaced, so pango never sees broken input.
std::string validUTF8(const std::string&);

} // namespace PangoBackend
