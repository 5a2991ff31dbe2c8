#include "config/CQVXConfigurationDoc.h"

#include "config/DataFolder.h"

#include <wx/filename.h>

#include <cstring>
#include <iterator>

wxIMPLEMENT_DYNAMIC_CLASS(CQVXConfigurationDoc, wxDocument);

CQVXConfigurationDoc::CQVXConfigurationDoc()
{
    TakeCleanImage();
}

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
    // The framework asks again as the views close, after it closed the
    // record (that was answered already), or throws a record away whose
    // file did not open.
    if (m_bClosed)
        return true;
    if (!m_saveModifiedPrompt || (!IsModified() && !(m_pendingEdits && m_pendingEdits())))
        return true;
    return m_saveModifiedPrompt();
}

CQVXConfigurationDoc::FileImage CQVXConfigurationDoc::GetFileImage() const
{
    FileImage image{};
    const auto bytes = ByteFieldValues();
    std::memcpy(image.data(), bytes.data(), bytes.size());
    std::memcpy(image.data() + 14, &m_fPresetValue, 4);
    std::memcpy(image.data() + 18, m_szTag, 8);
    return image;
}

void CQVXConfigurationDoc::SetFileImage(const FileImage& image)
{
    const auto fields = ByteFields();
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = image[i];
    std::memcpy(&m_fPresetValue, image.data() + 14, 4);
    std::memcpy(m_szTag, image.data() + 18, 8);
    m_szTag[8] = 0;
}

bool CQVXConfigurationDoc::OnCloseDocument()
{
    m_bClosed = true;
    return wxDocument::OnCloseDocument();
}

void CQVXConfigurationDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (!modified)
        TakeCleanImage();
}

bool CQVXConfigurationDoc::OnCreate(const wxString& path, long flags)
{
    // A record begins as the default file; the recent-file list gets it
    // only once it has been saved or opened.
    SetPathName(DefaultConfigFile(), false);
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
    if (!wxDocument::OnOpenDocument(file)) {
        // The framework throws this record away: whatever part of the file
        // went into it is nothing to save or to ask about.
        Modify(false);
        m_bClosed = true;
        return false;
    }
    SetPathName(file);
    return true;
}
