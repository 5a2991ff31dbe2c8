#include "ui/kit/CDialog.h"

#include "platform/MessageBox.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/app.h>

CDialog::CDialog(int templateId, wxWindow* parent) : m_nIDTemplate(templateId), m_pParent(parent) {}

bool CDialog::Build()
{
    const DialogTemplate* dialog = FindKitTemplate(m_nIDTemplate);
    if (!dialog)
        return false;
    wxWindow* owner = m_pParent ? m_pParent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!Create(owner, wxID_ANY, wxString::FromUTF8(dialog->caption ? dialog->caption : ""),
                wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    BuildTemplateControls(this, *dialog);
    SetClientSize(TemplateClientSize(*dialog));

    // Our own handlers come before wxDialog's, which would run validators and
    // map Escape to OK in a dialog without a Cancel button.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            OnCancel();
        else
            event.Skip();
    });
    return true;
}

int CDialog::DoModal()
{
    if (!Build())
        return IDCANCEL;
    if (!OnInitDialog())
        return IDCANCEL;
    CentreOnParent();
    // As the classic dialog manager does: the focus starts on the first
    // control that Tab stops at (read-only fields are none), not on the
    // first one GTK could focus.
    for (wxWindow* child : GetChildren())
        if (child->IsShown() && child->IsEnabled() && child->AcceptsFocusFromKeyboard()) {
            child->SetFocus();
            break;
        }
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

wxWindow* CDialog::GetDlgItem(int id) const
{
    return FindControl(this, id);
}

bool CDialog::OnInitDialog()
{
    return UpdateData(false);
}

void CDialog::OnOK()
{
    // A refused exchange leaves the dialog open for correction.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    // EndModal is valid only while the modal loop runs; a call made earlier, such as from
    // OnInitDialog, has no effect.
    if (IsModal())
        EndModal(result == IDOK ? wxID_OK : wxID_CANCEL);
}
