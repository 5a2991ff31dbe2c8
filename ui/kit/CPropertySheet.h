// A notebook of CPropertyPage pages with the rules of the classic property
// sheet: a page's controls are made when it is first shown, and leaving a
// page first takes its controls into its members; when a conversion fails
// there, the page keeps showing. The pages are windows owned by the sheet.
#pragma once

#include <wx/notebook.h>

class CPropertyPage;

class CPropertySheet : public wxNotebook {
public:
    CPropertySheet(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Adds the page as the last tab, with the page's caption. The page's
    // panel is made here; its controls when it is first shown.
    using wxNotebook::AddPage;
    bool AddPage(CPropertyPage* page);

    CPropertyPage* GetPropertyPage(int index) const;
    // The showing page and its index (-1 and nullptr before the first one).
    CPropertyPage* GetActivePage() const { return m_pActive; }
    int GetActiveIndex() const;
    // Shows that page as a click on its tab would; false when the showing
    // page refused to be left.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page);

private:
    void Activate(CPropertyPage* page);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    CPropertyPage* m_pActive = nullptr;
};
