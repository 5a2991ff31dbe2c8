// The communication lamp of the status panel: the four lamp bitmaps of the
// form's template, shown one at a time, moved into a small child window of
// their own, so that changing the lamp lays out and repaints that window
// alone, not the form around it.
#pragma once

#include <wx/window.h>

#include <array>

class CCommLamp : public wxWindow {
public:
    // Gathers the lamp controls `lampIds` of `form` into a window covering
    // them; nullptr when the form has none of them.
    static CCommLamp* Gather(wxWindow* form, const std::array<int, 4>& lampIds);

    // Shows the lamp with that template identifier and hides the others. The
    // change is painted with the next frame: the link's waits keep the event
    // loop running, so no step holds the paint back.
    void ShowLamp(int lampId);

private:
    CCommLamp(wxWindow* form, const wxRect& area);
};
