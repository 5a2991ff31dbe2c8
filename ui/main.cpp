// The program's entry point. --help, --version and a wrong command line are
// answered before the window system starts, so they need no display.
#include "ui/CQVXConfigurationApp.h"
#include "ui/ProgramResources.h"
#include "ui/kit/CommandLineInfo.h"

#include <wx/filename.h>

int main(int argc, char** argv)
{
    wxArrayString args;
    for (int i = 1; i < argc; ++i) {
        // Only the switches matter here; a file name in another encoding
        // must merely stay a word.
        wxString arg = wxString::FromUTF8(argv[i]);
        args.push_back(arg.empty() ? wxString::From8BitData(argv[i]) : arg);
    }
    UseProgramResources();
    const int status = AnswerCommandLine(wxFileName(wxString::From8BitData(argv[0])).GetFullName(), args);
    if (status >= 0)
        return status;
    return wxEntry(argc, argv);
}

wxIMPLEMENT_APP_NO_MAIN(CQVXConfigurationApp);
