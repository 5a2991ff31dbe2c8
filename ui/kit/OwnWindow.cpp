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
    auto* holder = new wxWindow(parent, wxID_ANY, control->GetPosition(), control->GetSize(), wxBORDER_NONE);
    holder->DisableFocusFromKeyboard();
    // In the tab order (and to a screen reader) where the control was.
    holder->MoveBeforeInTabOrder(control);
    control->Reparent(holder);
    control->Move(0, 0);
    holder->Bind(wxEVT_PAINT, [holder](wxPaintEvent&) {
        wxPaintDC dc(holder);
        ClearToParentBackground(dc, holder);
    });
    GiveOwnNativeWindow(holder);
    return holder;
}
