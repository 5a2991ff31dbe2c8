// The document manager of the program: one document at a time, new
// documents named "Untitled", and the recent-file list of 4 entries stored
// as "Recent File List"/"File1".."File4".
#pragma once

#include <wx/docview.h>

class CQVXDocManager : public wxDocManager {
public:
    // Initialize() is left to the caller: called from wxDocManager's own
    // constructor it would not reach OnCreateFileHistory below.
    CQVXDocManager();

    wxString MakeNewDocumentName() override;
    wxFileHistory* OnCreateFileHistory() override;
    void FileHistoryLoad(const wxConfigBase& config) override;
    void FileHistorySave(wxConfigBase& config) override;

    static constexpr int kRecentFiles = 4;
};
