#include "ui/kit/CommandLineInfo.h"

namespace {

const char* const kSwitches[] = {"p", "pt", "dde", "embedding", "automation", "nologo"};

bool IsSwitch(const wxString& arg, wxString& name)
{
    if (arg.length() < 2)
        return false;
    if (arg[0] == '-') {
        name = arg.Mid(arg.StartsWith("--") ? 2 : 1);
        return true;
    }
    if (arg[0] == '/') {
        const wxString rest = arg.Mid(1);
        for (const char* known : kSwitches)
            if (rest.IsSameAs(known, false)) {
                name = rest;
                return true;
            }
    }
    return false;
}

}  // namespace

void CCommandLineInfo::ParseCommandLine(const wxArrayString& args)
{
    for (const wxString& arg : args) {
        wxString name;
        if (m_nPrintToArgs == 0 && !m_bPdfNameNext && IsSwitch(arg, name))
            ParseParam(name, true);
        else
            ParseParam(arg, false);
    }
}

void CCommandLineInfo::ParseParam(const wxString& param, bool isFlag)
{
    if (isFlag) {
        if (param.IsSameAs("p", false)) {
            m_nShellCommand = FilePrint;
        } else if (param.IsSameAs("pt", false)) {
            m_nShellCommand = FilePrintTo;
            m_nPrintToArgs = 3;
        } else if (param.IsSameAs("pdf", false)) {
            m_nShellCommand = FilePdf;
            m_bPdfNameNext = true;
        } else if (param.IsSameAs("dde", false)) {
            m_nShellCommand = FileNothing;
        } else if (param.IsSameAs("embedding", false)) {
            m_bRunEmbedded = true;
        } else if (param.IsSameAs("automation", false)) {
            m_bRunAutomated = true;
        }
        return;
    }
    if (m_bPdfNameNext) {
        m_strPdfName = param;
        m_bPdfNameNext = false;
        return;
    }
    if (m_strFileName.empty()) {
        m_strFileName = param;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        return;
    }
    // The three words after the file of /pt: printer, driver, port.
    if (m_nShellCommand == FilePrintTo && m_nPrintToArgs > 0) {
        wxString* targets[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
        *targets[3 - m_nPrintToArgs] = param;
        --m_nPrintToArgs;
    }
}
