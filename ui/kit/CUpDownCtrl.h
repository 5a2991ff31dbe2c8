// A small pair of arrow buttons for a numeric field, as dialog templates
// place them: 10 dialog units wide, the arrows stacked (or side by side for a
// horizontal one). GTK's own spin button is a wide "- +" pair that does not
// fit there. It sends the events of wxSpinButton: wxEVT_SPIN_UP or
// wxEVT_SPIN_DOWN carrying the proposed position (vetoable), then wxEVT_SPIN.
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

class CUpDownCtrl : public wxControl {
public:
    CUpDownCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool horizontal);

    void SetRange(int minimum, int maximum);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    void SetValue(int value);
    int GetValue() const { return m_value; }
    bool IsHorizontal() const { return m_horizontal; }

    // One step towards the upper (+1) or lower (-1) end, as a click does.
    void Step(int direction);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnRepeat(wxTimerEvent& event);
    // +1 for the up (right) half, -1 for the down (left) half.
    int HalfAt(const wxPoint& point) const;

    bool m_horizontal;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_pressed = 0;
    wxTimer m_repeat;
};
