#pragma once

#include <mutex>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// The text backend shared by fonts, measurement and string drawing: one pango context over a cairo font map of
// its own at 72 dots per inch (one unit per point), without hinting or rounding of glyph positions, so
// measurements do not depend on any screen. Pango objects are not thread-safe: every use of the context and of
// the layouts made from it holds the lock. Internal to this library.
namespace PangoBackend {

std::unique_lock<std::recursive_mutex> lock();
// The process's context, made on first use and kept for the life of the process.
PangoContext* context();
// A new layout of the context; the caller unrefs it, under the lock.
PangoLayout* createLayout();
// The text with every invalid UTF-8 sequence replaced, so pango never sees broken input.
std::string validUTF8(const std::string&);

} // namespace PangoBackend
