// The file commands New, Open, Save and Save As on the program's one
// record, and the question before a modified record is closed or replaced.
// It touches the record and its file, the recent-file list and, through the
// page host, the pages' values; it starts no operation.
#pragma once

#include <wx/string.h>

class CConfigurationPages;
class CQVXConfigurationDoc;
class CWindowEngine;

class CFileCommands {
public:
    CFileCommands(CConfigurationPages& pages, CWindowEngine& engine) : m_pages(pages), m_engine(engine) {}

    // The record the commands work on, from the view's creation on.
    void Attach(CQVXConfigurationDoc* doc) { m_pDoc = doc; }

    // ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE or ID_FILE_SAVE_AS.
    void RunCommand(int command);
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    // The framework's question before a modified record is closed or
    // replaced; false for Cancel.
    bool SaveModified();
    // The record as it is to its path, or to a chosen one when it has none.
    bool DoFileSave();
    // Save and Save As: the record under path, in the recent-file list once written.
    void SaveTo(const wxString& path);
    // A new record came in: the next question is asked again.
    void RecordReplaced() { m_bChangesDismissed = false; }

private:
    CConfigurationPages& m_pages;
    CWindowEngine& m_engine;
    CQVXConfigurationDoc* m_pDoc = nullptr;
    // The user said No to saving the changes: this close or replacement
    // does not ask again.
    bool m_bChangesDismissed = false;
};
