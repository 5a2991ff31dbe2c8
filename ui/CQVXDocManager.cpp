#include "ui/CQVXDocManager.h"

#include "ui/res/Resource.h"

#include <wx/confbase.h>
#include <wx/filehistory.h>

namespace {
const char kRecentSection[] = "/Recent File List/";
}

CQVXDocManager::CQVXDocManager() : wxDocManager(0, false)
{
    SetMaxDocsOpen(1);
}

wxString CQVXDocManager::MakeNewDocumentName()
{
    return "Untitled";
}

wxFileHistory* CQVXDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(kRecentFiles, ID_FILE_MRU_FILE1);
}

void CQVXDocManager::FileHistoryLoad(const wxConfigBase& config)
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    // Added from the last to the first, so File1 ends up on top.
    for (int n = kRecentFiles; n >= 1; --n) {
        wxString file;
        if (config.Read(wxString::Format("%sFile%d", kRecentSection, n), &file) && !file.empty())
            history->AddFileToHistory(file);
    }
}

void CQVXDocManager::FileHistorySave(wxConfigBase& config)
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    for (int n = 1; n <= kRecentFiles; ++n) {
        const wxString key = wxString::Format("%sFile%d", kRecentSection, n);
        if (static_cast<size_t>(n) <= history->GetCount())
            config.Write(key, history->GetHistoryFile(n - 1));
        else if (config.HasEntry(key))
            config.DeleteEntry(key, false);
    }
}
