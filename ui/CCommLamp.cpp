#include "ui/CCommLamp.h"

#include "ui/kit/TemplateBuilder.h"

CCommLamp::CCommLamp(wxWindow* form, const wxRect& area)
    : wxWindow(form, wxID_ANY, area.GetPosition(), area.GetSize(), wxBORDER_NONE)
{
    // A picture only: no Tab stop.
    DisableFocusFromKeyboard();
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
    // Each lamp keeps its place on the form, now relative to the box.
    for (int id : lampIds) {
        wxWindow* lamp = FindControl(form, id);
        if (!lamp)
            continue;
        const wxPoint at = lamp->GetPosition() - area.GetPosition();
        lamp->Reparent(box);
        lamp->Move(at);
    }
    return box;
}

void CCommLamp::ShowLamp(int lampId)
{
    for (wxWindow* lamp : GetChildren())
        lamp->Show(lamp->GetId() == lampId);
    Refresh();
}
