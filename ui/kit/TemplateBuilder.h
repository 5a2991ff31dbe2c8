// Turns a dialog template of res/ into real controls: converts dialog
// units through the template's font, makes each control at least as tall as
// GTK needs, and gives it the template's numeric identifier.
#pragma once

#include "res/Templates.h"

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

// The font a template is drawn with. The designed face is not available on
// Linux; a metric-compatible sans face of the same size stands for it.
wxFont TemplateFont(const DialogTemplate& dialog);

// The dialog units of a font, measured as the classic dialog manager does.
DialogUnits MeasureDialogUnits(const wxFont& font);

// The template's client area in pixels.
wxSize TemplateClientSize(const DialogTemplate& dialog);

// The window identifier a template identifier gets: 1 and 2 become the
// framework's OK and Cancel, every other number stays as it is.
int WindowIdOf(int templateId);

// The control of a built template with that template identifier, or nullptr.
wxWindow* FindControl(const wxWindow* parent, int templateId);

// Sets the template font on parent and creates every control of the
// template as its child.
void BuildTemplateControls(wxWindow* parent, const DialogTemplate& dialog);
