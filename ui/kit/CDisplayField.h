// A read-only multi-line field: the text the program writes, shown in one
// GTK text view of its own. It keeps what a user has of a read-only edit (a
// click selects, Ctrl+C and the context menu copy, a screen reader reads it
// by its name and text, the edit's border and colours) without the scrolled
// window round the view, which costs most of an edit's making: the field
// shows its whole text in the room the form gives it.
#pragma once

#include <wx/control.h>

typedef struct _GtkTextView GtkTextView;

class CDisplayField : public wxControl {
public:
    // style: wxBORDER_SUNKEN or wxBORDER_NONE, wxTE_CENTRE or wxTE_RIGHT,
    // wxTE_DONTWRAP (else its words wrap).
    CDisplayField(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                  long style);

    // The text shown: kept beside the view, which only this class fills.
    wxString GetValue() const;
    // Shows the text (as a read-only edit's ChangeValue: no event).
    void ChangeValue(const wxString& text);
    bool IsEditable() const { return false; }

    GtkTextView* View() const;

protected:
    GdkWindow* GTKGetWindow(wxArrayGdkWindows& windows) const override;
    bool UseGTKStyleBase() const override { return true; }

private:
    wxString m_text;
};
