#include "ui/pages/ChannelGrid.h"

#include "res/Resource.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/clntdata.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

constexpr int kChannels = 16;
constexpr int kRows = 8;

// A control's place as built from the template, kept with the control.
struct BuiltPlace : wxClientData {
    explicit BuiltPlace(const wxRect& r) : rect(r) {}
    wxRect rect;
};

wxRect BuiltRect(wxWindow* control)
{
    auto* place = dynamic_cast<BuiltPlace*>(control->GetClientObject());
    if (!place) {
        place = new BuiltPlace(control->GetRect());
        control->SetClientObject(place);
    }
    return place->rect;
}

// One tab stop that aligns on the decimal point, a little right of the
// field's middle: the channel texts put the value after a tab.
void AlignValuesAtThePoint(wxWindow* field)
{
    GtkWidget* widget = field->GetHandle();
    // A display field is its text view; an edit's is inside a scrolled window.
    GtkWidget* child = widget && GTK_IS_SCROLLED_WINDOW(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
    if (!child || !GTK_IS_TEXT_VIEW(child))
        return;
    PangoTabArray* tabs = pango_tab_array_new(1, TRUE);
    pango_tab_array_set_tab(tabs, 0, PANGO_TAB_DECIMAL, field->GetSize().x * 11 / 20);
    pango_tab_array_set_decimal_point(tabs, 0, '.');
    gtk_text_view_set_tabs(GTK_TEXT_VIEW(child), tabs);
    pango_tab_array_free(tabs);
}

}  // namespace

void StretchChannelGrid(wxWindow* page, wxSize extra)
{
    extra.x = std::max(0, extra.x);
    extra.y = std::max(0, extra.y);
    const int dx = extra.x / 2;
    const int dy = extra.y / kRows;
    for (int k = 0; k < kChannels; ++k) {
        wxWindow* label = FindControl(page, IDC_CHANNEL_LABEL + k);
        wxWindow* field = FindControl(page, IDC_CHANNEL_FIELD + k);
        if (!label || !field)
            continue;
        const int column = k / kRows;
        const int row = k % kRows;
        const wxRect f = BuiltRect(field);
        const wxRect l = BuiltRect(label);
        field->SetSize(f.x + column * dx, f.y + row * dy, f.width + dx, f.height + dy);
        label->Move(l.x + column * dx, l.y + row * dy + dy / 2);
        AlignValuesAtThePoint(field);
    }
    if (wxWindow* disabled = FindControl(page, IDC_PLV_DISABLED)) {
        const wxRect d = BuiltRect(disabled);
        disabled->Move(d.x + extra.x / 2, d.y + extra.y / 2);
    }
}
