#include "ui/kit/CSpinField.h"

#include <gtk/gtk.h>

namespace {

GtkSpinButton* SpinOf(const wxWindow* field)
{
    return GTK_SPIN_BUTTON(field->GetHandle());
}

// A press outside the entry's text is on one of the arrows.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    GdkRectangle text{};
    gtk_entry_get_text_area(GTK_ENTRY(widget), &text);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    if (!gtk_widget_get_has_window(widget)) {
        originX += allocation.x;
        originY += allocation.y;
    }
    const int x = static_cast<int>(event->x_root) - originX;
    const int y = static_cast<int>(event->y_root) - originY;
    const bool onText = x >= text.x && x < text.x + text.width && y >= text.y && y < text.y + text.height;
    if (!onText)
        static_cast<CSpinField*>(data)->BeginMove();
    return FALSE;
}

void OnChangeValue(GtkSpinButton*, GtkScrollType, gpointer data)
{
    static_cast<CSpinField*>(data)->BeginMove();
}

gboolean OnScroll(GtkWidget*, GdkEventScroll*, gpointer data)
{
    static_cast<CSpinField*>(data)->BeginMove();
    return FALSE;
}

}  // namespace

CSpinField::CSpinField(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxSpinCtrl(parent, id, wxString(), pos, size, wxSP_ARROW_KEYS, 0, 100, 0)
{
    GtkWidget* widget = GetHandle();
    // Keys (Up, Down, Page Up, Page Down) and the wheel move the number; so
    // does a press on an arrow. Each first takes the text typed as the number.
    g_signal_connect(widget, "change-value", G_CALLBACK(OnChangeValue), this);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), this);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // GTK writes the number itself as well: only a text that is not
        // the number is a typed one.
        m_typed = GetText() != wxString::Format("%d", GetNumber());
        event.Skip();
    });
}

void CSpinField::SetNumber(int value)
{
    m_typed = false;
    gtk_spin_button_set_value(SpinOf(this), value);
    // The same number as before writes no text, which may still be typed.
    const wxString shown = wxString::Format("%d", GetNumber());
    if (GetText() != shown)
        gtk_entry_set_text(GTK_ENTRY(GetHandle()), shown.utf8_str());
}

int CSpinField::GetNumber() const
{
    return gtk_spin_button_get_value_as_int(SpinOf(this));
}

wxString CSpinField::GetText() const
{
    return wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(GetHandle())));
}

void CSpinField::SetText(const wxString& text)
{
    m_typed = true;
    if (GetText() != text)
        gtk_entry_set_text(GTK_ENTRY(GetHandle()), text.utf8_str());
    m_typed = GetText() != wxString::Format("%d", GetNumber());
    TakeTextInRange();
}

void CSpinField::SetRange(int minimum, int maximum)
{
    wxSpinCtrl::SetRange(minimum, maximum);
    TakeTextInRange();
}

void CSpinField::TakeTextInRange()
{
    // So that the arrows grey at the ends of the range as the text says.
    long value = 0;
    if (m_typed && GetText().ToLong(&value) && value >= GetMin() && value <= GetMax() &&
        GetText() == wxString::Format("%ld", value))
        SetNumber(static_cast<int>(value));
}

void CSpinField::SetMaxLength(int characters)
{
    gtk_entry_set_max_length(GTK_ENTRY(GetHandle()), characters);
}

void CSpinField::Step(int direction)
{
    Move(direction > 0 ? GTK_SCROLL_STEP_UP : GTK_SCROLL_STEP_DOWN);
}

void CSpinField::StepPage(int direction)
{
    Move(direction > 0 ? GTK_SCROLL_PAGE_UP : GTK_SCROLL_PAGE_DOWN);
}

void CSpinField::Move(int scroll)
{
    // The keys' own signal: the text typed is taken first, as for a key.
    BeginMove();
    g_signal_emit_by_name(GetHandle(), "change-value", static_cast<GtkScrollType>(scroll));
}

bool CSpinField::GTKOutput(wxString* text) const
{
    // GTK writes the number back whenever it reads the text (the focus
    // leaving, Enter): a typed text stays for the exchange to judge.
    if (m_typed) {
        *text = GetText();
        return true;
    }
    return wxSpinCtrl::GTKOutput(text);
}
