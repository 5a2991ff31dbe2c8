/*
 * Installs a message box handler for the object's lifetime, so that code which would open a box
 * writes to standard error or asks `answer` instead. Each box first clears the progress line, and
 * texts other than questions pile up until TakeErrors empties them. Objects must be destroyed in
 * reverse order of creation, because each puts back the handler it found.
 */
#include "cli/CConsoleBoxes.h"

#include <cstdio>
#include <utility>

wxString ConsoleText(const wxString& text)
{
    wxString shown = text;
    // Longest first: replacing \r\n first would turn \r\r\n into two newlines.
    shown.Replace("\r\r\n", "\n");
    shown.Replace("\r\n", "\n");
    shown.Replace("\r", "\n");
    while (shown.EndsWith("\n"))
        shown.RemoveLast();
    return shown;
}

CConsoleBoxes::CConsoleBoxes()
{
    m_previous = SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned type) {
        const wxString shown = ConsoleText(wxString::FromUTF8(text));
        if ((type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL) {
            ClearProgress();
            return answer ? answer(shown) : IDYES;
        }
        ClearProgress();
        std::fprintf(stderr, "%s\n", shown.utf8_str().data());
        std::fflush(stderr);
        if (!m_errors.empty())
            m_errors += "\n";
        m_errors += shown;
        return IDOK;
    });
}

CConsoleBoxes::~CConsoleBoxes()
{
    SetMessageBoxHandler(m_previous);
}

wxString CConsoleBoxes::TakeErrors()
{
    return std::exchange(m_errors, wxString());
}

void CConsoleBoxes::Progress(int percent, const wxString& status, const wxString& step)
{
    std::fprintf(stderr, "\r%3d%% %s: %s\033[K", percent, status.utf8_str().data(), step.utf8_str().data());
    std::fflush(stderr);
    m_progressShown = true;
}

void CConsoleBoxes::ClearProgress()
{
    if (!m_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}
