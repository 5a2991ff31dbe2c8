#include "ui/CQVXDocManager.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/confbase.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>

wxBEGIN_EVENT_TABLE(CQVXDocManager, wxDocManager)
    EVT_MENU_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + CQVXDocManager::kRecentFiles - 1, CQVXDocManager::OnRecentFile)
    EVT_UPDATE_UI(ID_FILE_SAVE, CQVXDocManager::OnUpdateFileSave)
wxEND_EVENT_TABLE()

namespace {

const char kRecentSection[] = "/Recent File List/";

// The program's list lives in its own settings only. (wx on GTK would also
// enter every file in the desktop's list of recent files, among them the
// default file that every start adds, whether it exists or not.)
class CRecentFileList : public wxFileHistory {
public:
    using wxFileHistory::wxFileHistory;
    void AddFileToHistory(const wxString& file) override { wxFileHistoryBase::AddFileToHistory(file); }
};

// The menu's text for the list while it is empty.
wxString PlaceholderText()
{
    for (const MenuTemplate& line : MainMenuTemplate())
        if (line.line == MenuLine::Item && line.command == ID_FILE_MRU_FILE1)
            return wxString::FromUTF8(line.text);
    return wxString();
}

// A path shortened as the classic recent-file menu does, to at most 30
// characters: the root, "...", and as many of the last folders as fit
// before the file's name; the name alone when even that is too long.
wxString AbbreviatePath(const wxString& path)
{
    constexpr size_t kLimit = 30;
    if (path.length() <= kLimit)
        return path;
    const wxFileName file(path);
    const wxString head = "/...";
    wxString tail = file.GetFullName();
    if (head.length() + 1 + tail.length() > kLimit)
        return tail;
    const wxArrayString folders = file.GetDirs();
    for (size_t i = folders.size(); i-- > 0;) {
        const wxString longer = folders[i] + "/" + tail;
        if (head.length() + 1 + longer.length() > kLimit)
            break;
        tail = longer;
    }
    return head + "/" + tail;
}

wxString RecentFileLabel(size_t n, const wxString& path)
{
    wxString shown = AbbreviatePath(path);
    shown.Replace("&", "&&");
    return wxString::Format("&%zu %s", n + 1, shown);
}

}  // namespace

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
    return new CRecentFileList(kRecentFiles, ID_FILE_MRU_FILE1);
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
    RefreshRecentFileMenu();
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

void CQVXDocManager::FileHistoryUseMenu(wxMenu* menu)
{
    // Not handed to wxFileHistory, which would add the entries at the
    // menu's end, below "Exit".
    m_pRecentMenu = menu;
    RefreshRecentFileMenu();
}

void CQVXDocManager::FileHistoryRemoveMenu(wxMenu* menu)
{
    if (menu == m_pRecentMenu)
        m_pRecentMenu = nullptr;
}

void CQVXDocManager::AddFileToHistory(const wxString& file)
{
    wxDocManager::AddFileToHistory(file);
    RefreshRecentFileMenu();
}

void CQVXDocManager::RemoveFileFromHistory(size_t i)
{
    wxDocManager::RemoveFileFromHistory(i);
    RefreshRecentFileMenu();
}

void CQVXDocManager::RefreshRecentFileMenu()
{
    wxMenu* menu = m_pRecentMenu;
    if (!menu)
        return;
    // The entries follow the separator after "Print Setup...".
    size_t pos = 0;
    if (!menu->FindChildItem(ID_FILE_PRINT_SETUP, &pos))
        return;
    pos += 2;
    while (pos < menu->GetMenuItemCount()) {
        wxMenuItem* item = menu->FindItemByPosition(pos);
        if (item->GetId() < ID_FILE_MRU_FILE1 || item->GetId() >= ID_FILE_MRU_FILE1 + kRecentFiles)
            break;
        menu->Destroy(item);
    }
    const size_t count = GetHistoryFilesCount();
    if (count == 0) {
        menu->Insert(pos, ID_FILE_MRU_FILE1, PlaceholderText(), PromptStatusText(ID_FILE_MRU_FILE1))->Enable(false);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const int id = ID_FILE_MRU_FILE1 + static_cast<int>(i);
        menu->Insert(pos + i, id, RecentFileLabel(i, GetHistoryFile(i)), PromptStatusText(id));
    }
}

void CQVXDocManager::OnRecentFile(wxCommandEvent& event)
{
    OpenRecentFile(static_cast<size_t>(event.GetId() - ID_FILE_MRU_FILE1));
}

CQVXConfigurationView* CQVXDocManager::GetFormView() const
{
    for (const wxDocument* doc : GetDocumentsVector())
        for (wxView* view : doc->GetViewsVector())
            if (auto* form = dynamic_cast<CQVXConfigurationView*>(view); form && form->IsOpen())
                return form;
    return nullptr;
}

bool CQVXDocManager::OpenRecentFile(size_t n)
{
    CQVXConfigurationView* view = GetFormView();
    if (!view || n >= GetHistoryFilesCount())
        return false;
    CQVXConfigurationDoc* doc = view->GetDocument();
    const wxString path = GetHistoryFile(n);
    if (!doc->OnSaveModified())
        return false;

    // The read marks the record modified once it has begun.
    const bool wasModified = doc->IsModified();
    doc->Modify(false);
    const CQVXConfigurationDoc::FileImage clean = doc->CleanImage();
    if (doc->DoOpenDocument(path)) {
        view->RecordReplaced();
        doc->SetPathName(path);
        view->OnInitialUpdate();
        return true;
    }
    if (!doc->IsModified()) {
        // The file could not be opened: the record is as it was.
        doc->Modify(wasModified);
    } else {
        // Part of the file went into the record: it no longer is the file
        // it came from. The screen still shows what it showed.
        doc->SetDefaultTitle();
        doc->SetFilename(wxString(), true);
        doc->Modify(false);
        // The pages are still what the last good file or upload gave.
        doc->SetCleanImage(clean);
    }
    // An entry that does not open goes from the list.
    for (size_t i = 0; i < GetHistoryFilesCount(); ++i)
        if (GetHistoryFile(i) == path) {
            RemoveFileFromHistory(i);
            break;
        }
    return false;
}

void CQVXDocManager::OnUpdateFileSave(wxUpdateUIEvent& event)
{
    // wx greys Save for a record that has not changed since its last save;
    // here Save is always offered (the program never marks edits).
    event.Enable(true);
}
