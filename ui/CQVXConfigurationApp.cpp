#include "ui/CQVXConfigurationApp.h"

#include "config/CQVXConfigurationDoc.h"
#include "config/SettingsFile.h"
#include "engine/Globals.h"
#include "platform/MonotonicClock.h"
#include "platform/InstanceLock.h"
#include "platform/ReplaceFile.h"
#include "platform/com/Com.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/HistoryCommands.h"
#include "ui/ProgramResources.h"
#include "ui/CQVXDocManager.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/PictureLoaderWarmUp.h"
#include "ui/kit/ShellOpen.h"

#include <glib.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

wxString g_strManualAction;
wxString g_strManualFile;
wxString g_strManualParameters;
wxString g_strManualDirectory;

wxBEGIN_EVENT_TABLE(CQVXConfigurationApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CQVXConfigurationApp::OnAppAbout)
wxEND_EVENT_TABLE()

namespace {

// The settings through the one writer: whole or not at all, a link kept,
// and never onto a FIFO or a device (wxFileConfig's own Flush renames its
// temporary file over whatever is at the name). Save marks the settings
// clean, so that deleting them writes nothing again.
bool SaveSettings(wxConfigBase& settings, const wxString& path)
{
    auto* config = dynamic_cast<wxFileConfig*>(&settings);
    if (!config)
        return settings.Flush();
    wxMemoryOutputStream text;
    if (!config->Save(text))
        return false;
    const wxStreamBuffer* buffer = text.GetOutputStreamBuffer();
    const auto size = static_cast<std::size_t>(text.GetSize());
    return ReplaceFile(std::string(path.fn_str()),
                       [&](int fd) { return WriteAll(fd, buffer->GetBufferStart(), size); }) == 0;
}

constexpr char kCommSection[] = "Communications";
constexpr char kCommPort[] = "Comm Port";
constexpr char kManualSection[] = "User Manual";

// The manual that the build and the installation put beside the program:
// PREFIX/share/qvx-configuration/qvx-manual.pdf for PREFIX/bin/qvx-configuration.
wxString InstalledManualPath()
{
    wxFileName path(wxStandardPaths::Get().GetExecutablePath());
    path.RemoveLastDir();
    path.AppendDir("share");
    path.AppendDir("qvx-configuration");
    path.SetFullName("qvx-manual.pdf");
    return path.GetFullPath();
}
constexpr char kSettingsSection[] = "Settings";
constexpr char kPreviewPages[] = "PreviewPages";

// Substring n of the template string (title, document name, new-file type,
// filter name, filter extension, and the two file type names).
wxString TemplateSubstring(int n)
{
    wxArrayString parts = wxSplit(ResString(IDS_TEMPLATE), '\n', '\0');
    return n < static_cast<int>(parts.size()) ? parts[n] : wxString();
}

// Counts what wx reports while it reads the settings file, instead of
// showing a box for every line it cannot parse.
class CSettingsReadLog : public wxLog {
public:
    int m_nProblems = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ++m_nProblems;
    }
};

// The files of a batch run, checked before anything opens them: opening a
// FIFO or a device for reading may wait for ever, and the report must
// replace neither its own configuration file nor a device. A missing input
// is left to the open, which names it.
bool CheckBatchFiles(const wxString& input, const wxString& output)
{
    struct stat in{};
    const bool inputExists = stat(input.fn_str(), &in) == 0;
    if (inputExists && !S_ISREG(in.st_mode)) {
        AfxMessageBox(FormatResString(IDS_NOT_A_FILE, input), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    struct stat out{};
    if (output.empty() || stat(output.fn_str(), &out) != 0)
        return true;
    if (!S_ISREG(out.st_mode)) {
        AfxMessageBox(FormatResString(IDS_NOT_A_FILE, output), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The same file by any name: a link, another path, a second hard link.
    if (inputExists && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        AfxMessageBox(FormatResString(IDS_OUTPUT_IS_INPUT, output), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

}  // namespace

CQVXConfigurationApp* TheApp()
{
    return static_cast<CQVXConfigurationApp*>(wxTheApp);
}

CQVXConfigurationApp::CQVXConfigurationApp()
{
    // The program draws no GL. Without this GDK probes GLX when the display
    // opens, which loads Mesa's software renderer, about 50 MB, for nothing.
    // The application object exists before GTK starts, so this is in time.
    g_setenv("GDK_GL", "disable", FALSE);
    // The kit shows the program's texts and pictures from here on.
    UseProgramResources();
    // The name is the caption of every box and names the settings.
    SetAppName(ResString(IDS_APP_NAME));
    SetAppDisplayName(ResString(IDS_APP_NAME));
    SetVendorName("Tarnwell");
    // The windows carry the desktop entry's ID, so that a dock or a task
    // switcher finds the entry and its icon: GTK's program name is the
    // Wayland app id, and the class of the X class hint is wx's class name.
    g_set_prgname(QVX_APP_ID);
    SetClassName(QVX_APP_ID);
}

CQVXConfigurationApp::~CQVXConfigurationApp() = default;

bool CQVXConfigurationApp::OnInit()
{
    wxArrayString args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    // A run that prints or writes a PDF has nobody to answer a box: its
    // messages, wx's own among them, go to standard error.
    CCommandLineInfo command;
    command.ParseCommandLine(args);
    if (command.IsBatchRun()) {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxLog::DisableTimestamp();
    } else {
        InstallMessageDialogs();
    }
    if (InitInstance(args))
        return true;
    // A start that printed or wrote a PDF ends in OnRun with its status.
    if (m_nCommandLineStatus >= 0)
        return true;
    // wx skips OnExit after a failed OnInit; the exit steps still run.
    ExitInstance();
    return false;
}

int CQVXConfigurationApp::OnRun()
{
    return m_nCommandLineStatus >= 0 ? m_nCommandLineStatus : wxApp::OnRun();
}

bool CQVXConfigurationApp::ProcessIdle()
{
    // The pass over the windows sends each of the form's few hundred
    // controls its internal idle call; during an operation that is most of
    // the program's work, and nothing there needs it sooner.
    constexpr long kBusyIdlePassMs = 100;
    if (wxIdleEvent::GetMode() == wxIDLE_PROCESS_SPECIFIED && monotonic::NowMs() - m_windowIdlePassMs < kBusyIdlePassMs)
        return wxAppConsole::ProcessIdle();
    m_windowIdlePassMs = monotonic::NowMs();
    return wxApp::ProcessIdle();
}

int CQVXConfigurationApp::OnExit()
{
    return ExitInstance();
}

wxString CQVXConfigurationApp::SettingsPath()
{
    return wxString::FromUTF8(SettingsFile(ResString(IDS_APP_NAME).utf8_string()));
}

bool CQVXConfigurationApp::InitInstance(const wxArrayString& args)
{
    m_cmdInfo = CCommandLineInfo();
    if (m_cmdInfo.ParseCommandLine(args) != CCommandLineInfo::Run) {
        // main() answers these before any window; a start handed them ends here too.
        m_nCommandLineStatus = AnswerCommandLine(GetAppName(), args);
        return false;
    }
    const bool batch = m_cmdInfo.IsBatchRun();

    // 1-2. One copy per user: a second one gives up after half a second. A
    // run that prints or writes a PDF shares nothing with the window and
    // may run beside it.
    if (!batch) {
        m_pInstanceLock = std::make_unique<CInstanceLock>("QVXConfig");
        if (!m_pInstanceLock->Lock(500)) {
            const std::string reason = m_pInstanceLock->Reason();
            const wxString path = wxString::FromUTF8(m_pInstanceLock->Path());
            m_pInstanceLock.reset();
            if (!reason.empty())
                AfxMessageBox(FormatResString(IDS_LOCK_FAILED, path, wxString::FromUTF8(reason)),
                              MB_OK | MB_ICONEXCLAMATION);
            else
                AfxMessageBox(IDS_ALREADY_RUNNING, MB_OK);
            return false;
        }
    }

    // 3-4. The link component is a COM-style object.
    if (FAILED(CoInitialize(nullptr))) {
        AfxMessageBox("Could not initialize COM", MB_OK);
        return false;
    }
    m_bComInitialized = true;

    // 5. The settings file; nothing creates another one behind our back. A
    // batch run neither reads nor writes the settings: the port, the recent
    // files and the preview's page count are the window's.
    wxConfigBase::DontCreateOnDemand();
    if (!batch)
        OpenSettings();
    if (!batch)
        StartHistory(m_pConfig);

    // 6-7. The document manager with its 4 recent files, and the template.
    m_pDocManager = new CQVXDocManager;
    m_pDocManager->Initialize();
    if (m_pConfig)
        m_pDocManager->FileHistoryLoad(*m_pConfig);
    m_nNumPreviewPages = static_cast<int>(GetProfileInt(kSettingsSection, kPreviewPages, 0));
    new wxDocTemplate(m_pDocManager, TemplateSubstring(3), "*" + TemplateSubstring(4), wxString(),
                      TemplateSubstring(4).Mid(1), TemplateSubstring(2), TemplateSubstring(2),
                      wxCLASSINFO(CQVXConfigurationDoc), wxCLASSINFO(CQVXConfigurationView));

    // 8. The program offers no automation: rather than lingering without a
    // window, it says so and ends.
    // Nor does it answer DDE: the switch would leave it with no window.
    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated ||
        m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileNothing) {
        std::fprintf(stderr, "%s: this program offers no embedding, automation or DDE services\n",
                     GetAppName().utf8_str().data());
        m_nCommandLineStatus = 1;
        return false;
    }

    // 9-10. Frame, view and record; then the window appears.
    if (!ProcessShellCommand())
        return false;
    wxWindow* frame = GetTopWindow();
    frame->Centre();
    frame->Show();
    frame->Refresh();
    frame->Update();

    // 11. The port; 0 is no port and stands for the first one.
    g_nCommPort = static_cast<std::uint32_t>(GetProfileInt(kCommSection, kCommPort, 1));
    if (g_nCommPort == 0)
        g_nCommPort = 1;
    m_bSettingsRead = true;

    // 12. How the manual is opened.
    g_strManualAction = GetProfileString(kManualSection, "Action", "open");
    g_strManualFile = GetProfileString(kManualSection, "File", InstalledManualPath());
    g_strManualParameters = GetProfileString(kManualSection, "Parameters", wxString());
    g_strManualDirectory = GetProfileString(kManualSection, "Directory", wxString());

    // Start-up is done: the start-up upload may take its first step.
    if (CQVXConfigurationView* view = GetFormView())
        view->Engine().HoldStartupTick(false);
    return true;
}

void CQVXConfigurationApp::OpenSettings()
{
    const wxString path = SettingsPath();
    // No home folder: the program runs on its defaults and keeps nothing.
    if (path.empty())
        return;
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    CSettingsReadLog problems;
    wxLog* previous = wxLog::SetActiveTarget(&problems);
    m_pConfig = new wxFileConfig(GetAppName(), GetVendorName(), path, wxString(), wxCONFIG_USE_LOCAL_FILE);
    wxLog::SetActiveTarget(previous);
    wxConfigBase::Set(m_pConfig);
    if (problems.m_nProblems == 0)
        return;
    // A file that does not parse is said once and dropped: the program runs
    // on the defaults, and the exit writes a sound file in its place.
    {
        wxLogNull quiet;
        m_pConfig->DeleteAll();
    }
    AfxMessageBox(FormatResString(IDS_SETTINGS_UNREADABLE, path), MB_OK | MB_ICONEXCLAMATION);
}

bool CQVXConfigurationApp::ProcessShellCommand()
{
    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileNothing)
        return true;
    if (m_cmdInfo.IsBatchRun())
        return PrintFromCommandLine();
    auto* frame = new CMainFrame;
    if (!frame->Create(m_pDocManager)) {
        frame->Destroy();
        return false;
    }
    SetTopWindow(frame);
    // The theme's SVG pictures are first drawn in the window's first paint;
    // their loader gets ready on a thread of its own while the form is made.
    m_pPictureLoaders = std::make_unique<CPictureLoaderWarmUp>();

    const bool open = m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen;
    wxDocument* doc = open ? m_pDocManager->CreateDocument(wxFileName(m_cmdInfo.m_strFileName).GetAbsolutePath(),
                                                          wxDOC_SILENT)
                           : m_pDocManager->CreateDocument(wxString(), wxDOC_NEW);
    CQVXConfigurationView* view = doc ? dynamic_cast<CQVXConfigurationView*>(doc->GetFirstView()) : nullptr;
    if (!view) {
        frame->Destroy();
        return false;
    }
    view->OnInitialUpdate();
    return true;
}

bool CQVXConfigurationApp::PrintFromCommandLine()
{
    const bool pdf = m_cmdInfo.m_nShellCommand == CCommandLineInfo::FilePdf;
    if (m_cmdInfo.m_strFileName.empty() || (pdf && m_cmdInfo.m_strPdfName.empty())) {
        std::fprintf(stderr, "usage: %s --pdf OUT.pdf FILE.cfg\n       %s /p FILE.cfg\n",
                     GetAppName().utf8_str().data(), GetAppName().utf8_str().data());
        m_nCommandLineStatus = 2;
        return false;
    }
    m_nCommandLineStatus = 1;
    const wxString input = wxFileName(m_cmdInfo.m_strFileName).GetAbsolutePath();
    if (!CheckBatchFiles(input, pdf ? wxFileName(m_cmdInfo.m_strPdfName).GetAbsolutePath() : wxString()))
        return false;
    // wx would put its own question up for a name it does not know.
    if (!m_pDocManager->FindTemplateForPath(input)) {
        AfxMessageBox(FormatResString(IDS_UNKNOWN_FORMAT, input), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    auto* frame = new CMainFrame;
    if (!frame->Create(m_pDocManager)) {
        frame->Destroy();
        return false;
    }
    SetTopWindow(frame);
    wxDocument* doc = m_pDocManager->CreateDocument(input, wxDOC_SILENT);
    if (auto* view = doc ? dynamic_cast<CQVXConfigurationView*>(doc->GetFirstView()) : nullptr) {
        // The pages show the record, which printing takes back from them; a
        // run that only prints talks to no device.
        view->OnInitialUpdate();
        view->Engine().KillTimer();
        view->Engine().m_nOperation = OP_IDLE;
        const bool done = pdf ? view->Report().WriteReportPdf(wxFileName(m_cmdInfo.m_strPdfName).GetAbsolutePath())
                              : view->Report().PrintReport(false, m_cmdInfo.m_strPrinterName);
        m_nCommandLineStatus = done ? 0 : 1;
        // The record goes unasked, and before its frame: the view's form is
        // a window of the frame.
        doc->Modify(false);
        static_cast<CQVXConfigurationDoc*>(doc)->SetSaveModifiedPrompt(nullptr);
        static_cast<CQVXConfigurationDoc*>(doc)->SetPendingEditsCheck(nullptr);
        m_pDocManager->CloseDocuments(true);
    }
    frame->Destroy();
    return false;
}

int CQVXConfigurationApp::ExitInstance()
{
    // 1. The port goes back only when start-up read it.
    if (m_bSettingsRead) {
        WriteProfileInt(kCommSection, kCommPort, static_cast<long>(g_nCommPort));
        m_bSettingsRead = false;
    }
    // 2. Another copy may start now.
    m_pInstanceLock.reset();
    // The picture loader's start-up thread ended long ago; it is joined here.
    m_pPictureLoaders.reset();

    // 3. The framework's own settings, then everything it holds.
    if (m_pDocManager) {
        if (m_pConfig)
            m_pDocManager->FileHistorySave(*m_pConfig);
        if (m_nNumPreviewPages != 0)
            WriteProfileInt(kSettingsSection, kPreviewPages, m_nNumPreviewPages);
        delete m_pDocManager;
        m_pDocManager = nullptr;
    }
    if (m_pConfig) {
        SaveSettings(*m_pConfig, SettingsPath());
        wxConfigBase::Set(nullptr);
        delete m_pConfig;
        m_pConfig = nullptr;
    }
    if (m_bComInitialized) {
        CoUninitialize();
        m_bComInitialized = false;
    }
    return wxApp::OnExit();
}

CQVXConfigurationView* CQVXConfigurationApp::GetFormView() const
{
    return m_pDocManager ? m_pDocManager->GetFormView() : nullptr;
}

long CQVXConfigurationApp::GetProfileInt(const wxString& section, const wxString& entry, long defaultValue) const
{
    long value = defaultValue;
    if (m_pConfig)
        m_pConfig->Read("/" + section + "/" + entry, &value, defaultValue);
    return value;
}

wxString CQVXConfigurationApp::GetProfileString(const wxString& section, const wxString& entry,
                                                const wxString& defaultValue) const
{
    return m_pConfig ? m_pConfig->Read("/" + section + "/" + entry, defaultValue) : defaultValue;
}

bool CQVXConfigurationApp::WriteProfileInt(const wxString& section, const wxString& entry, long value)
{
    return m_pConfig && m_pConfig->Write("/" + section + "/" + entry, value) && SaveSettings(*m_pConfig, SettingsPath());
}

void CQVXConfigurationApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg dialog;
    dialog.DoModal();
}

namespace {

// Whether the desktop names a program for PDF files (xdg-mime's default for
// the type); asked only after opening the manual failed.
bool PdfViewerInstalled()
{
    // Fixed words, split by wx itself: no shell sees them.
    wxArrayString output, errors;
    if (wxExecute("xdg-mime query default application/pdf", output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0)
        return true;  // no answer is no reason to blame the viewer
    for (const wxString& line : output)
        if (!line.Strip(wxString::both).empty())
            return true;
    return false;
}

}  // namespace

void OpenUserManual()
{
    const bool byType = g_strManualAction.empty() || g_strManualAction.IsSameAs("open", false);
    const bool pdf = g_strManualFile.Lower().EndsWith(".pdf");
    ShellOpenAsync(ShellCommandLine(g_strManualAction, g_strManualFile, g_strManualParameters),
                   g_strManualDirectory, [byType, pdf](bool ok) {
                       if (ok)
                           return;
                       if (!byType || !pdf) {
                           AfxMessageBox(IDS_MANUAL_FAILED, MB_OK | MB_ICONEXCLAMATION);
                           return;
                       }
                       // Opened by its type, a PDF needs a viewer; without one
                       // the box says what to install. Asked once the ended
                       // program's notice has been dealt with, as a process of
                       // its own cannot be awaited inside it.
                       wxTheApp->CallAfter([] {
                           if (PdfViewerInstalled())
                               AfxMessageBox(IDS_MANUAL_FAILED, MB_OK | MB_ICONEXCLAMATION);
                           else
                               AfxMessageBox(ResString(IDS_MANUAL_FAILED) + "\n\n" +
                                                 ResString(IDS_MANUAL_NO_PDF_VIEWER),
                                             MB_OK | MB_ICONEXCLAMATION);
                       });
                   });
}
