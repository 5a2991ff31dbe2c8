#include "ui/kit/Accessibility.h"

#include <wx/toolbar.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// Every widget of the control that a screen reader may land on: the
// control's own and, for a text view inside a scrolled window, the view.
template <class Apply>
void ForEachAccessible(wxWindow* control, Apply apply)
{
    GtkWidget* widget = control ? control->GetHandle() : nullptr;
    if (!widget)
        return;
    apply(gtk_widget_get_accessible(widget));
    if (GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget)))
            apply(gtk_widget_get_accessible(inner));
}

}  // namespace

void SetAccessibleName(wxWindow* control, const wxString& name)
{
    const wxString text = wxControl::RemoveMnemonics(name);
    if (text.empty())
        return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    ForEachAccessible(control, [&](AtkObject* accessible) {
        if (accessible)
            atk_object_set_name(accessible, utf8.data());
    });
}

wxString AccessibleName(wxWindow* control)
{
    GtkWidget* widget = control ? control->GetHandle() : nullptr;
    if (!widget)
        return wxString();
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    return name ? wxString::FromUTF8(name) : wxString();
}

void SetSpinRole(wxWindow* control)
{
    ForEachAccessible(control, [](AtkObject* accessible) {
        if (accessible)
            atk_object_set_role(accessible, ATK_ROLE_SPIN_BUTTON);
    });
}

void NameToolbarButtons(wxToolBar* toolbar)
{
    GtkWidget* widget = toolbar ? toolbar->GetHandle() : nullptr;
    if (!widget || !GTK_IS_TOOLBAR(widget))
        return;
    // GTK keeps the tools in the order they were added, separators included.
    GtkToolbar* bar = GTK_TOOLBAR(widget);
    const int count = gtk_toolbar_get_n_items(bar);
    for (int index = 0; index < count && index < static_cast<int>(toolbar->GetToolsCount()); ++index) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(index);
        GtkToolItem* item = gtk_toolbar_get_nth_item(bar, index);
        if (!tool || tool->IsSeparator() || !item || tool->GetShortHelp().empty())
            continue;
        const wxScopedCharBuffer name = tool->GetShortHelp().utf8_str();
        atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(item)), name.data());
        if (GtkWidget* button = gtk_bin_get_child(GTK_BIN(item)))
            atk_object_set_name(gtk_widget_get_accessible(button), name.data());
    }
}
