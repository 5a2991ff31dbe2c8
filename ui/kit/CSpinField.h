// A number field with its arrows as one GTK spin button: the form a dialog
// template's edit and its buddy up-down take on this desktop. What is typed
// stays as typed until an arrow, an arrow key or the program moves the
// number, so the window's data exchange refuses a number outside the range
// with its own message, where GTK would put the nearest one in silently.
// Before each move it sends wxEVT_SPIN_UP or wxEVT_SPIN_DOWN; a window that
// moves the number itself vetoes it, and GTK then leaves the number alone.
#pragma once

#include <wx/spinctrl.h>

#include <gtk/gtk.h>

class CSpinField : public wxSpinCtrl {
public:
    CSpinField(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // The number the arrows move from and show.
    void SetNumber(int value);
    int GetNumber() const;
    // The text as shown: typed, or written by the program, or the number.
    wxString GetText() const;
    // Shows text as it is; a number of the range becomes the number, any
    // other text stays as typed would.
    void SetText(const wxString& text);
    // The range of the arrows; a text shown that lies in it becomes the number.
    void SetRange(int minimum, int maximum);
    // At most that many characters typed (0: no limit).
    void SetMaxLength(int characters);
    // What an arrow key does: a step up (+1) or down (-1) from the text
    // shown, asked of the window first.
    void Step(int direction);

    bool GTKOutput(wxString* text) const override;

private:
    // A move starts: the text shown, typed or not, becomes what GTK reads.
    void BeginMove() { m_typed = false; }
    void Move(int scroll);
    // Asks the window before a move up (+1) or down (-1): false if vetoed.
    bool MayMove(int direction);
    friend void OnSpinChangeValue(GtkSpinButton*, GtkScrollType, gpointer);
    friend gboolean OnSpinButtonPress(GtkWidget*, GdkEventButton*, gpointer);
    friend gboolean OnSpinScroll(GtkWidget*, GdkEventScroll*, gpointer);
    void TakeTextInRange();

    bool m_typed = false;
    bool m_vetoedPress = false;
};
