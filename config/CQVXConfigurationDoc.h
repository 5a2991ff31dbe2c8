// The configuration record of one QVX field gateway: the program's document.
// The fields, defaults and file format are the record's (CQVXConfigurationRecord).
#pragma once

#include "config/CQVXConfigurationRecord.h"

#include <array>
#include <functional>

#include <wx/docview.h>

class CQVXConfigurationDoc : public wxDocument, public CQVXConfigurationRecord {
    // Lets a wxDocTemplate create the document by class name.
    wxDECLARE_DYNAMIC_CLASS(CQVXConfigurationDoc);

public:
    CQVXConfigurationDoc();

    // wxDocument's open/save hooks, public so they can be driven without a
    // wxDocManager. Errors are reported with a message box.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

    // The record's path: always absolute. Setting it also names the record
    // after the file (the window title follows) and puts the path on top of
    // the recent-file list.
    void SetPathName(const wxString& path, bool addToRecentFiles = true);
    wxString GetPathName() const { return GetFilename(); }
    // The name of a record without a file: "Untitled".
    void SetDefaultTitle();

    // The question before a modified record is closed or replaced: true to
    // go on (saved, or not wanted), false to keep it. The window layer asks
    // it, as it owns the message box and the file dialog; without one the
    // record goes unasked.
    void SetSaveModifiedPrompt(std::function<bool()> prompt) { m_saveModifiedPrompt = std::move(prompt); }
    // Whether the window layer holds edits the record does not have yet; a
    // record with such edits is asked about like a modified one.
    void SetPendingEditsCheck(std::function<bool()> check) { m_pendingEdits = std::move(check); }
    bool OnSaveModified() override;

    // The fields a file holds, as its current layout's bytes.
    using FileImage = std::array<std::uint8_t, 26>;
    FileImage GetFileImage() const;
    void SetFileImage(const FileImage& image);
    // The file's fields as they were when the record was last clean (opened,
    // saved, made new, or matched with the device).
    const FileImage& CleanImage() const { return m_cleanImage; }
    void TakeCleanImage() { m_cleanImage = GetFileImage(); }
    void SetCleanImage(const FileImage& image) { m_cleanImage = image; }
    // Clearing the modified mark also takes the clean image.
    void Modify(bool modified) override;

    // The framework's steps: a record made by the document template starts
    // with the default file's path, the new-document step empties the path
    // again, and a successful open names the record after its file.
    bool OnCreate(const wxString& path, long flags) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& file) override;
    bool OnCloseDocument() override;

private:
    std::function<bool()> m_saveModifiedPrompt;
    std::function<bool()> m_pendingEdits;
    FileImage m_cleanImage{};
    bool m_bClosed = false;   // the framework closed or discarded the record: it only goes now
};
