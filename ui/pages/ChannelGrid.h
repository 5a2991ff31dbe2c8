// The PLV pages' grid of 16 channel fields given the room a larger window
// has: the two columns share the extra width and the eight rows the extra
// height, the labels move with their fields, and every field keeps a
// decimal tab stop in its middle, so that the values line up at the point.
// Not a page of its own: both PLV pages call it.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// Places the channel labels and fields of a built PLV page for `extra`
// pixels beyond the template's size (none: the template's own places).
void StretchChannelGrid(wxWindow* page, wxSize extra);
