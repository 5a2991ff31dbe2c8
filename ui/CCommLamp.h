// The communication lamp of the status panel: the four lamp pictures of the
// form's template, taken from their controls into a small window of its own
// that paints the one current picture, so that changing the lamp repaints
// that window alone: no child is shown or hidden, nothing is laid out. On
// X11 the window is one of the server's own and a change is drawn into it at
// once, outside GTK's frames: a lamp that changes with every transfer costs
// no frame of the whole window and no wake-up of its own.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class CCommLamp : public wxWindow {
public:
    // Takes the lamp controls `lampIds` of `form` (their pictures and places)
    // into a window covering them, the last one showing; nullptr when the
    // form has none of them.
    static CCommLamp* Gather(wxWindow* form, const std::array<int, 4>& lampIds);

    // Shows the lamp with that template identifier: drawn at once where the
    // window is the server's own, else from the next frame on (the link's
    // waits keep the event loop running, so no step holds the paint back).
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
    // The form's background and the current picture.
    void Draw(wxDC& dc) const;
    // Draws straight into the window's own X window; false where it has none.
    bool DrawNow();

    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

    std::vector<Picture> m_pictures;
    int m_shown = 0;
    // The X window drawn into, and each picture as drawn there once, kept on
    // the server: showing a lamp is then one copy.
    Surface m_screen;
    unsigned long m_screenWindow = 0;
    wxSize m_screenSize;
    std::map<int, Surface> m_drawn;
};
