#include "ui/kit/CUpDownCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>

#include <algorithm>

CUpDownCtrl::CUpDownCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool horizontal)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS), m_horizontal(horizontal), m_repeat(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The arrows draw no focus: the buddy field takes the arrow keys, and
    // Tab passes the arrows by instead of stopping where nothing shows.
    DisableFocusFromKeyboard();
    Bind(wxEVT_PAINT, &CUpDownCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CUpDownCtrl::OnMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CUpDownCtrl::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &CUpDownCtrl::OnMouseUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = 0;
        m_repeat.Stop();
        Refresh();
    });
    Bind(wxEVT_TIMER, &CUpDownCtrl::OnRepeat, this);
}

void CUpDownCtrl::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    // The bounds may come in reverse order, while std::clamp needs the lower one first. After
    // SetRange(100, 0) a value of 120 becomes 100, and GetMin still returns 100.
    m_value = std::clamp(m_value, std::min(m_min, m_max), std::max(m_min, m_max));
}

void CUpDownCtrl::SetValue(int value)
{
    m_value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
}

wxSize CUpDownCtrl::DoGetBestSize() const
{
    return m_horizontal ? wxSize(30, 16) : wxSize(16, 22);
}

int CUpDownCtrl::HalfAt(const wxPoint& point) const
{
    const wxSize size = GetClientSize();
    if (m_horizontal)
        return point.x >= size.x / 2 ? +1 : -1;
    return point.y < size.y / 2 ? +1 : -1;
}

void CUpDownCtrl::Step(int direction)
{
    // At an end the proposal equals the present value, and both events are still sent: at 100 of 0
    // to 100, a step of +1 proposes 100.
    const int proposed = std::clamp(m_value + direction, std::min(m_min, m_max), std::max(m_min, m_max));
    wxSpinEvent step(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    step.SetEventObject(this);
    step.SetPosition(proposed);
    if (GetEventHandler()->ProcessEvent(step) && !step.IsAllowed())
        return;
    m_value = proposed;
    wxSpinEvent moved(wxEVT_SPIN, GetId());
    moved.SetEventObject(this);
    moved.SetPosition(m_value);
    GetEventHandler()->ProcessEvent(moved);
}

void CUpDownCtrl::OnMouseDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    m_pressed = HalfAt(event.GetPosition());
    // With the mouse captured, a release outside the control still reaches OnMouseUp and ends the
    // repeat.
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    Step(m_pressed);
    // Held down, the arrow repeats after a short pause.
    m_repeat.StartOnce(400);
}

void CUpDownCtrl::OnMouseUp(wxMouseEvent&)
{
    m_repeat.Stop();
    m_pressed = 0;
    if (HasCapture())
        ReleaseMouse();
    Refresh();
}

void CUpDownCtrl::OnRepeat(wxTimerEvent&)
{
    // Step runs handlers before OnMouseDown starts the timer, so the press can be over by the time
    // it fires. The chain then ends here.
    if (!m_pressed)
        return;
    Step(m_pressed);
    m_repeat.StartOnce(60);
}

void CUpDownCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const wxSize size = GetClientSize();
    // The second half takes the odd pixel, so no gap is left: a height of 23 splits into 11 and
    // 12. HalfAt divides at the same place.
    const wxRect halves[2] = {
        m_horizontal ? wxRect(0, 0, size.x / 2, size.y) : wxRect(0, 0, size.x, size.y / 2),
        m_horizontal ? wxRect(size.x / 2, 0, size.x - size.x / 2, size.y)
                     : wxRect(0, size.y / 2, size.x, size.y - size.y / 2),
    };
    // halves[0] is up (vertical) or left (horizontal).
    const int directions[2] = {m_horizontal ? -1 : +1, m_horizontal ? +1 : -1};
    const wxColour arrow = wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
    for (int i = 0; i < 2; ++i) {
        const wxRect& rect = halves[i];
        wxRendererNative::Get().DrawPushButton(this, dc, rect, m_pressed == directions[i] ? int{wxCONTROL_PRESSED} : 0);
        const int half = std::max(2, std::min(rect.width, rect.height) / 4);
        const wxPoint c(rect.x + rect.width / 2, rect.y + rect.height / 2);
        wxPoint points[3];
        if (m_horizontal) {
            const int d = directions[i];
            points[0] = wxPoint(c.x + d * half / 2, c.y);
            points[1] = wxPoint(c.x - d * half / 2, c.y - half);
            points[2] = wxPoint(c.x - d * half / 2, c.y + half);
        } else {
            // Window y grows downwards, so the up arrow (+1) needs its tip at a smaller y. In a 16
            // by 22 control each half is 16 by 11 and `half` is 2: the tip lies 1 pixel above the
            // centre, the base 1 below it and 4 wide.
            const int d = directions[i] > 0 ? -1 : 1;
            points[0] = wxPoint(c.x, c.y + d * half / 2);
            points[1] = wxPoint(c.x - half, c.y - d * half / 2);
            points[2] = wxPoint(c.x + half, c.y - d * half / 2);
        }
        dc.SetPen(wxPen(arrow));
        dc.SetBrush(wxBrush(arrow));
        dc.DrawPolygon(3, points);
    }
}
