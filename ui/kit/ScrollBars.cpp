#include "ui/kit/ScrollBars.h"

#include <wx/window.h>

#include <gtk/gtk.h>

void KeepScrollBarsShown(wxWindow* window)
{
    if (GtkWidget* widget = window ? window->GetHandle() : nullptr; widget && GTK_IS_SCROLLED_WINDOW(widget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
}
