// A status bar whose new text is painted with the next frame. wx's own bar
// repaints at once after every change (for texts set from inside long loops),
// and on GTK that draws the whole frame there and then; this program's loops
// are the event loop's own waits, so the next frame comes in time anyway.
#pragma once

#include <wx/statusbr.h>

class CStatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int number) override;
};
