/*
 * Sets how the GTK scrolled window under a wx window shows its bars: one function turns the
 * overlay indicators off, the other works out from the content's size which bars are needed and
 * fixes the policy. Both leave a window alone if it is null, unrealized or not a scrolled window
 * in GTK.
 */
#include "ui/kit/ScrollBars.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

GtkScrolledWindow* ScrolledWindowOf(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    return widget && GTK_IS_SCROLLED_WINDOW(widget) ? GTK_SCROLLED_WINDOW(widget) : nullptr;
}

}  // namespace

void KeepScrollBarsShown(wxWindow* window)
{
    if (GtkScrolledWindow* scrolled = ScrolledWindowOf(window))
        gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
}

void FitScrollBars(wxWindow* window, const wxSize& content)
{
    GtkScrolledWindow* scrolled = ScrolledWindowOf(window);
    if (!scrolled)
        return;
    GtkAllocation area{};
    gtk_widget_get_allocation(GTK_WIDGET(scrolled), &area);
    // Not laid out yet: GTK's choice stands until the window has a size.
    if (area.width <= 1 || area.height <= 1)
        return;
    int across = 0, down = 0;
    if (GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled))
        gtk_widget_get_preferred_width(bar, nullptr, &across);
    if (GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled))
        gtk_widget_get_preferred_height(bar, nullptr, &down);
    bool vertical = content.y > area.height;
    // Each bar takes room from the other direction. In a 200 by 100 area with 15-pixel bars,
    // content of 190 by 120 needs the vertical bar, which leaves 185 across, so the horizontal one
    // too.
    const bool horizontal = content.x > area.width - (vertical ? across : 0);
    // The reverse case: 210 by 90 needs the horizontal bar, which leaves 85 down. No third pass is
    // needed, as both bars are then on.
    if (horizontal && !vertical)
        vertical = content.y > area.height - down;
    const GtkPolicyType h = horizontal ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER;
    const GtkPolicyType v = vertical ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER;
    GtkPolicyType hWas = GTK_POLICY_AUTOMATIC, vWas = GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_get_policy(scrolled, &hWas, &vWas);
    if (h != hWas || v != vWas)
        gtk_scrolled_window_set_policy(scrolled, h, v);
}
