#include "ui/kit/TemplateBuilder.h"

#include "ui/kit/CDisplayField.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/Accessibility.h"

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
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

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
void AcceptDigitsOnly(wxWindow* edit)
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

// An edit followed by its up-down is one field on this desktop: GTK's spin
// button, in the edit's place and as wide as the pair (or as the spin button
// needs), named and exchanged as the edit. An up-down that writes its number
// into the edit (CS_SETBUDDYINT) moves it as GTK does; any other only asks
// its window, which moves the number itself.
bool IsSpinPair(std::span<const ControlTemplate> lines, size_t index)
{
    return lines[index].kind == ControlKind::Edit && index + 1 < lines.size() &&
           lines[index + 1].kind == ControlKind::UpDown;
}

wxWindow* CreateSpinField(wxWindow* parent, const ControlTemplate& edit, const ControlTemplate& arrows,
                          const DialogUnits& units)
{
    const int right = std::max(edit.x + edit.cx, arrows.x + arrows.cx);
    const wxRect rect = units.ToPixels(edit.x, edit.y, right - edit.x, edit.cy);
    auto* field = new CSpinField(parent, WindowIdOf(edit.id), rect.GetPosition(), rect.GetSize());
    if (edit.style & CS_NUMBER)
        AcceptDigitsOnly(field);
    return field;
}

// The classic metrics the templates were laid out for: GTK's theme pads
// buttons and entries to 34 pixels, far more than a 14-unit line. Controls
// made from a template carry a style class that takes the padding back to
// what the text needs; everything else keeps the theme's look.
constexpr char kCompactClass[] = "qvx-template";
constexpr char kCompactCss[] =
    "button.qvx-template { min-height: 0; min-width: 0; padding: 1px 6px; }"
    "entry.qvx-template { min-height: 0; padding-top: 1px; padding-bottom: 1px; }"
    "combobox.qvx-template button { min-height: 0; padding-top: 1px; padding-bottom: 1px; }"
    "spinbutton.qvx-template, spinbutton.qvx-template entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }"
    "spinbutton.qvx-template button { min-height: 0; padding: 1px 4px; }"
    // A read-only field shows no text cursor.
    "entry.qvx-read-only, textview.qvx-read-only { caret-color: transparent; }";

void InstallCompactStyle()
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
}

void AddStyleClass(GtkWidget* widget, const char* name)
{
    if (widget)
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

void UseCompactStyle(wxWindow* control)
{
    InstallCompactStyle();
    AddStyleClass(control->GetHandle(), kCompactClass);
}

// The text view of a multi-line edit (GTK puts it in a scrolled window) or
// of a display field.
GtkTextView* TextViewOf(wxWindow* edit)
{
    GtkWidget* widget = edit->GetHandle();
    if (widget && GTK_IS_TEXT_VIEW(widget))
        return GTK_TEXT_VIEW(widget);
    if (widget && GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget)); inner && GTK_IS_TEXT_VIEW(inner))
            return GTK_TEXT_VIEW(inner);
    return nullptr;
}

// A multi-line edit keeps its text off the border by the classic edit's
// margins and has a tab stop every 32 dialog units, as the program's texts
// (the PLV identity block) assume; GTK's default stops are 8 spaces.
void UseClassicTextLayout(wxWindow* edit, const DialogUnits& units)
{
    GtkTextView* view = TextViewOf(edit);
    if (!view)
        return;
    gtk_text_view_set_left_margin(view, units.X(2));
    gtk_text_view_set_right_margin(view, units.X(2));
    gtk_text_view_set_top_margin(view, units.Y(1));
    gtk_text_view_set_bottom_margin(view, units.Y(1));
    constexpr int kStops = 16;
    PangoTabArray* tabs = pango_tab_array_new(kStops, TRUE);
    for (int stop = 0; stop < kStops; ++stop)
        pango_tab_array_set_tab(tabs, stop, PANGO_TAB_LEFT, units.X(32 * (stop + 1)));
    gtk_text_view_set_tabs(view, tabs);
    pango_tab_array_free(tabs);
}

// A read-only field only shows what the program writes: no text cursor,
// and Tab passes it by. A click still selects its text for copying.
void MakeReadOnlyQuiet(wxWindow* edit)
{
    InstallCompactStyle();
    edit->DisableFocusFromKeyboard();
    AddStyleClass(edit->GetHandle(), "qvx-read-only");
    if (GtkTextView* view = TextViewOf(edit)) {
        gtk_text_view_set_cursor_visible(view, FALSE);
        AddStyleClass(GTK_WIDGET(view), "qvx-read-only");
    }
}

// GTK draws a progress bar as a thin trough at the bottom of its place; the
// classic bar fills its rectangle, which this one does too.
void FillWithTrough(wxWindow* gauge)
{
    GtkWidget* widget = gauge->GetHandle();
    if (!widget)
        return;
    const int height = std::max(gauge->GetSize().y - 2, 4);
    const wxString css = wxString::Format("progressbar trough, progressbar progress { min-height: %dpx; }"
                                          "progressbar trough { border-width: 1px; }",
                                          height - 2);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.utf8_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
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

// A spin button is at least as wide as its text and both arrows need, and
// as tall as GTK draws it, keeping its middle on the template's line.
void GrowToBestSize(wxWindow* field)
{
    GrowToBestHeight(field);
    GtkRequisition least{};
    gtk_widget_get_preferred_size(field->GetHandle(), &least, nullptr);
    const wxRect rect = field->GetRect();
    if (least.width > rect.width)
        field->SetSize(rect.x, rect.y, least.width, rect.height);
}

// A check box or radio button is as wide as its box and text, whatever the
// template gave it: GTK draws the focus ring round the whole control, which
// would otherwise run on past the text.
void FitToBestWidth(wxWindow* control)
{
    const wxRect rect = control->GetRect();
    // Asked of GTK: wx answers the size the control was made with.
    GtkRequisition least{};
    gtk_widget_get_preferred_size(control->GetHandle(), &least, nullptr);
    const int best = least.width > 0 ? least.width : control->GetBestSize().x;
    // The size it was made with is its least size, which a smaller one obeys.
    control->SetMinSize(wxSize(best, rect.height));
    control->SetSize(rect.x, rect.y, best, rect.height);
}

// A label whose text GTK draws wider than the template allows grows to its
// text's width, away from the side it is aligned to.
void GrowLabelToBestWidth(wxWindow* label, unsigned style)
{
    const wxRect rect = label->GetRect();
    const int best = label->GetBestSize().x;
    if (best <= rect.width)
        return;
    const int extra = best - rect.width;
    const int x = (style & CS_CENTER) ? rect.x - extra / 2 : (style & CS_RIGHT) ? rect.x - extra : rect.x;
    label->SetSize(x, rect.y, best, rect.height);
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

// A picture larger than an icon (the company picture) covers its template
// rectangle, keeping its proportions (what runs over is cut off evenly on
// both sides), so that it grows with the form; lamps and icons keep their
// pixel size, which keeps them sharp.
wxBitmapBundle FitPicture(const wxBitmapBundle& picture, const wxSize& room)
{
    constexpr int kIconSize = 64;
    const wxSize size = picture.GetDefaultSize();
    if (!picture.IsOk() || size.x <= kIconSize || size.y <= kIconSize || room.x <= 0 || room.y <= 0 || size == room)
        return picture;
    // Both scales are made from the largest drawing there is.
    const wxImage source = picture.GetBitmap(size * 2).ConvertToImage();
    const auto cover = [&](int factor) {
        const wxSize want = room * factor;
        const double scale = std::max(static_cast<double>(want.x) / source.GetWidth(),
                                      static_cast<double>(want.y) / source.GetHeight());
        const wxSize scaled(std::max(want.x, wxRound(source.GetWidth() * scale)),
                            std::max(want.y, wxRound(source.GetHeight() * scale)));
        const wxImage image = source.Scale(scaled.x, scaled.y, wxIMAGE_QUALITY_HIGH);
        return wxBitmap(image.GetSubImage(wxRect(wxPoint((scaled.x - want.x) / 2, (scaled.y - want.y) / 2), want)));
    };
    return wxBitmapBundle::FromBitmaps(cover(1), cover(2));
}

// rect: the control's place; window: the whole window's, which a picture
// does not leave.
wxWindow* CreateControl(wxWindow* parent, const ControlTemplate& line, const wxRect& rect, const wxRect& window)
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
        // A read-only multi-line field only shows text: the lighter display field.
        if ((line.style & CS_READONLY) && (line.style & CS_MULTILINE))
            return new CDisplayField(parent, id, text, pos, size, EditStyle(line.style));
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
        const wxBitmapBundle bitmap = FitPicture(LoadResBitmapBundle(line.image), rect.Intersect(window).GetSize());
        return new wxStaticBitmap(parent, id, bitmap, pos, bitmap.IsOk() ? bitmap.GetDefaultSize() : size);
    }
    case ControlKind::UpDown:
        // An up-down of its own, after no edit: GTK's arrows alone.
        return new wxSpinButton(parent, id, pos, size, (line.style & CS_HORZ) ? wxSP_HORIZONTAL : wxSP_VERTICAL);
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

bool HasWords(const char* text)
{
    for (const char* c = text; c && *c; ++c)
        if (std::iswalnum(static_cast<unsigned char>(*c)))
            return true;
    return false;
}

bool NamesItself(const ControlTemplate& line)
{
    switch (line.kind) {
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::TabArea: return true;
    default: return false;
    }
}

bool Overlap(int a, int aLength, int b, int bLength)
{
    return a < b + bLength && b < a + aLength;
}

// The text that names a control without a text of its own, found as a
// reader of the form would: the label (or check box, or radio button)
// beside it on its left, else the label just above it, else the innermost
// group box around it. An up-down takes its buddy's name.
const char* NameFromNeighbours(std::span<const ControlTemplate> lines, size_t index)
{
    const ControlTemplate& control = lines[index];
    if (control.kind == ControlKind::UpDown)
        return index > 0 && !NamesItself(lines[index - 1]) ? NameFromNeighbours(lines, index - 1) : nullptr;
    const ControlTemplate* left = nullptr;
    const ControlTemplate* above = nullptr;
    const ControlTemplate* group = nullptr;
    for (const ControlTemplate& line : lines) {
        if (&line == &control || !HasWords(line.text) || (line.style & CS_HIDDEN))
            continue;
        const bool beside = line.kind == ControlKind::Label || line.kind == ControlKind::CheckBox ||
                            line.kind == ControlKind::RadioButton;
        if (beside && line.x + line.cx <= control.x + 2 && Overlap(line.y, line.cy, control.y, control.cy) &&
            (!left || line.x > left->x))
            left = &line;
        if (line.kind == ControlKind::Label && line.y + line.cy <= control.y + 2 &&
            control.y - (line.y + line.cy) <= 12 && Overlap(line.x, line.cx, control.x, control.cx) &&
            (!above || line.y > above->y))
            above = &line;
        if (line.kind == ControlKind::GroupBox && line.x <= control.x && line.y <= control.y &&
            line.x + line.cx >= control.x + control.cx && line.y + line.cy >= control.y + control.cy &&
            (!group || line.cx * line.cy < group->cx * group->cy))
            group = &line;
    }
    const ControlTemplate* name = left ? left : above ? above : group;
    return name ? name->text : nullptr;
}

}  // namespace

wxFont DesktopFont()
{
    // Asked of GTK each time rather than of wx, which keeps the first answer;
    // the font made of the name is kept until the name changes, since making
    // it looks the family up among all the machine's fonts.
    static std::string lastName;
    static wxFont lastFont;
    gchar* name = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-font-name", &name, nullptr);
    if (!name)
        return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (name != lastName || !lastFont.IsOk()) {
        lastName = name;
        lastFont = wxFont(wxString::FromUTF8(name));
    }
    g_free(name);
    return lastFont.IsOk() ? lastFont : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

DialogUnits MeasureDialogUnits(const wxFont& font)
{
    // Every form, page and dialog asks when it is laid out, for the same few
    // fonts: each font is measured once for the screen's text resolution.
    int dpi = 0;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    const std::string key = std::to_string(dpi) + " " + font.GetNativeFontInfoDesc().utf8_string();
    static std::map<std::string, DialogUnits> measured;
    if (const auto known = measured.find(key); known != measured.end())
        return known->second;
    // The average width of the 52 letters, rounded, and the font's height.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(font);
    wxCoord width = 0, height = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
    DialogUnits units;
    units.baseX = std::max(1, (width / 26 + 1) / 2);
    units.baseY = std::max(1, static_cast<int>(dc.GetCharHeight()));
    measured.emplace(key, units);
    return units;
}

wxSize TemplateClientSize(const DialogTemplate& dialog)
{
    const DialogUnits units = MeasureDialogUnits(DesktopFont());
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
    const DialogUnits units = MeasureDialogUnits(DesktopFont());
    const wxRect window = units.ToPixels(0, 0, dialog.cx, dialog.cy);

    // Group boxes first, so that they lie below the controls they frame;
    // creation order is also the tab order, which group boxes do not take part in.
    for (const ControlTemplate& line : dialog.controls)
        if (line.kind == ControlKind::GroupBox)
            CreateControl(parent, line, units.ToPixels(line.x, line.y, line.cx, line.cy), window);

    for (size_t index = 0; index < dialog.controls.size(); ++index) {
        const ControlTemplate& line = dialog.controls[index];
        if (line.kind == ControlKind::GroupBox)
            continue;
        if (IsSpinPair(dialog.controls, index)) {
            wxWindow* field = CreateSpinField(parent, line, dialog.controls[index + 1], units);
            UseCompactStyle(field);
            GrowToBestSize(field);
            if (const char* name = NameFromNeighbours(dialog.controls, index))
                SetAccessibleName(field, wxString::FromUTF8(name));
            if (line.style & CS_DISABLED)
                field->Disable();
            ++index;  // the up-down is part of the field
            continue;
        }
        wxWindow* control = CreateControl(parent, line, units.ToPixels(line.x, line.y, line.cx, line.cy), window);
        UseCompactStyle(control);
        if (line.kind == ControlKind::Label && (line.style & CS_VCENTER))
            CentreVertically(control);
        else if (GrowsToBestHeight(line))
            GrowToBestHeight(control);
        if (line.kind == ControlKind::CheckBox || line.kind == ControlKind::RadioButton)
            FitToBestWidth(control);
        else if (line.kind == ControlKind::Label)
            GrowLabelToBestWidth(control, line.style);
        if (line.kind == ControlKind::Edit && (line.style & CS_MULTILINE))
            UseClassicTextLayout(control, units);
        if (line.kind == ControlKind::Edit && (line.style & CS_READONLY))
            MakeReadOnlyQuiet(control);
        if (line.kind == ControlKind::Progress)
            FillWithTrough(control);
        if (line.style & CS_NOTABSTOP)
            control->DisableFocusFromKeyboard();
        if (line.kind == ControlKind::UpDown)
            SetSpinRole(control);
        if (!NamesItself(line))
            if (const char* name = NameFromNeighbours(dialog.controls, index))
                SetAccessibleName(control, wxString::FromUTF8(name));
        if (line.style & CS_DISABLED)
            control->Disable();
        if (line.style & CS_HIDDEN)
            control->Hide();
    }
}
