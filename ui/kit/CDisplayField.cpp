#include "ui/kit/CDisplayField.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

namespace {

// GTK's text view does not draw its own border: a bordered field draws the
// frame its style gives it over the text's edge, as a scrolled window does.
gboolean DrawFrame(GtkWidget* widget, cairo_t* cr, gpointer)
{
    gtk_render_frame(gtk_widget_get_style_context(widget), cr, 0, 0, gtk_widget_get_allocated_width(widget),
                     gtk_widget_get_allocated_height(widget));
    return FALSE;
}

}  // namespace

CDisplayField::CDisplayField(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                             const wxSize& size, long style)
{
    if (!PreCreation(parent, pos, size) ||
        !CreateBase(parent, id, pos, size, style & ~(wxHSCROLL | wxVSCROLL), wxDefaultValidator, "displayField"))
        return;
    m_widget = gtk_text_view_new();
    g_object_ref(m_widget);
    GtkTextView* view = GTK_TEXT_VIEW(m_widget);
    gtk_text_view_set_editable(view, FALSE);
    gtk_text_view_set_wrap_mode(view, (style & wxTE_DONTWRAP) ? GTK_WRAP_NONE : GTK_WRAP_WORD);
    gtk_text_view_set_justification(view, (style & wxTE_CENTRE)  ? GTK_JUSTIFY_CENTER
                                          : (style & wxTE_RIGHT) ? GTK_JUSTIFY_RIGHT
                                                                 : GTK_JUSTIFY_LEFT);
    // The border a sunken edit's scrolled window draws, from the same style class.
    if (style & wxBORDER_SUNKEN) {
        gtk_style_context_add_class(gtk_widget_get_style_context(m_widget), GTK_STYLE_CLASS_FRAME);
        g_signal_connect_after(m_widget, "draw", G_CALLBACK(DrawFrame), nullptr);
    }
    ChangeValue(text);
    m_parent->DoAddChild(this);
    PostCreation(size);
}

GtkTextView* CDisplayField::View() const
{
    return m_widget ? GTK_TEXT_VIEW(m_widget) : nullptr;
}

wxString CDisplayField::GetValue() const
{
    return m_text;
}

void CDisplayField::ChangeValue(const wxString& text)
{
    // The same text again is nothing to draw: the panel sets its texts with
    // every transfer.
    if (text == m_text)
        return;
    m_text = text;
    if (GtkTextView* view = View()) {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), utf8.data(), int(utf8.length()));
    }
}

GdkWindow* CDisplayField::GTKGetWindow(wxArrayGdkWindows&) const
{
    // The text's own window, as a multi-line edit's: where the pointer is
    // over the text.
    return View() ? gtk_text_view_get_window(View(), GTK_TEXT_WINDOW_TEXT) : nullptr;
}
