// Colours taken from the desktop's GTK theme, for windows that draw or mark
// things themselves: the theme's base and text colours, its named colours
// (error, warning, selection), and colours moved lighter or darker until
// they read against a background (the contrast ratio of WCAG 2).
#pragma once

#include <wx/colour.h>

namespace theme {

// The background and text of lists and other content areas.
wxColour Base();
wxColour Text();

// A colour the theme names ("error_color", "warning_color",
// "theme_selected_bg_color" ...), else `fallback`.
wxColour Named(const char* name, const wxColour& fallback);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const wxColour& a, const wxColour& b);

// `wanted`, made darker on a light background or lighter on a dark one, as
// little as it takes for `ratio` against `background` (unchanged when it
// already has it).
wxColour Readable(const wxColour& wanted, const wxColour& background, double ratio = 4.5);

// `a` with `share` (0 to 1) of `b` mixed in.
wxColour Mix(const wxColour& a, const wxColour& b, double share);

}  // namespace theme
