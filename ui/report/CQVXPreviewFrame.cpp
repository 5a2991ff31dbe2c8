/*
 * Adds a button to the preview's control bar and keeps three things in step: the page count in the
 * preview, the count remembered in the application object and the button's label. The constructor
 * applies the remembered count first, so the label is right when CreateControlBar later builds the
 * button. Each click then runs TogglePages, which sets both counts before it renews the label.
 */
#include "ui/report/CQVXPreviewFrame.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/report/CQVXPrintPreview.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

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
    // Without a zoom-out button the search ends at the item count, and the toggle goes last.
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
