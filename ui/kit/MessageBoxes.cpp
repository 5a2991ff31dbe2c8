#include "ui/kit/MessageBoxes.h"

#include "ui/kit/KitResources.h"

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/utils.h>

int AfxMessageBox(const wxString& text, unsigned type)
{
    return ShowMessageBox(text.utf8_string(), Kit().appName.utf8_string(), type);
}

int AfxMessageBox(int stringId, unsigned type)
{
    return AfxMessageBox(Kit().text ? Kit().text(stringId) : wxString(), type);
}

wxString ToNativeLineEnds(const wxString& text)
{
    // Most texts (every field on every exchange) have no carriage return.
    if (text.find('\r') == wxString::npos)
        return text;
    wxString native = text;
    native.Replace("\r\r\n", "\n");
    native.Replace("\r\n", "\n");
    native.Replace("\r", "\n");
    return native;
}

namespace {

long BoxStyle(unsigned type)
{
    long style = 0;
    switch (type & 0xF) {
    case MB_OKCANCEL: style |= wxOK | wxCANCEL; break;
    case MB_YESNO: style |= wxYES_NO; break;
    case MB_YESNOCANCEL: style |= wxYES_NO | wxCANCEL; break;
    default: style |= wxOK; break;
    }
    switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: style |= wxICON_EXCLAMATION; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;   // no icon: the generic dialog would take wxICON_NONE for an error icon
    }
    if (type & MB_DEFBUTTON2)
        style |= (type & 0xF) == MB_OKCANCEL ? wxCANCEL_DEFAULT : wxNO_DEFAULT;
    return style;
}

int EscapeAnswer(unsigned type)
{
    switch (type & 0xF) {
    case MB_YESNO: return wxID_NO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return wxID_CANCEL;
    default: return wxID_OK;
    }
}

int AnswerOf(int result)
{
    switch (result) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

}  // namespace

void InstallMessageDialogs()
{
    // GTK's own message dialog draws no icon; the generic one does, and the
    // icon tells a warning from a question here.
    SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned type) {
        wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        wxGenericMessageDialog dialog(owner, ToNativeLineEnds(wxString::FromUTF8(text)),
                                      wxString::FromUTF8(caption), BoxStyle(type) | wxCENTRE);
        // Escape and the title bar's close button answer as the way out:
        // without this wx takes the affirmative button for them in a box
        // with no Cancel, and a question that writes would be answered Yes.
        dialog.SetEscapeId(EscapeAnswer(type));
        return AnswerOf(dialog.ShowModal());
    });
}

namespace {

class CModalDialogCount : public wxModalDialogHook {
public:
    CModalDialogCount() { Register(); }
    int m_nOpen = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++m_nOpen;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_nOpen > 0)
            --m_nOpen;
    }
};

}  // namespace

int OpenModalDialogs()
{
    // Made at the first question, before any dialog can open; wx
    // unregisters its hooks as it shuts down.
    static CModalDialogCount* const count = new CModalDialogCount;
    return count->m_nOpen;
}
