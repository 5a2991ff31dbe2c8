#include "ui/CFileCommands.h"

#include "config/CQVXConfigurationDoc.h"
#include "config/DataFolder.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/CFileDialog.h"
#include "ui/kit/MessageBoxes.h"

#include "ui/CConfigurationPages.h"
#include "ui/CWindowEngine.h"

#include <wx/docview.h>
#include <wx/filename.h>

void CFileCommands::RunCommand(int command)
{
    // The file commands work on the one record in place. The view takes
    // them so that the document manager's own versions, which would close
    // it and make a new one, never run.
    switch (command) {
    case ID_FILE_NEW: OnFileNew(); break;
    case ID_FILE_OPEN: OnFileOpen(); break;
    case ID_FILE_SAVE: OnFileSave(); break;
    case ID_FILE_SAVE_AS: OnFileSaveAs(); break;
    default: break;
    }
}

void CFileCommands::OnFileNew()
{
    if (AfxMessageBox(IDS_CONFIRM_NEW, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!SaveModified())
        return;
    CQVXConfigurationDoc* doc = m_pDoc;
    doc->SetDefaults();
    // Not a file yet: the recent-file list gets it once it is saved.
    doc->SetPathName(DefaultConfigFile(), false);
    RecordReplaced();
    m_engine.UpdateStatusDisplay();
}

void CFileCommands::OnFileOpen()
{
    if (AfxMessageBox(IDS_CONFIRM_OPEN, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!SaveModified())
        return;
    CreateDataFolders();
    CFileDialog dialog(CFileDialog::Open, ResString(IDS_CFG_PATTERN), DataFolder());
    if (dialog.DoModal() != IDOK)
        return;
    CQVXConfigurationDoc* doc = m_pDoc;
    // The path is set first, so it stays the chosen file even when the read
    // fails; the record is not reset, and whatever the read put into it is
    // shown (a failure has been reported by the read).
    doc->SetPathName(dialog.GetPathName());
    doc->DoOpenDocument(doc->GetPathName());
    RecordReplaced();
    doc->UpdateAllViews();
}

void CFileCommands::OnFileSave()
{
    CreateDataFolders();
    CQVXConfigurationDoc* doc = m_pDoc;
    if (!doc->GetPathName().empty()) {
        m_pages.PagesToRecord();
        SaveTo(doc->GetPathName());
        return;
    }
    CFileDialog dialog(CFileDialog::Save, ResString(IDS_CFG_PATTERN), DataFolder());
    if (dialog.DoModal() != IDOK)
        return;
    m_pages.PagesToRecord();
    SaveTo(dialog.GetPathName());
}

void CFileCommands::OnFileSaveAs()
{
    CreateDataFolders();
    // The dialog offers the document's own name, in its own folder once it
    // has one, so that a copy beside it takes a small edit of the name.
    CQVXConfigurationDoc* doc = m_pDoc;
    wxFileName offered(doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName());
    if (!offered.HasExt())
        offered.SetExt(ResString(IDS_CFG_EXTENSION));
    const wxString folder = doc->GetPathName().empty() ? DataFolder() : offered.GetPath();
    CFileDialog dialog(CFileDialog::Save, offered.GetFullName(), folder);
    if (dialog.DoModal() != IDOK)
        return;
    m_pages.PagesToRecord();
    SaveTo(dialog.GetPathName());
}

void CFileCommands::SaveTo(const wxString& path)
{
    // The record takes the chosen name even when the write fails; the
    // recent-file list only a file that was written.
    CQVXConfigurationDoc* doc = m_pDoc;
    doc->SetPathName(path, false);
    if (doc->DoSaveDocument(doc->GetPathName()))
        doc->GetDocumentManager()->AddFileToHistory(doc->GetPathName());
}

bool CFileCommands::SaveModified()
{
    CQVXConfigurationDoc* doc = m_pDoc;
    if (m_bChangesDismissed || (!doc->IsModified() && !m_pages.PagesDiffer()))
        return true;
    const wxString name = doc->GetPathName().empty() ? doc->GetTitle() : wxFileName(doc->GetPathName()).GetFullName();
    switch (AfxMessageBox(FormatResString(IDS_ASK_TO_SAVE, name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        // The changes asked about are the pages' too, so they go in first,
        // as Save takes them.
        if (m_engine.IsIdle())
            m_pages.PagesToRecord();
        return DoFileSave();
    default:
        m_bChangesDismissed = true;
        return true;
    }
}

bool CFileCommands::DoFileSave()
{
    // The record as it is: neither the pages nor the range check.
    CQVXConfigurationDoc* doc = m_pDoc;
    if (!doc->GetPathName().empty())
        return doc->DoSaveDocument(doc->GetPathName());
    wxFileName initial(doc->GetTitle());
    if (!initial.HasExt())
        initial.SetExt(ResString(IDS_CFG_EXTENSION));
    CFileDialog dialog(CFileDialog::Save, initial.GetFullName(), DataFolder());
    dialog.m_bCreatePrompt = false;
    if (dialog.DoModal() != IDOK || !doc->DoSaveDocument(dialog.GetPathName()))
        return false;
    doc->SetPathName(dialog.GetPathName());
    return true;
}
