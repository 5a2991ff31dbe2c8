// The program's command line: a configuration file to open, the print
// switches, "--pdf OUT.pdf" (the file's report as a PDF), --help and
// --version, and the embedding and automation switches the program refuses.
// The framework's switches (/p, /pt, /dde, /Embedding, /Automation, /nologo,
// also written with "-") are taken out first, as words of their own; the rest
// goes through wxCmdLineParser. A "/" word that is no known switch is a file
// name, so an absolute path is never taken for one.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing, FilePdf };
    // What the command line asks before any window: run, print the usage or
    // the version, or refuse it (m_strError says why).
    enum ParseResult { Run, ShowHelp, ShowVersion, BadCommandLine };

    ParseResult ParseCommandLine(const wxArrayString& args);   // without the program name

    // The texts for --help, --version and a wrong command line, for the
    // program named `program`.
    static wxString HelpText(const wxString& program);
    static wxString VersionText(const wxString& program);
    wxString ErrorText(const wxString& program) const;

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
    wxString m_strError;

private:
    // Takes a framework switch (name without its "/" or "-"); false when
    // `name` is none.
    bool ParseFrameworkSwitch(const wxString& name);
};

// Answers --help, --version and a wrong command line of the program on its
// standard output or error: the exit status, or -1 when the program is to run.
int AnswerCommandLine(const wxString& program, const wxArrayString& args);
