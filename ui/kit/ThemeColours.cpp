#include "ui/kit/ThemeColours.h"

#include <wx/settings.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace theme {

namespace {

double Channel(unsigned char value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour)
{
    return 0.2126 * Channel(colour.Red()) + 0.7152 * Channel(colour.Green()) + 0.0722 * Channel(colour.Blue());
}

}  // namespace

// Asked of GTK each time, so that a theme changed while the program runs
// (light to dark) is followed by the next window.
wxColour Base()
{
    return Named("theme_base_color", wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
}

wxColour Text()
{
    return Named("theme_text_color", wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
}

wxColour Named(const char* name, const wxColour& fallback)
{
    // A widget of no window carries the theme's style sheet and its colours.
    GtkWidget* widget = gtk_label_new(nullptr);
    g_object_ref_sink(widget);
    GdkRGBA rgba{};
    const bool found = gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), name, &rgba);
    g_object_unref(widget);
    if (!found)
        return fallback;
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return wxColour(byte(rgba.red), byte(rgba.green), byte(rgba.blue));
}

double Contrast(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour Readable(const wxColour& wanted, const wxColour& background, double ratio)
{
    if (Contrast(wanted, background) >= ratio)
        return wanted;
    // Toward black on a light background, toward white on a dark one, in
    // small steps, so that the hue stays as far as the contrast allows.
    const wxColour end = Luminance(background) > 0.18 ? *wxBLACK : *wxWHITE;
    for (int step = 1; step <= 20; ++step) {
        const wxColour tried = Mix(wanted, end, step / 20.0);
        if (Contrast(tried, background) >= ratio)
            return tried;
    }
    return end;
}

wxColour Mix(const wxColour& a, const wxColour& b, double share)
{
    auto mix = [share](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * share));
    };
    return wxColour(mix(a.Red(), b.Red()), mix(a.Green(), b.Green()), mix(a.Blue(), b.Blue()));
}

}  // namespace theme
