#include "ui/kit/CFileDialog.h"

#include "ui/kit/KitResources.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <utility>

namespace {

FileDialogHandler& HandlerSlot()
{
    // Made on first use, so a handler can be installed even during static initialisation.
    static FileDialogHandler handler;
    return handler;
}

// The filter string keeps the classic form, which ends in "||".
wxString Wildcard()
{
    wxString wildcard = Kit().fileFilter;
    while (wildcard.EndsWith("|"))
        wildcard.RemoveLast();
    return wildcard;
}

}  // namespace

wxString ShowFileDialog(const FileDialogRequest& request)
{
    if (const FileDialogHandler& handler = HandlerSlot())
        return handler(request);
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, request.title, request.folder, request.name,
                        request.wildcard, request.style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    // The old handler is returned so that the caller can put it back afterwards.
    return std::exchange(HandlerSlot(), std::move(handler));
}

CFileDialog::CFileDialog(Kind kind, const wxString& initialName, const wxString& folder)
    : m_kind(kind), m_strInitialName(initialName), m_strFolder(folder)
{
}

int CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.open = m_kind == Open;
    request.title = request.open ? Kit().openTitle : Kit().saveTitle;
    request.folder = m_strFolder;
    request.name = m_strInitialName;
    request.wildcard = Wildcard();
    request.style = request.open ? wxFD_OPEN : wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    for (;;) {
        const wxString chosen = ShowFileDialog(request);
        if (chosen.empty())
            return IDCANCEL;
        wxFileName file(chosen);
        // Shown again where the user was, with what was typed.
        request.folder = file.GetPath();
        request.name = file.GetFullName();
        // A pattern is no file name: the classic dialog filters by it.
        if (file.GetFullName().find_first_of("*?") != wxString::npos)
            continue;
        if (!file.HasExt()) {
            file.SetExt(Kit().fileExtension);
            // GTK asked about overwriting the name as it was typed. Anything
            // at the name counts (a FIFO too): the save says what it is.
            if (m_kind == Save && file.Exists() &&
                AfxMessageBox(FormatKitText(Kit().askToReplace, file.GetFullName()), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
                continue;
        }
        if (m_bCreatePrompt && !file.Exists() &&
            AfxMessageBox(FormatKitText(Kit().askToCreate, file.GetFullName()), MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        m_strPathName = file.GetFullPath();
        return IDOK;
    }
}
