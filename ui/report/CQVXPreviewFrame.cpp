#include "ui/report/CQVXPreviewFrame.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/report/CQVXPrintPreview.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

CQVXPreviewFrame::CQVXPreviewFrame(CQVXPrintPreview* preview, wxWindow* parent)
    : wxPreviewFrame(preview, parent), m_pPreview(preview)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(parent))
        SetIcons(top->GetIcons());
    // 0 means never chosen: one page.
    preview->SetPages(TheApp()->m_nNumPreviewPages == 2 ? 2 : 1);
}

void CQVXPreviewFrame::CreateControlBar()
{
    m_controlBar = new wxPreviewControlBar(m_printPreview, wxPREVIEW_DEFAULT | wxPREVIEW_PRINT, this);
    m_controlBar->CreateButtons();

    // The toggle goes between the page buttons and the zoom buttons.
    m_pPagesButton = new wxButton(m_controlBar, wxID_ANY, wxString());
    wxSizer* sizer = m_controlBar->GetSizer();
    size_t index = 0;
    while (index < sizer->GetItemCount() && sizer->GetItem(index)->GetWindow() !=
                                                m_controlBar->FindWindow(wxID_PREVIEW_ZOOM_OUT))
        ++index;
    sizer->Insert(index, m_pPagesButton, wxSizerFlags().Border(wxLEFT | wxTOP | wxBOTTOM).Center());
    sizer->InsertSpacer(index + 1, 2 * wxSizerFlags::GetDefaultBorder());
    UpdatePagesLabel();
    sizer->Fit(m_controlBar);

    m_pPagesButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TogglePages(); });
    m_pPagesButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanTogglePages()); });
    // The buttons keep their enable rules applied also while an operation
    // sends those rounds only to the windows that ask for them.
    m_controlBar->SetExtraStyle(m_controlBar->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    for (wxWindow* child : m_controlBar->GetChildren())
        child->SetExtraStyle(child->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
}

void CQVXPreviewFrame::FitToPages()
{
    if (!m_previewCanvas)
        return;
    // The canvas's virtual size holds the pages and the grey margin round
    // them; the frame adds its control bar, status line and borders.
    const wxSize pages = m_previewCanvas->GetVirtualSize();
    const wxSize chrome = GetSize() - m_previewCanvas->GetClientSize();
    const wxRect screen = wxDisplay(this).GetClientArea();
    SetSize(std::min(pages.x + chrome.x, screen.width), std::min(pages.y + chrome.y, screen.height));
    Centre(wxBOTH);
}

bool CQVXPreviewFrame::CanTogglePages() const
{
    return m_pPreview->GetPages() == 2 || m_pPreview->GetMaxPage() > 1;
}

void CQVXPreviewFrame::TogglePages()
{
    if (!CanTogglePages())
        return;
    // Swaps the two values: 3 - 1 = 2 and 3 - 2 = 1.
    const int pages = 3 - m_pPreview->GetPages();
    TheApp()->m_nNumPreviewPages = pages;
    m_pPreview->SetPages(pages);
    UpdatePagesLabel();
}

void CQVXPreviewFrame::UpdatePagesLabel()
{
    // The label names what a click will bring, not what shows now.
    if (m_pPagesButton)
        m_pPagesButton->SetLabel(ResString(m_pPreview->GetPages() == 2 ? IDS_PREVIEW_ONE_PAGE : IDS_PREVIEW_TWO_PAGE));
}
