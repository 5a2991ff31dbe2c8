// A device context that records every text drawn into it: the text, where
// it starts in device units and the font it was drawn with. It measures
// text as the screen would and draws nothing.
#pragma once

#include <wx/dc.h>
#include <wx/font.h>

#include <vector>

struct DrawnText {
    wxString text;
    int x = 0;   // device units
    int y = 0;
    wxFont font;
};

class RecordingDC : public wxDC {
public:
    explicit RecordingDC(const wxSize& size);

    std::vector<DrawnText> texts;
    // The last clipping box asked for, in device units.
    wxRect clip;
};
