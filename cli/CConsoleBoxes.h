// The command line's message boxes and progress line: every box's text on
// standard error (an operation's question answered by `answer`), the texts
// since the last TakeErrors kept for a log row, and "percent status: step"
// redrawn on one line of a terminal.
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
    wxString TakeErrors();
    // Draws the progress line (on a terminal, when wanted) and clears it.
    void Progress(int percent, const wxString& status, const wxString& step);
    void ClearProgress();

private:
    wxString m_errors;
    bool m_progressShown = false;
    MessageBoxHandler m_previous;
};

// A box's text with its line breaks as newlines.
wxString ConsoleText(const wxString& text);
