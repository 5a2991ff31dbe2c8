/*
 * Turns the program's words into a command, file names and flags, and answers the requests that
 * need no window. ParseCommandLine takes out the framework's switches, hands the rest to
 * wxCmdLineParser, then checks the remaining words against the command chosen so far. A refusal
 * leaves its reason in m_strError, which ErrorText prints ahead of the usage. AnswerCommandLine
 * does this on an object of its own; after -1 that object is gone, so a caller that needs the file
 * or the command parses the words itself.
 */
#include "ui/kit/CommandLineInfo.h"

#include "ui/kit/KitResources.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

#include <cstdio>
#include <vector>

namespace {

// Each name here needs its branch in ParseFrameworkSwitch: a word is taken out when both know it,
// and otherwise goes on to the parser.
const char* const kFrameworkSwitches[] = {"p", "pt", "dde", "embedding", "automation", "nologo"};

// The switch name of "/name", "-name" or "--name" when it is a framework switch.
bool IsFrameworkSwitch(const wxString& arg, wxString& name)
{
    if (arg.length() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    name = arg.Mid(arg.StartsWith("--") ? 2 : 1);
    for (const char* known : kFrameworkSwitches)
        if (name.IsSameAs(known, false))
            return true;
    return false;
}

// wxCmdLineParser reports a wrong command line through wxMessageOutput: its
// generated usage, then the reason. This keeps the text for the reason.
class CapturedMessage : public wxMessageOutput {
public:
    void Output(const wxString& text) override { m_text += text; }
    wxString m_text;
};

void Print(FILE* out, const wxString& text)
{
    std::fputs(text.utf8_str(), out);
    if (!text.EndsWith("\n"))
        std::fputc('\n', out);
}

}  // namespace

bool CCommandLineInfo::ParseFrameworkSwitch(const wxString& name)
{
    // Of several commands the last one stands: "/p /pt" gives FilePrintTo. The embedding and
    // automation flags are kept apart and leave the command alone.
    if (name.IsSameAs("p", false))
        m_nShellCommand = FilePrint;
    else if (name.IsSameAs("pt", false))
        m_nShellCommand = FilePrintTo;
    else if (name.IsSameAs("dde", false))
        m_nShellCommand = FileNothing;
    else if (name.IsSameAs("embedding", false))
        m_bRunEmbedded = true;
    else if (name.IsSameAs("automation", false))
        m_bRunAutomated = true;
    else if (!name.IsSameAs("nologo", false))
        return false;
    return true;
}

CCommandLineInfo::ParseResult CCommandLineInfo::ParseCommandLine(const wxArrayString& args)
{
    // The framework's switches first. The word after --pdf is its value
    // whatever it looks like, so the two are handed on as one.
    wxArrayString rest;
    for (size_t i = 0; i < args.size(); ++i) {
        wxString name;
        if (IsFrameworkSwitch(args[i], name) && ParseFrameworkSwitch(name))
            continue;
        // The index moves past the value here, so "--pdf /p" becomes "--pdf=/p" and starts no
        // print. A --pdf that ends the line has no value to join and goes on alone, for the parser
        // to judge.
        if ((args[i].IsSameAs("--pdf", false) || args[i].IsSameAs("-pdf", false)) && i + 1 < args.size()) {
            rest.push_back("--pdf=" + args[++i]);
            continue;
        }
        rest.push_back(args[i]);
    }

    static const wxCmdLineEntryDesc kEntries[] = {
        {wxCMD_LINE_SWITCH, "h", "help", nullptr, wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, nullptr, "version", nullptr, wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, nullptr, "pdf", nullptr, wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "FILE", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    // The parser skips the first word as the program's name; without this one the first real
    // argument would be lost.
    rest.insert(rest.begin(), wxString("qvx-configuration"));
    std::vector<wxWCharBuffer> storage;
    for (const wxString& word : rest)
        storage.push_back(word.wc_str());
    std::vector<wxChar*> argv;
    // These pointers lead into the buffers of storage, which must live until the parser has read
    // them.
    for (wxWCharBuffer& word : storage)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    wxCmdLineParser parser(kEntries, static_cast<int>(storage.size()), argv.data());
    CapturedMessage report;
    // The message output is global and report is local, so the previous one goes back right after
    // Parse, before any return.
    wxMessageOutput* previous = wxMessageOutput::Set(&report);
    const int parsed = parser.Parse(true);
    wxMessageOutput::Set(previous);
    if (parsed != 0) {
        // Cutting off as many characters as the usage has leaves the reasons, of which the first
        // line is kept.
        m_strError = report.m_text.Mid(parser.GetUsageString().length()).Strip(wxString::both).BeforeFirst('\n');
        return BadCommandLine;
    }
    if (parser.Found("help"))
        return ShowHelp;
    if (parser.Found("version"))
        return ShowVersion;

    if (parser.Found("pdf", &m_strPdfName))
        m_nShellCommand = FilePdf;
    // The file, and after /pt its printer, driver and port.
    const size_t words = parser.GetParamCount();
    // Without /pt, "a b" is refused for b, the word at index 1. The limit of 4 matches the size of
    // targets, which the loop below relies on.
    const size_t allowed = m_nShellCommand == FilePrintTo ? 4 : 1;
    if (words > allowed) {
        m_strError = FormatKitText(Kit().extraWord, parser.GetParam(allowed));
        return BadCommandLine;
    }
    wxString* targets[] = {&m_strFileName, &m_strPrinterName, &m_strDriverName, &m_strPortName};
    for (size_t i = 0; i < words; ++i)
        *targets[i] = parser.GetParam(i);
    if (!m_strFileName.empty() && m_nShellCommand == FileNew)
        m_nShellCommand = FileOpen;
    // A run that prints or writes a PDF without its file is refused here,
    // before any window, like any other wrong command line.
    if (IsBatchRun() && m_strFileName.empty()) {
        const char* name = m_nShellCommand == FilePdf ? "--pdf" : m_nShellCommand == FilePrint ? "/p" : "/pt";
        m_strError = FormatKitText(Kit().noFile, name);
        return BadCommandLine;
    }
    return Run;
}

wxString CCommandLineInfo::HelpText(const wxString& program)
{
    return FormatKitText(Kit().usage, program) + Kit().summary + "\n" + Kit().help;
}

wxString CCommandLineInfo::VersionText(const wxString& program)
{
    return program + " " + Kit().version;
}

wxString CCommandLineInfo::ErrorText(const wxString& program) const
{
    // The reason is there after BadCommandLine. Nothing is put between the usage and the hint, so
    // a line break there has to come from the texts.
    return program + ": " + m_strError + "\n" + FormatKitText(Kit().usage, program) +
           FormatKitText(Kit().tryHelp, program);
}

int AnswerCommandLine(const wxString& program, const wxArrayString& args)
{
    CCommandLineInfo info;
    switch (info.ParseCommandLine(args)) {
    case CCommandLineInfo::ShowHelp: Print(stdout, CCommandLineInfo::HelpText(program)); return 0;
    case CCommandLineInfo::ShowVersion: Print(stdout, CCommandLineInfo::VersionText(program)); return 0;
    case CCommandLineInfo::BadCommandLine: Print(stderr, info.ErrorText(program)); return 2;
    case CCommandLineInfo::Run: break;
    }
    return -1;
}
