// Names and roles that assistive technologies (screen readers, through
// ATK and AT-SPI) read for controls that GTK cannot name by itself: a field
// named by the label beside it, an icon-only toolbar button by its tooltip.
#pragma once

#include <wx/string.h>

class wxToolBar;
class wxWindow;

// The accessible name of the control (and of the inner widget that takes
// the focus, for a multi-line text); '&' mnemonics are left out.
void SetAccessibleName(wxWindow* control, const wxString& name);

// The accessible name GTK gives the control; empty if it has none.
wxString AccessibleName(wxWindow* control);

// Marks a custom-drawn arrow pair as a spin button.
void SetSpinRole(wxWindow* control);

// The GTK button of the toolbar's tool at that position (from 0,
// separators counted); nullptr for a separator.
typedef struct _GtkWidget GtkWidget;
GtkWidget* ToolbarButton(wxToolBar* toolbar, int position);

// Names every button of the toolbar by its tooltip.
void NameToolbarButtons(wxToolBar* toolbar);
