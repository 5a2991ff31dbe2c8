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

GtkWidget* ToolbarButton(wxToolBar* toolbar, int position)
{
    // wx puts the GTK toolbar into an event box; GTK keeps the tools in the
    // order they were added, separators included.
    GtkWidget* widget = toolbar ? toolbar->GetHandle() : nullptr;
    if (widget && GTK_IS_EVENT_BOX(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    if (!widget || !GTK_IS_TOOLBAR(widget) || position < 0 ||
        position >= gtk_toolbar_get_n_items(GTK_TOOLBAR(widget)))
        return nullptr;
    GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(widget), position);
    return item && GTK_IS_TOOL_BUTTON(item) ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
}

void NameToolbarButtons(wxToolBar* toolbar)
{
    for (int position = 0; position < static_cast<int>(toolbar->GetToolsCount()); ++position) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(position);
        GtkWidget* button = ToolbarButton(toolbar, position);
        if (!tool || tool->IsSeparator() || !button || tool->GetShortHelp().empty())
            continue;
        atk_object_set_name(gtk_widget_get_accessible(button), tool->GetShortHelp().utf8_str().data());
    }
}
