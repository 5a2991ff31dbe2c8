// Scroll bars that stay in place while they are needed, in place of GTK's
// overlay indicators. Those show only under the pointer, and each change of
// the scrolled place fades one in and out again, drawing the scrolled
// content once per display frame for half a second or more.
#pragma once

class wxWindow;

// `window` (made with wxHSCROLL and/or wxVSCROLL) keeps classic bars.
void KeepScrollBarsShown(wxWindow* window);
