#include "ui/kit/CPropertyPage.h"

#include "ui/kit/CDisplayField.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/kit/WarningSound.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

namespace {

wxString TemplateCaption(int templateId)
{
    const DialogTemplate* dialog = FindKitTemplate(templateId);
    return dialog && dialog->caption ? wxString::FromUTF8(dialog->caption) : wxString();
}

}  // namespace

CPropertyPage::CPropertyPage(int templateId, const wxString& caption, CPageHost* host)
    : m_nIDTemplate(templateId), m_strCaption(caption.empty() ? TemplateCaption(templateId) : caption), m_pHost(host)
{
}

wxWindow* CPropertyPage::GetDlgItem(int id) const
{
    return m_bCreated ? FindControl(this, id) : nullptr;
}

CPropertySheet* CPropertyPage::GetSheet() const
{
    return dynamic_cast<CPropertySheet*>(GetParent());
}

bool CPropertyPage::UpdateData(bool bSaveAndValidate)
{
    return !m_bCreated || CExchangeHost::UpdateData(bSaveAndValidate);
}

bool CPropertyPage::CreatePage()
{
    if (m_bCreated)
        return true;
    m_bCreated = true;
    if (!OnCreate() || !OnInitDialog())
        return false;
    if (m_pHost)
        m_pHost->PageCreated(this);
    return true;
}

bool CPropertyPage::OnCreate()
{
    const DialogTemplate* dialog = FindKitTemplate(m_nIDTemplate);
    if (!dialog)
        return false;
    BuildTemplateControls(this, *dialog);
    if (dialog->style & DS_DISABLED)
        MakeDisplayOnly();
    return true;
}

bool CPropertyPage::OnInitDialog()
{
    return UpdateData(false);
}

bool CPropertyPage::OnSetActive()
{
    // On the first activation the dialog initialisation has just loaded them.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(false);
    return true;
}

bool CPropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool CPropertyPage::IsIdle() const
{
    return !m_pHost || m_pHost->IsIdle();
}

void CPropertyPage::PlayWarningSound()
{
    if (m_pHost)
        m_pHost->PlayWarningSound();
    else
        PlayWaveResourceAsync(Kit().warningWave);
}

void CPropertyPage::FocusControl(int id)
{
    CPropertySheet* sheet = GetSheet();
    if (sheet && sheet->GetActivePage() != this)
        sheet->SetActivePage(this);
    if (wxWindow* control = GetDlgItem(id))
        control->SetFocus();
}

void CPropertyPage::MakeDisplayOnly()
{
    // A disabled template's page only shows what the program writes into
    // it. Disabling it would grey every text under GTK, so its controls
    // stay enabled but take neither the focus nor any click. Read-only
    // fields are quiet already (the builder keeps Tab and the text cursor
    // out of them) and stay selectable, so that their text can be copied
    // and a screen reader can land on them.
    for (wxWindow* control : GetChildren()) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(control); edit && !edit->IsEditable())
            continue;
        if (dynamic_cast<CDisplayField*>(control))
            continue;
        control->SetCanFocus(false);
        control->DisableFocusFromKeyboard();
        // A multi-line field is a text view inside a scrolled window.
        if (GtkWidget* widget = control->GetHandle(); widget && GTK_IS_BIN(widget))
            if (GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget)))
                gtk_widget_set_can_focus(inner, FALSE);
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK,
                                 wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK})
            control->Bind(type, [](wxMouseEvent&) {});
    }
}
