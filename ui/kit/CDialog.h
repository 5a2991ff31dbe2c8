// Base of the program's modal dialogs: built from a dialog template, with the
// data exchange run when the dialog opens and again on OK. Cancel, Escape
// and the title bar's close button close it without any exchange.
#pragma once

#include "platform/MessageBox.h"
#include "ui/kit/DataExchange.h"

#include <wx/dialog.h>

class CDialog : public wxDialog, public CExchangeHost {
public:
    // The window is made by DoModal, so members can be set before.
    explicit CDialog(int templateId, wxWindow* parent = nullptr);

    // Builds the dialog from its template (owner: the given parent, else the
    // main window) and runs it; IDOK or IDCANCEL.
    int DoModal();

    // The control of the built dialog with that template identifier.
    wxWindow* GetDlgItem(int id) const;

protected:
    // After the controls exist: the exchange toward them. False ends the
    // dialog at once.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    wxWindow* ExchangeWindow() override { return this; }
    void DoDataExchange(CDataExchange*) override {}

private:
    bool Build();

    const int m_nIDTemplate;
    wxWindow* m_pParent;
};
