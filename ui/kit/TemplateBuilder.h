// Turns a dialog template (platform/DialogTemplate.h) into real controls: converts dialog
// units through the desktop's font, makes each control at least as tall as
// GTK needs, gives it the template's numeric identifier and a name for
// assistive technologies.
#pragma once

#include "platform/DialogTemplate.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

class wxWindow;

// Pixels per 4 horizontal and per 8 vertical dialog units: the average
// character width and the height of the template's font.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;

    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
    wxRect ToPixels(int x, int y, int cx, int cy) const { return wxRect(X(x), Y(y), X(cx), Y(cy)); }
};

// The desktop's font (GTK's gtk-font-name), which menus, status bar and
// every built form share. Templates name the font they were laid out in;
// their dialog units are taken from this one instead, as the classic dialog
// manager took them from the dialog's font, so the form scales with it.
wxFont DesktopFont();

// The dialog units of a font, measured as the classic dialog manager does.
DialogUnits MeasureDialogUnits(const wxFont& font);

// The template's client area in pixels.
wxSize TemplateClientSize(const DialogTemplate& dialog);

// The window identifier a template identifier gets: 1 and 2 become the
// framework's OK and Cancel, every other number stays as it is.
int WindowIdOf(int templateId);

// The control of a built template with that template identifier, or nullptr.
wxWindow* FindControl(const wxWindow* parent, int templateId);

// Creates every control of the template as a child of parent.
void BuildTemplateControls(wxWindow* parent, const DialogTemplate& dialog);
