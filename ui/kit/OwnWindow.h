// Windows of their own on the X server for the few controls that change many
// times a second while an operation runs (a lamp, a progress bar). GTK draws
// a change in any window of the form by walking the form's whole widget tree
// for the frame, however small the change; a change in a control with a
// native window of its own is drawn in that window alone. Where the display
// is not X11 (Wayland has no native child windows), nothing changes.
#pragma once

class wxDC;
class wxWindow;

// Gives `window` (a wxWindow drawing its own content) a native window as soon
// as it is realized. Its paint handler then draws its whole area: nothing of
// the parent shows through.
void GiveOwnNativeWindow(wxWindow* window);

// Fills `dc` with the background colour of `window`'s parent, the first step
// of such a window's paint.
void ClearToParentBackground(wxDC& dc, const wxWindow* window);

// Moves `control` into a new window at its place on its parent, with a
// native window as above and the parent's background colour round it;
// returns that window. The control keeps its identifier, so that the parent's
// FindWindow still finds it.
wxWindow* HoldInOwnNativeWindow(wxWindow* control);
