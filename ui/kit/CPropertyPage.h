// One page of a CPropertySheet, built from its dialog template, with the
// data exchange of the classic property page. The page object and its empty
// panel exist from the moment it is added to a sheet; its controls are made
// the first time the page is shown, as the classic sheet makes a page's
// window on its first selection.
#pragma once

#include "ui/kit/DataExchange.h"

#include <wx/panel.h>

class CPropertyPage;
class CPropertySheet;

// What a page asks of the window it serves, handed to the page when it is
// made: whether no operation runs that a change would disturb, and the
// warning sound; and what it tells it: its controls were made (when the page
// was first shown), so that the window writes into them what it keeps.
class CPageHost {
public:
    virtual bool IsIdle() const = 0;
    virtual void PlayWarningSound() = 0;
    virtual void PageCreated(CPropertyPage*) {}

protected:
    ~CPageHost() = default;
};

class CPropertyPage : public wxPanel, public CExchangeHost {
public:
    // The tab shows the caption, or without one the template's caption.
    // Without a host the page counts as idle and plays the sound itself.
    explicit CPropertyPage(int templateId, const wxString& caption = wxString(), CPageHost* host = nullptr);

    const wxString& GetCaption() const { return m_strCaption; }
    // True once the page's controls exist ("the page has a window").
    bool HasControls() const { return m_bCreated; }
    // The control of the page with that template identifier, or nullptr.
    wxWindow* GetDlgItem(int id) const;
    CPropertySheet* GetSheet() const;

    // Runs the data exchange once the controls exist; before that the
    // members are all there is and stay as they are.
    bool UpdateData(bool bSaveAndValidate = true);

    // The sheet's calls: CreatePage makes the controls (once), OnSetActive
    // runs whenever the page becomes the showing one, OnKillActive before
    // another page is shown (false keeps this one showing).
    bool CreatePage();
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    // The page's own checks of what is typed, before the record takes it;
    // the first field found wrong has its box and the focus, and false
    // stops the action.
    virtual bool CheckFields() { return true; }

protected:
    // Window creation: builds the template's controls. Pages that make
    // windows of their own override it and call it first.
    virtual bool OnCreate();
    // After creation: loads the controls from the members.
    virtual bool OnInitDialog();

    // Whether no device operation runs; the host knows.
    bool IsIdle() const;
    void PlayWarningSound();
    // Puts the focus into a control of this page, bringing the page back
    // first when the user has gone on to another one.
    void FocusControl(int id);
    // Runs check() after a control has lost the focus. Focus handlers must
    // not move the focus themselves (GTK would bounce it back and forth),
    // so the check comes once the focus change is over.
    template <class Page>
    void CheckOnKillFocus(int id, void (Page::*check)());

    CPageHost* Host() const { return m_pHost; }

    wxWindow* ExchangeWindow() override { return this; }
    void DoDataExchange(CDataExchange*) override {}

private:
    void MakeDisplayOnly();

    const int m_nIDTemplate;
    const wxString m_strCaption;
    CPageHost* const m_pHost;
    bool m_bCreated = false;
    bool m_bFirstSetActive = true;
};

template <class Page>
void CPropertyPage::CheckOnKillFocus(int id, void (Page::*check)())
{
    if (wxWindow* control = GetDlgItem(id)) {
        Page* page = static_cast<Page*>(this);
        control->Bind(wxEVT_KILL_FOCUS, [page, check](wxFocusEvent& event) {
            event.Skip();
            page->CallAfter(check);
        });
    }
}
