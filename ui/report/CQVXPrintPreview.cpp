#include "ui/report/CQVXPrintPreview.h"

#include "res/Resource.h"

#include <wx/app.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// The framework's space around the page on the canvas.
int Margin()
{
    return 2 * wxSizerFlags::GetDefaultBorder();
}

}  // namespace

CQVXPrintPreview::CQVXPrintPreview(wxPrintout* printout, wxPrintDialogData* data)
    : wxPrintPreview(printout, nullptr, data)
{
}

void CQVXPrintPreview::SetPages(int pages)
{
    m_nPages = pages == 2 ? 2 : 1;
    if (wxPreviewCanvas* canvas = GetCanvas()) {
        AdjustScrollbars(canvas);
        canvas->Refresh();
    }
}

wxSize CQVXPrintPreview::PaperOnScreen() const
{
    // As the framework sizes it: the page's printer pixels at the zoom,
    // converted from the printer's resolution to the screen's.
    wxPrintout* printout = GetPrintout();
    int width = 0, height = 0, screenX = 0, screenY = 0, printerX = 0, printerY = 0;
    printout->GetPageSizePixels(&width, &height);
    printout->GetPPIScreen(&screenX, &screenY);
    printout->GetPPIPrinter(&printerX, &printerY);
    if (printerX <= 0 || printerY <= 0)
        return wxSize();
    const double zoom = GetZoom() / 100.0;
    return wxSize(int(zoom * width * screenX / printerX), int(zoom * height * screenY / printerY));
}

int CQVXPrintPreview::PlaceShift(wxPreviewCanvas* canvas, int place) const
{
    const int canvasWidth = canvas->GetSize().x;
    const int paper = PaperOnScreen().x;
    const int alone = std::max(Margin(), (canvasWidth - paper) / 2);
    const int first = std::max(Margin(), (canvasWidth - 2 * paper - Margin()) / 2);
    return first + place * (paper + Margin()) - alone;
}

bool CQVXPrintPreview::PaintPage(wxPreviewCanvas* canvas, wxDC& dc)
{
    if (m_nPages < 2)
        return wxPrintPreview::PaintPage(canvas, dc);
    const wxPoint origin = dc.GetDeviceOrigin();
    dc.SetDeviceOrigin(origin.x + PlaceShift(canvas, 0), origin.y);
    const bool painted = wxPrintPreview::PaintPage(canvas, dc);
    // There is no second page: its place shows a blank sheet.
    dc.SetDeviceOrigin(origin.x + PlaceShift(canvas, 1), origin.y);
    DrawBlankPage(canvas, dc);
    dc.SetDeviceOrigin(origin.x, origin.y);
    return painted;
}

void CQVXPrintPreview::AdjustScrollbars(wxPreviewCanvas* canvas)
{
    if (!canvas)
        return;
    const wxSize paper = PaperOnScreen();
    const int width = m_nPages * paper.x + (m_nPages + 1) * Margin();
    const int height = paper.y + 2 * Margin();
    if (canvas->GetVirtualSize() != wxSize(width, height))
        canvas->SetScrollbars(10, 10, width / 10, height / 10, 0, 0, true);
}

void CQVXPrintPreview::SetZoom(int percent)
{
    // The framework's own zoom sizes the canvas for one page.
    wxPrintPreview::SetZoom(percent);
    AdjustScrollbars(GetCanvas());
}

bool CQVXPrintPreview::SetCurrentPage(int pageNum)
{
    const bool set = wxPrintPreview::SetCurrentPage(pageNum);
    AdjustScrollbars(GetCanvas());
    return set;
}

bool CQVXPrintPreview::Print(bool)
{
    // As the framework's preview does: it closes, then the main window's
    // Print command runs with its dialog.
    if (wxFrame* frame = GetFrame())
        frame->Close(true);
    if (wxWindow* main = wxTheApp->GetTopWindow())
        wxQueueEvent(main->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, ID_FILE_PRINT));
    return true;
}
