/*
 * Catches message boxes raised on the constructing thread and turns each into console text,
 * keeping what was said in a newline-separated list until the caller takes it.
 */
#include "cli/CConsoleBoxes.h"

#include "cli/Console.h"

#include <utility>

wxString ConsoleText(const wxString& text)
{
    wxString shown = text;
    // Longest sequence first: were "\r\n" replaced before it, "\r\r\n" would end as two newlines.
    shown.Replace("\r\r\n", "\n");
    shown.Replace("\r\n", "\n");
    shown.Replace("\r", "\n");
    while (shown.EndsWith("\n"))
        shown.RemoveLast();
    return shown;
}

CConsoleBoxes::CConsoleBoxes()
{
    m_previous = SetThreadMessageBoxHandler([this](const std::string& text, const std::string&, unsigned type) {
        wxString shown = ConsoleText(wxString::FromUTF8(text));
        // The low four bits select the buttons, the next four the icon; a question returns here,
        // neither said nor kept.
        if ((type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL)
            return answer ? answer(shown) : IDYES;
        if ((type & 0xF0) == MB_ICONERROR && detail)
            if (const wxString more = detail(); !more.empty())
                shown += " " + more;
        if (say)
            say(shown);
        else
            console::Error(shown);
        Keep(shown);
        return IDOK;
    });
}

CConsoleBoxes::~CConsoleBoxes()
{
    SetThreadMessageBoxHandler(std::move(m_previous));
}

void CConsoleBoxes::Keep(const wxString& text)
{
    if (!m_errors.empty())
        m_errors += "\n";
    m_errors += text;
}

wxString CConsoleBoxes::TakeErrors()
{
    return std::exchange(m_errors, wxString());
}
