// Scroll bars that stay in place while they are needed, in place of GTK's
// overlay indicators. Those show only under the pointer, and each change of
// the scrolled place fades one in and out again, drawing the scrolled
// content once per display frame for half a second or more.
#pragma once

class wxWindow;
class wxSize;

// `window` (made with wxHSCROLL and/or wxVSCROLL) keeps classic bars.
void KeepScrollBarsShown(wxWindow* window);

// The bars of `window` show just when a content of `content` pixels does
// not fit in it. GTK's own choice guesses first from the size the content
// asks for, which a window that draws its content itself does not ask: at
// every relayout it hid the bars, sized the window without them, found
// them needed and sized it again, so the window had two size events and
// was drawn whole each time. The window decides once, from its content.
void FitScrollBars(wxWindow* window, const wxSize& content);
