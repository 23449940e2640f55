#include "PangoBackend.h"

#include <glib.h>
#include <pango/pangocairo.h>

namespace PangoBackend {

namespace {

    struct ThreadState {
        PangoFontMap* fontMap { nullptr };
        PangoContext* context { nullptr };

        ThreadState()
        {
            fontMap = pango_cairo_font_map_new();
            pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72);
            context = pango_font_map_create_context(fontMap);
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
        }
        ~ThreadState()
        {
            g_object_unref(context);
            g_object_unref(fontMap);
        }
    };

} // namespace

PangoContext* context()
{
    thread_local ThreadState state;
    return state.context;
}

PangoLayout* createLayout() { return pango_layout_new(context()); }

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
