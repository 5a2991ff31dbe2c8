#include "ui/kit/CSpinField.h"

#include <gtk/gtk.h>

namespace {

GtkSpinButton* SpinOf(const wxWindow* field)
{
    return GTK_SPIN_BUTTON(field->GetHandle());
}

int DirectionOf(GtkScrollType scroll)
{
    switch (scroll) {
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_RIGHT:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_RIGHT:
    case GTK_SCROLL_END: return +1;
    case GTK_SCROLL_NONE:
    case GTK_SCROLL_JUMP: return 0;
    default: return -1;
    }
}

}  // namespace

void OnSpinChangeValue(GtkSpinButton* spin, GtkScrollType scroll, gpointer data)
{
    auto* field = static_cast<CSpinField*>(data);
    if (!field->MayMove(DirectionOf(scroll)))
        g_signal_stop_emission_by_name(spin, "change-value");
}

// A press outside the entry's text is on one of the arrows: "-" then "+"
// at the right-hand end.
gboolean OnSpinButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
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
    if (x < text.x + text.width || y < 0 || y >= allocation.height)
        return FALSE;
    auto* field = static_cast<CSpinField*>(data);
    // The second and third press of a double or triple click (which GTK
    // steps on as well) go the way the first went.
    if (event->type == GDK_BUTTON_PRESS) {
        const int arrows = allocation.width - (text.x + text.width);
        const int direction = x - (text.x + text.width) >= arrows / 2 ? +1 : -1;
        field->m_vetoedPress = !field->MayMove(direction);
    }
    // Vetoed, GTK sees no press, so the number does not move.
    return field->m_vetoedPress ? TRUE : FALSE;
}

gboolean OnSpinScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    const int direction = event->direction == GDK_SCROLL_UP ? +1 : event->direction == GDK_SCROLL_DOWN ? -1 : 0;
    return static_cast<CSpinField*>(data)->MayMove(direction) ? FALSE : TRUE;
}

CSpinField::CSpinField(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxSpinCtrl(parent, id, wxString(), pos, size, wxSP_ARROW_KEYS, 0, 100, 0)
{
    GtkWidget* widget = GetHandle();
    // Keys (Up, Down, Page Up, Page Down) and the wheel move the number; so
    // does a press on an arrow. Each first takes the text typed as the number.
    g_signal_connect(widget, "change-value", G_CALLBACK(OnSpinChangeValue), this);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(OnSpinScroll), this);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnSpinButtonPress), this);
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

bool CSpinField::MayMove(int direction)
{
    if (direction == 0) {
        BeginMove();
        return true;
    }
    wxSpinEvent ask(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    ask.SetEventObject(this);
    ask.SetPosition(GetNumber() + direction);
    if (GetEventHandler()->ProcessEvent(ask) && !ask.IsAllowed())
        return false;
    BeginMove();
    return true;
}

void CSpinField::Move(int scroll)
{
    // The keys' own signal: asked first, then the text typed is taken, as
    // for a key.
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
