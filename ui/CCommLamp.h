// The communication lamp of the status panel: the four lamp pictures of the
// form's template, taken from their controls into a small window of its own
// that paints the one current picture, so that changing the lamp repaints
// that window alone: no child is shown or hidden, nothing is laid out.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <array>
#include <vector>

class CCommLamp : public wxWindow {
public:
    // Takes the lamp controls `lampIds` of `form` (their pictures and places)
    // into a window covering them, the last one showing; nullptr when the
    // form has none of them.
    static CCommLamp* Gather(wxWindow* form, const std::array<int, 4>& lampIds);

    // Paints the lamp with that template identifier from the next frame on;
    // the link's waits keep the event loop running, so no step holds the
    // paint back.
    void ShowLamp(int lampId);
    // The template identifier of the lamp painted.
    int ShownLamp() const { return m_shown; }

private:
    struct Picture {
        int id;
        wxBitmap bitmap;
        wxPoint at;
    };

    CCommLamp(wxWindow* form, const wxRect& area);
    void OnPaint(wxPaintEvent& event);

    std::vector<Picture> m_pictures;
    int m_shown = 0;
};
