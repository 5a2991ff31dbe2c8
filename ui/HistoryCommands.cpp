/*
 * Joins the history window to the open configuration through hooks that look up the current view
 * at the moment they are called. Opening an entry passes the engine's idle check and the question
 * about unsaved changes before the document is touched. The document then gets the entry's fields,
 * a title, an empty path and the modified mark, and the views are refreshed last.
 */
#include "ui/HistoryCommands.h"

#include "config/CQVXConfigurationDoc.h"
#include "history/History.h"
#include "history/RecordBytes.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/dialogs/CHistoryWindow.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/config.h>
#include <wx/docview.h>

namespace {

CQVXConfigurationView* FormView()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? dynamic_cast<CQVXConfigurationView*>(manager->GetCurrentView()) : nullptr;
}

// An entry's configuration as the document: unsaved, named after the device
// and the time, so Save asks where to put it.
bool OpenEntry(const HistoryEntry& entry, const CQVXConfigurationRecord& record)
{
    CQVXConfigurationView* view = FormView();
    if (!view)
        return false;
    if (!view->Engine().MayRun(COperationEngine::Request::Start)) {
        AfxMessageBox(IDS_IDLE_TO_LOAD, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Asked before the first write to the document, so a false answer leaves its fields as they
    // are.
    if (!view->SaveModified())
        return false;
    CQVXConfigurationDoc* doc = view->GetDocument();
    // The file's fields; the identity stays as a file open leaves it.
    RecordFromBytes(RecordBytes(record), *doc);
    // The title serves as a file name, so the colons go: a time of 14:05:09 becomes 14-05-09.
    wxString time = wxString::FromUTF8(LocalTimeText(entry.started));
    time.Replace(":", "-");
    wxString tag = wxString::FromUTF8(entry.tag).Trim();
    if (tag.empty() && entry.deviceId)
        tag = wxString::Format("%u", *entry.deviceId);
    doc->SetTitle(FormatResString(IDS_HISTORY_ENTRY_NAME, tag, time) + "." + ResString(IDS_CFG_EXTENSION));
    doc->SetFilename(wxString(), true);
    doc->Modify(true);
    view->RecordReplaced();
    doc->UpdateAllViews();
    return true;
}

}  // namespace

void StartHistory(wxConfigBase* settings)
{
    history::Settings s;
    // Set before the settings are read, so this value stands when there is no config object.
    s.record = true;
    s.program = "qvx-configuration";
    s.version = QVX_VERSION;
    if (settings)
        history::ReadSettings(*settings, s);
    history::Configure(s);
}

void ShowHistoryWindow(wxWindow* frame)
{
    CHistoryHooks hooks;
    hooks.openAsConfiguration = OpenEntry;
    hooks.pages = []() -> std::optional<CQVXConfigurationRecord> {
        CQVXConfigurationView* view = FormView();
        if (!view || !view->IsIdle())
            return std::nullopt;
        return view->Pages().PagesAsShown();
    };
    hooks.settingsChanged = [](const history::Settings& s) {
        // Get(false) creates no config object, so without an existing one the change lasts only
        // for this run.
        if (wxConfigBase* config = wxConfigBase::Get(false)) {
            history::WriteSettings(*config, s);
            config->Flush();
        }
    };
    CHistoryWindow::ShowFor(frame, std::move(hooks));
}
