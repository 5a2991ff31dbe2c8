#include "ui/kit/OwnWindow.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

void MakeNative(GtkWidget* widget)
{
    if (GdkWindow* window = gtk_widget_get_window(widget))
        gdk_window_ensure_native(window);
}

// The window round a held control. The control is drawn again at every step
// of an operation, and its window with it: the parent's background is
// painted straight into GTK's drawing, ahead of the control, in a colour
// kept until the theme changes. No device context is made for it (wx makes
// one for each erase and each paint, and asks the theme for the window's
// font and colours to set it up).
class CControlHolder : public wxWindow {
public:
    CControlHolder(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
            m_background = wxColour();
            Refresh();
            event.Skip();
        });
        g_signal_connect(m_widget, "draw", G_CALLBACK(DrawBackground), this);
    }

private:
    static gboolean DrawBackground(GtkWidget*, cairo_t* cr, CControlHolder* holder)
    {
        if (!holder->m_background.IsOk())
            holder->m_background = holder->GetParent()->GetBackgroundColour();
        const wxColour& colour = holder->m_background;
        cairo_set_source_rgb(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
        cairo_paint(cr);
        return FALSE;
    }

    wxColour m_background;
};

}  // namespace

void GiveOwnNativeWindow(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !gtk_widget_get_has_window(widget) || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget)))
        return;
    if (gtk_widget_get_realized(widget))
        MakeNative(widget);
    else
        g_signal_connect_after(widget, "realize", G_CALLBACK(MakeNative), nullptr);
}

void ClearToParentBackground(wxDC& dc, const wxWindow* window)
{
    dc.SetBackground(window->GetParent()->GetBackgroundColour());
    dc.Clear();
}

wxWindow* HoldInOwnNativeWindow(wxWindow* control)
{
    wxWindow* parent = control->GetParent();
    auto* holder = new CControlHolder(parent, control->GetPosition(), control->GetSize());
    holder->DisableFocusFromKeyboard();
    // In the tab order (and to a screen reader) where the control was.
    holder->MoveBeforeInTabOrder(control);
    control->Reparent(holder);
    control->Move(0, 0);
    GiveOwnNativeWindow(holder);
    return holder;
}
