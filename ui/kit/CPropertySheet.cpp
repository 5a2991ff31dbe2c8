/*
 * Switches between pages so that the current one has agreed to be left before another takes its
 * place. A click on a tab arrives through the changing and changed handlers, while code goes
 * through SetActivePage. Both paths ask OnKillActive of the page in m_pActive first and end in
 * Activate, which moves m_pActive on and readies the new page.
 */
#include "ui/kit/CPropertySheet.h"

#include "ui/kit/CPropertyPage.h"

#include <wx/weakref.h>

CPropertySheet::CPropertySheet(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxNotebook(parent, wxID_ANY, pos, size)
{
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPropertySheet::OnPageChanged, this);
}

bool CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page->Create(this, wxID_ANY))
        return false;
    return wxNotebook::AddPage(page, page->GetCaption(), false);
}

CPropertyPage* CPropertySheet::GetPropertyPage(int index) const
{
    // FindPage and GetSelection report "none" as -1, so a negative index has to end here, before
    // the cast to size_t would turn it into a huge one.
    if (index < 0 || index >= static_cast<int>(GetPageCount()))
        return nullptr;
    return static_cast<CPropertyPage*>(GetPage(static_cast<size_t>(index)));
}

int CPropertySheet::GetActiveIndex() const
{
    return m_pActive ? FindPage(m_pActive) : -1;
}

bool CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPropertyPage(index);
    if (!page)
        return false;
    if (page == m_pActive)
        return true;
    if (m_pActive && !m_pActive->OnKillActive())
        return false;
    // ChangeSelection sends no page events, unlike SetSelection. OnKillActive is therefore not
    // asked a second time, and Activate has to be called by hand.
    ChangeSelection(static_cast<size_t>(index));
    Activate(page);
    return true;
}

bool CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(FindPage(page));
}

void CPropertySheet::Activate(CPropertyPage* page)
{
    m_pActive = page;
    if (page) {
        page->CreatePage();
        page->OnSetActive();
    }
}

void CPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // A nested sheet's own events come up through its parents.
    if (event.GetEventObject() != this) {
        event.Skip();
        return;
    }
    if (m_pActive && !m_pActive->OnKillActive()) {
        event.Veto();
        // The failed check has put the focus into its field; a click on a
        // tab then gives it to the tab strip. It goes back once that is over.
        wxWeakRef<wxWindow> field(wxWindow::FindFocus());
        CallAfter([field] {
            if (field)
                field->SetFocus();
        });
    }
}

void CPropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetEventObject() != this) {
        event.Skip();
        return;
    }
    CPropertyPage* page = GetPropertyPage(event.GetSelection());
    if (page != m_pActive)
        Activate(page);
}
