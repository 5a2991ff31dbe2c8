#include "ui/kit/TemplateBuilder.h"

#include "ui/kit/CUpDownCtrl.h"
#include "ui/kit/ResourceImages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

namespace {

// Faces that stand for the designed ones; the first one fontconfig has wins.
const char* SubstituteFace(const char* face)
{
    if (face && std::strcmp(face, "MS Sans Serif") == 0)
        return "Liberation Sans";
    return face;
}

long EditStyle(unsigned style)
{
    long wxStyle = (style & CS_BORDER) ? wxBORDER_SUNKEN : wxBORDER_NONE;
    if (style & CS_READONLY)
        wxStyle |= wxTE_READONLY;
    if (style & CS_MULTILINE)
        // A multi-line edit without horizontal scrolling wraps its words.
        wxStyle |= wxTE_MULTILINE | ((style & CS_AUTOHSCROLL) ? wxTE_DONTWRAP : wxTE_WORDWRAP);
    if (style & CS_CENTER)
        wxStyle |= wxTE_CENTRE;
    else if (style & CS_RIGHT)
        wxStyle |= wxTE_RIGHT;
    return wxStyle;
}

// An edit that takes digits only swallows every other printable key.
void AcceptDigitsOnly(wxTextCtrl* edit)
{
    edit->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const int key = event.GetUnicodeKey();
        if (key != WXK_NONE && key >= 32 && !(key >= '0' && key <= '9') && !event.HasAnyModifiers())
            return;
        event.Skip();
    });
}

// An upper-case edit turns each typed letter into its capital. (wx's own
// ForceUpper puts the caret back before the letter when a typing limit is
// set as well, which types words backwards.)
void AcceptUpperCaseOnly(wxTextCtrl* edit)
{
    edit->Bind(wxEVT_CHAR, [edit](wxKeyEvent& event) {
        const wxChar key = static_cast<wxChar>(event.GetUnicodeKey());
        if (key != WXK_NONE && !event.HasAnyModifiers() && wxIslower(key)) {
            edit->WriteText(wxString(key).Upper());
            return;
        }
        event.Skip();
    });
}

// Joins an up-down to the control before it: placed on the buddy's right
// edge (the buddy gives up that width), writing its position into the
// buddy's text, following typed numbers, and moved by the buddy's arrow keys.
void AttachBuddy(CUpDownCtrl* spin, wxWindow* buddy, unsigned style)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(buddy);
    if (!edit)
        return;
    if (style & CS_ALIGNRIGHT) {
        const wxRect rect = edit->GetRect();
        const int width = std::min(spin->GetSize().x, rect.width / 2);
        edit->SetSize(rect.x, rect.y, std::max(rect.width - width, 1), rect.height);
        spin->SetSize(rect.GetRight() - width + 1, rect.y, width, rect.height);
    }
    if (style & CS_SETBUDDYINT) {
        spin->Bind(wxEVT_SPIN, [spin, edit](wxSpinEvent& event) {
            edit->ChangeValue(wxString::Format("%d", spin->GetValue()));
            event.Skip();
        });
        edit->Bind(wxEVT_TEXT, [spin, edit](wxCommandEvent& event) {
            long value = 0;
            if (edit->GetValue().ToLong(&value))
                spin->SetValue(static_cast<int>(std::clamp<long>(value, spin->GetMin(), spin->GetMax())));
            event.Skip();
        });
    }
    if (style & CS_ARROWKEYS) {
        edit->Bind(wxEVT_KEY_DOWN, [spin](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key != WXK_UP && key != WXK_DOWN) {
                event.Skip();
                return;
            }
            spin->Step(key == WXK_UP ? +1 : -1);
        });
    }
}

// The classic metrics the templates were laid out for: GTK's theme pads
// buttons and entries to 34 pixels, far more than a 14-unit line. Controls
// made from a template carry a style class that takes the padding back to
// what the text needs; everything else keeps the theme's look.
constexpr char kCompactClass[] = "qvx-template";
constexpr char kCompactCss[] =
    "button.qvx-template { min-height: 0; min-width: 0; padding: 1px 6px; }"
    "entry.qvx-template { min-height: 0; padding-top: 1px; padding-bottom: 1px; }"
    "combobox.qvx-template button { min-height: 0; padding-top: 1px; padding-bottom: 1px; }";

void UseCompactStyle(wxWindow* control)
{
    static const bool installed = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, kCompactCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
        return true;
    }();
    (void)installed;
    if (GtkWidget* widget = control->GetHandle())
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), kCompactClass);
}

// Single-line controls grow to the height GTK needs, keeping their middle
// on the template's line so labels and fields stay aligned.
void GrowToBestHeight(wxWindow* control)
{
    const wxRect rect = control->GetRect();
    const int best = control->GetBestSize().y;
    if (best > rect.height)
        control->SetSize(rect.x, rect.y - (best - rect.height) / 2, rect.width, best);
}

// A check box or radio button whose text GTK draws wider than the template
// allows grows to the right, where its text runs, instead of clipping it.
void GrowToBestWidth(wxWindow* control)
{
    const wxRect rect = control->GetRect();
    const int best = control->GetBestSize().x;
    if (best > rect.width)
        control->SetSize(rect.x, rect.y, best, rect.height);
}

// A label drawn in the middle of its rectangle: GTK puts a label's text at
// its top, so the label takes its text's height, centred in the rectangle.
void CentreVertically(wxWindow* label)
{
    const wxRect rect = label->GetRect();
    const int best = label->GetBestSize().y;
    if (best < rect.height)
        label->SetSize(rect.x, rect.y + (rect.height - best) / 2, rect.width, best);
}

wxWindow* CreateControl(wxWindow* parent, const ControlTemplate& line, const wxRect& rect)
{
    const int id = line.id < 0 ? wxID_ANY : WindowIdOf(line.id);
    const wxString text = wxString::FromUTF8(line.text ? line.text : "");
    const wxPoint pos = rect.GetPosition();
    const wxSize size = rect.GetSize();
    switch (line.kind) {
    case ControlKind::Label: {
        long style = wxST_NO_AUTORESIZE | ((line.style & CS_CENTER) ? wxALIGN_CENTRE_HORIZONTAL
                                           : (line.style & CS_RIGHT) ? wxALIGN_RIGHT : wxALIGN_LEFT);
        auto* label = new wxStaticText(parent, id, wxString(), pos, size, style);
        if (line.style & CS_NOPREFIX)
            label->SetLabelText(text);
        else
            label->SetLabel(text);
        return label;
    }
    case ControlKind::GroupBox:
        return new wxStaticBox(parent, id, text, pos, size);
    case ControlKind::Edit: {
        auto* edit = new wxTextCtrl(parent, id, text, pos, size, EditStyle(line.style));
        if (line.style & CS_UPPERCASE)
            AcceptUpperCaseOnly(edit);
        if (line.style & CS_NUMBER)
            AcceptDigitsOnly(edit);
        return edit;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new wxButton(parent, id, text, pos, size);
        if (line.kind == ControlKind::DefPushButton)
            button->SetDefault();
        return button;
    }
    case ControlKind::CheckBox:
        return new wxCheckBox(parent, id, text, pos, size, wxCHK_2STATE);
    case ControlKind::RadioButton:
        return new wxRadioButton(parent, id, text, pos, size, (line.style & CS_GROUP) ? wxRB_GROUP : 0);
    case ControlKind::DropList: {
        auto* list = new wxChoice(parent, id, pos, wxSize(size.x, -1), 0, nullptr, (line.style & CS_SORT) ? wxCB_SORT : 0);
        for (const char* item : line.items)
            list->Append(wxString::FromUTF8(item));
        return list;
    }
    case ControlKind::ListBox: {
        auto* list = new wxListBox(parent, id, pos, size, 0, nullptr, (line.style & CS_SORT) ? wxLB_SORT : 0);
        for (const char* item : line.items)
            list->Append(wxString::FromUTF8(item));
        return list;
    }
    case ControlKind::ListView:
        return new wxListView(parent, id, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    case ControlKind::Progress:
        return new wxGauge(parent, id, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
    case ControlKind::Bitmap:
    case ControlKind::Icon: {
        // A picture control takes the size of its picture.
        const wxBitmap bitmap = LoadResBitmap(line.image);
        return new wxStaticBitmap(parent, id, bitmap, pos, bitmap.IsOk() ? bitmap.GetSize() : size);
    }
    case ControlKind::UpDown:
        return new CUpDownCtrl(parent, id, pos, size, (line.style & CS_HORZ) != 0);
    case ControlKind::TabArea:
        return new wxPanel(parent, id, pos, size);
    }
    return nullptr;
}

bool GrowsToBestHeight(const ControlTemplate& line)
{
    switch (line.kind) {
    case ControlKind::Edit: return !(line.style & CS_MULTILINE);
    case ControlKind::Label:
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::DropList: return true;
    default: return false;
    }
}

}  // namespace

wxFont TemplateFont(const DialogTemplate& dialog)
{
    return wxFont(wxFontInfo(dialog.fontPoints).Family(wxFONTFAMILY_SWISS).FaceName(SubstituteFace(dialog.fontFace)));
}

DialogUnits MeasureDialogUnits(const wxFont& font)
{
    // The average width of the 52 letters, rounded, and the font's height.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(font);
    wxCoord width = 0, height = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
    DialogUnits units;
    units.baseX = std::max(1, (width / 26 + 1) / 2);
    units.baseY = std::max(1, static_cast<int>(dc.GetCharHeight()));
    return units;
}

wxSize TemplateClientSize(const DialogTemplate& dialog)
{
    const DialogUnits units = MeasureDialogUnits(TemplateFont(dialog));
    return wxSize(units.X(dialog.cx), units.Y(dialog.cy));
}

int WindowIdOf(int templateId)
{
    switch (templateId) {
    case 1: return wxID_OK;
    case 2: return wxID_CANCEL;
    default: return templateId;
    }
}

wxWindow* FindControl(const wxWindow* parent, int templateId)
{
    return parent ? parent->FindWindow(WindowIdOf(templateId)) : nullptr;
}

void BuildTemplateControls(wxWindow* parent, const DialogTemplate& dialog)
{
    const wxFont font = TemplateFont(dialog);
    parent->SetFont(font);
    const DialogUnits units = MeasureDialogUnits(font);

    // Group boxes first, so that they lie below the controls they frame;
    // creation order is also the tab order, which group boxes do not take part in.
    for (const ControlTemplate& line : dialog.controls)
        if (line.kind == ControlKind::GroupBox)
            CreateControl(parent, line, units.ToPixels(line.x, line.y, line.cx, line.cy))->SetFont(font);

    wxWindow* previous = nullptr;
    for (const ControlTemplate& line : dialog.controls) {
        if (line.kind == ControlKind::GroupBox)
            continue;
        wxWindow* control = CreateControl(parent, line, units.ToPixels(line.x, line.y, line.cx, line.cy));
        control->SetFont(font);
        UseCompactStyle(control);
        if (line.kind == ControlKind::Label && (line.style & CS_VCENTER))
            CentreVertically(control);
        else if (GrowsToBestHeight(line))
            GrowToBestHeight(control);
        if (line.kind == ControlKind::CheckBox || line.kind == ControlKind::RadioButton)
            GrowToBestWidth(control);
        if (line.kind == ControlKind::UpDown && previous)
            AttachBuddy(static_cast<CUpDownCtrl*>(control), previous, line.style);
        if (line.style & CS_DISABLED)
            control->Disable();
        if (line.style & CS_HIDDEN)
            control->Hide();
        previous = control;
    }
}
