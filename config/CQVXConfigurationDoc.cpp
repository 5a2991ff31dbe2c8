#include "config/CQVXConfigurationDoc.h"

#include "config/DataFolder.h"

#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(CQVXConfigurationDoc, wxDocument);

bool CQVXConfigurationDoc::DoOpenDocument(const wxString& file)
{
    // Dirty while the fields are being replaced; clean once all were read.
    if (!ReadFile(std::string(file.fn_str()), [this] { Modify(true); }))
        return false;
    Modify(false);
    return true;
}

bool CQVXConfigurationDoc::DoSaveDocument(const wxString& file)
{
    if (!WriteFile(std::string(file.fn_str())))
        return false;
    Modify(false);
    return true;
}

void CQVXConfigurationDoc::SetPathName(const wxString& path, bool addToRecentFiles)
{
    wxFileName name(path);
    name.MakeAbsolute();
    const wxString absolute = name.GetFullPath();
    SetTitle(name.GetFullName());
    SetFilename(absolute, true);
    if (wxDocManager* manager = GetDocumentManager(); manager && addToRecentFiles)
        manager->AddFileToHistory(absolute);
}

void CQVXConfigurationDoc::SetDefaultTitle()
{
    wxDocManager* manager = GetDocumentManager();
    SetTitle(manager ? manager->MakeNewDocumentName() : wxString("Untitled"));
}

bool CQVXConfigurationDoc::OnSaveModified()
{
    if (!IsModified() || !m_saveModifiedPrompt)
        return true;
    return m_saveModifiedPrompt();
}

bool CQVXConfigurationDoc::OnCreate(const wxString& path, long flags)
{
    // A record begins as the default file, so every start of the program
    // enters that file in the recent-file list.
    SetPathName(DefaultConfigFile());
    return wxDocument::OnCreate(path, flags);
}

bool CQVXConfigurationDoc::OnNewDocument()
{
    // No file yet: the first Save asks for a name.
    SetDocumentSaved(false);
    SetDefaultTitle();
    SetFilename(wxString(), true);
    Modify(false);
    return true;
}

bool CQVXConfigurationDoc::OnOpenDocument(const wxString& file)
{
    if (!wxDocument::OnOpenDocument(file))
        return false;
    SetPathName(file);
    return true;
}
