// The command line's message boxes for the thread that makes them: every
// box's text said through `say` (standard error by default; a port's run
// puts its port before it), an operation's question answered by `answer`,
// and the texts since the last TakeErrors kept for a log row or a JSON
// error. A box with the error icon is followed by `detail` where one is
// given (where a transfer failed and why).
#pragma once

#include "platform/MessageBox.h"

#include <wx/string.h>

#include <functional>

class CConsoleBoxes {
public:
    CConsoleBoxes();
    ~CConsoleBoxes();
    CConsoleBoxes(const CConsoleBoxes&) = delete;
    CConsoleBoxes& operator=(const CConsoleBoxes&) = delete;

    // Answers a Yes/No question; without one, every question is answered Yes.
    std::function<int(const wxString& question)> answer;
    std::function<void(const wxString& text)> say;
    std::function<wxString()> detail;
    wxString TakeErrors();
    // Keeps a text as if a box had said it.
    void Keep(const wxString& text);

private:
    wxString m_errors;
    MessageBoxHandler m_previous;
};

// A box's text with its line breaks as newlines.
wxString ConsoleText(const wxString& text);
