/*
 * Keeps one pango context for the whole process and hands out layouts made from it, guarded by a
 * single lock. A caller takes lock(), passes its text through validUTF8(), works on a layout from
 * createLayout() and unrefs it before letting the lock go.
 */
#include "PangoBackend.h"

#include <glib.h>
#include <pango/pangocairo.h>

namespace PangoBackend {

namespace {

    // Recursive because createLayout() holds it while calling context(), which takes it again; a
    // plain mutex would deadlock there.
    std::recursive_mutex s_mutex;

    // The caller owns the returned reference. With hinting and position rounding off, widths are
    // not snapped to whole pixels.
    PangoContext* makeContext()
    {
        PangoFontMap* fontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72);
        PangoContext* context = pango_font_map_create_context(fontMap);
        g_object_unref(fontMap); // the context keeps it
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("en"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
        return context;
    }

} // namespace

std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(s_mutex); }

PangoContext* context()
{
    auto held = lock();
    static PangoContext* const shared = makeContext();
    return shared;
}

PangoLayout* createLayout()
{
    auto held = lock();
    return pango_layout_new(context());
}

std::string validUTF8(const std::string& text)
{
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return text;
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

} // namespace PangoBackend
