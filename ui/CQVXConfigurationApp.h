// The application object: the single-copy lock, the stored settings, the
// document template and the command line at start; the settings written
// back and the lock dropped at the end. Also the manual and About commands.
#pragma once

#include "ui/kit/CommandLineInfo.h"

#include <wx/app.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class CInstanceLock;
class CPictureLoaderWarmUp;
class CQVXConfigurationView;
class CQVXDocManager;
class wxConfigBase;

// How the user manual is opened ("User Manual" settings).
extern wxString g_strManualAction;
extern wxString g_strManualFile;
extern wxString g_strManualParameters;
extern wxString g_strManualDirectory;

class CQVXConfigurationApp : public wxApp {
public:
    CQVXConfigurationApp();
    ~CQVXConfigurationApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // While an operation runs (idle events go only to the windows that ask
    // for them), the idle pass over every window runs a few times a second
    // instead of after every event.
    bool ProcessIdle() override;

    // The start-up steps with the given arguments (without the program
    // name); false ends the program. ExitInstance must follow either way.
    bool InitInstance(const wxArrayString& args);
    int ExitInstance();

    // Settings of the program, by section and value name.
    long GetProfileInt(const wxString& section, const wxString& entry, long defaultValue) const;
    wxString GetProfileString(const wxString& section, const wxString& entry, const wxString& defaultValue) const;
    bool WriteProfileInt(const wxString& section, const wxString& entry, long value);

    // "$XDG_CONFIG_HOME/Tarnwell/QVX Configuration.conf" (default ~/.config);
    // empty when the user has no home folder.
    static wxString SettingsPath();

    // The program's one view while it is open, or nullptr.
    CQVXConfigurationView* GetFormView() const;

    std::unique_ptr<CInstanceLock> m_pInstanceLock;
    std::unique_ptr<CPictureLoaderWarmUp> m_pPictureLoaders;
    CQVXDocManager* m_pDocManager = nullptr;
    CCommandLineInfo m_cmdInfo;
    // Pages the print preview shows side by side ("Settings"/"PreviewPages");
    // 0 until the user chose.
    int m_nNumPreviewPages = 0;
    // Exit status of a start that printed or wrote a PDF and ended (-1: none).
    int m_nCommandLineStatus = -1;

private:
    // The settings file; one that does not parse is reported and replaced
    // by the defaults.
    void OpenSettings();
    bool ProcessShellCommand();
    // Prints the file named by the print switches, or writes its PDF, without
    // showing the window; always false, which ends the program.
    bool PrintFromCommandLine();
    void OnAppAbout(wxCommandEvent& event);

    wxConfigBase* m_pConfig = nullptr;
    int64_t m_windowIdlePassMs = 0;  // monotonic::NowMs() of the last pass over the windows
    bool m_bComInitialized = false;
    bool m_bSettingsRead = false;   // start-up read the port: exit writes it back

    wxDECLARE_EVENT_TABLE();
};

// The application object, whatever class the process made it from.
CQVXConfigurationApp* TheApp();

// Help, "QVX Manual": performs the manual action, message 257 on failure.
void OpenUserManual();
