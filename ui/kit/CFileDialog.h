// The file dialog of the file commands: the system's dialog on the folder
// it is given, with the program's filter, its extension added to a name
// typed without one, and the question GTK's chooser does not
// ask itself: whether to create a file that does not exist (and the overwrite
// question again when the added extension names an existing file). The
// system's dialog goes through one replaceable function, which tests answer.
#pragma once

#include <wx/string.h>

#include <functional>

class CFileDialog {
public:
    enum Kind { Open, Save };

    CFileDialog(Kind kind, const wxString& initialName, const wxString& folder);

    // Shows the dialog until a name is accepted: IDOK with GetPathName()
    // set, or IDCANCEL.
    int DoModal();
    const wxString& GetPathName() const { return m_strPathName; }

    // Ask before creating a file that does not exist.
    bool m_bCreatePrompt = true;

private:
    const Kind m_kind;
    const wxString m_strInitialName;
    const wxString m_strFolder;
    wxString m_strPathName;
};

// One showing of the system's dialog.
struct FileDialogRequest {
    bool open = true;
    wxString title;
    wxString folder;
    wxString name;
    wxString wildcard;
    long style = 0;
};

// Shows the dialog and answers the chosen path, or nothing for Cancel.
wxString ShowFileDialog(const FileDialogRequest& request);

// Tests replace the dialog; returns the previous one (empty = the real one).
using FileDialogHandler = std::function<wxString(const FileDialogRequest&)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
