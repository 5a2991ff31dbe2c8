#include "ui/kit/ShellOpen.h"

#include <wx/cmdline.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

wxArrayString ShellCommandLine(const wxString& action, const wxString& file, const wxString& parameters)
{
    wxArrayString argv;
    const bool open = action.empty() || action.IsSameAs("open", false);
    argv.push_back(open ? wxString("xdg-open") : action);
    // xdg-open takes exactly one argument; parameters are for a named program.
    if (!open)
        for (const wxString& word : wxCmdLineParser::ConvertStringToArgs(parameters, wxCMD_LINE_SPLIT_UNIX))
            argv.push_back(word);
    argv.push_back(file);
    return argv;
}

namespace {

// Reports the end of the started program and deletes itself.
class DoneProcess : public wxProcess {
public:
    explicit DoneProcess(std::function<void(bool)> done) : m_done(std::move(done)) {}
    void OnTerminate(int, int status) override
    {
        auto done = std::move(m_done);
        delete this;
        if (done)
            done(status == 0);
    }

private:
    std::function<void(bool)> m_done;
};

}  // namespace

void ShellOpenAsync(const wxArrayString& argv, const wxString& directory, std::function<void(bool ok)> done)
{
    std::vector<const wchar_t*> args;
    for (const wxString& arg : argv)
        args.push_back(arg.wc_str());
    args.push_back(nullptr);

    wxExecuteEnv env;
    env.cwd = directory;
    wxGetEnvMap(&env.env);
    auto* process = new DoneProcess(done);
    if (wxExecute(args.data(), wxEXEC_ASYNC, process, &env) <= 0) {
        // Not started at all: wx does not call OnTerminate then.
        delete process;
        if (done)
            done(false);
    }
}
