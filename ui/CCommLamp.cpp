#include "ui/CCommLamp.h"

#include "ui/kit/TemplateBuilder.h"

#include <wx/dcclient.h>
#include <wx/statbmp.h>

CCommLamp::CCommLamp(wxWindow* form, const wxRect& area)
    : wxWindow(form, wxID_ANY, area.GetPosition(), area.GetSize(), wxBORDER_NONE)
{
    // A picture only: no Tab stop.
    DisableFocusFromKeyboard();
    // The theme draws the background round the picture, as it did round
    // the controls.
    Bind(wxEVT_PAINT, &CCommLamp::OnPaint, this);
}

CCommLamp* CCommLamp::Gather(wxWindow* form, const std::array<int, 4>& lampIds)
{
    wxRect area;
    for (int id : lampIds)
        if (wxWindow* lamp = FindControl(form, id))
            area = area.IsEmpty() ? lamp->GetRect() : area.Union(lamp->GetRect());
    if (area.IsEmpty())
        return nullptr;
    auto* box = new CCommLamp(form, area);
    // Each picture keeps its place on the form, now relative to the box; its
    // control goes.
    for (int id : lampIds) {
        auto* lamp = dynamic_cast<wxStaticBitmap*>(FindControl(form, id));
        if (!lamp)
            continue;
        box->m_pictures.push_back({id, lamp->GetBitmap(), lamp->GetPosition() - area.GetPosition()});
        box->m_shown = id;
        lamp->Destroy();
    }
    return box;
}

void CCommLamp::ShowLamp(int lampId)
{
    if (lampId == m_shown)
        return;
    m_shown = lampId;
    Refresh();
}

void CCommLamp::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    for (const Picture& picture : m_pictures)
        if (picture.id == m_shown && picture.bitmap.IsOk())
            dc.DrawBitmap(picture.bitmap, picture.at, true);
}
