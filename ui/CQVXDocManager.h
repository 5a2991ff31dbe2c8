// The document manager of the program: one document at a time, new
// documents named "Untitled", and the recent-file list of 4 entries stored
// as "Recent File List"/"File1".."File4". The list's entries stand in the
// File menu where its "Recent File" placeholder stands, and choosing one
// opens that file into the program's one record.
#pragma once

#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/weakref.h>

class CQVXConfigurationView;

class CQVXDocManager : public wxDocManager {
public:
    // Initialize() is left to the caller: called from wxDocManager's own
    // constructor it would not reach OnCreateFileHistory below.
    CQVXDocManager();

    wxString MakeNewDocumentName() override;
    wxFileHistory* OnCreateFileHistory() override;
    void FileHistoryLoad(const wxConfigBase& config) override;
    void FileHistorySave(wxConfigBase& config) override;

    // The list keeps the entries of the one menu it was given up to date,
    // for as long as that menu exists.
    void FileHistoryUseMenu(wxMenu* menu) override;
    void FileHistoryRemoveMenu(wxMenu* menu) override;
    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;

    // Entry n of the list opened into the record, as the framework does:
    // first the save-changes question, then the read; a read that failed
    // part-way leaves an untitled record without a path. False when nothing
    // was opened.
    bool OpenRecentFile(size_t n);

    // The program's one view while it is open, or nullptr.
    CQVXConfigurationView* GetFormView() const;

    static constexpr int kRecentFiles = 4;

private:
    void RefreshRecentFileMenu();
    void OnRecentFile(wxCommandEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);

    wxWeakRef<wxMenu> m_pRecentMenu;

    wxDECLARE_EVENT_TABLE();
};
