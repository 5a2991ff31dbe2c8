// The program's command line: a configuration file to open, the print
// switches, "--pdf OUT.pdf" (the file's report as a PDF), and the embedding
// and automation switches the program refuses.
// Switches start with "-", or with "/" when the rest is a known switch name
// (so that an absolute path is never taken for one).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing, FilePdf };

    void ParseCommandLine(const wxArrayString& args);   // without the program name

    // A run that prints the file or writes its PDF and ends, with no window.
    bool IsBatchRun() const
    {
        return m_nShellCommand == FilePrint || m_nShellCommand == FilePrintTo || m_nShellCommand == FilePdf;
    }

    ShellCommand m_nShellCommand = FileNew;
    wxString m_strFileName;
    wxString m_strPrinterName;
    wxString m_strDriverName;
    wxString m_strPortName;
    wxString m_strPdfName;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;

private:
    void ParseParam(const wxString& param, bool isFlag);

    int m_nPrintToArgs = 0;   // printer, driver and port still to come after /pt
    bool m_bPdfNameNext = false;   // the word after --pdf names the PDF
};
