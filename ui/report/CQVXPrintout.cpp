#include "ui/report/CQVXPrintout.h"

#include "ui/CReportPrinter.h"

#include <wx/dcgraph.h>
#include <wx/dcprint.h>

namespace {

// GTK's default margin of every standard paper.
constexpr double kMarginMM = 6.35;

}  // namespace

CQVXPrintout::CQVXPrintout(CReportPrinter* report) : wxPrintout(report->Title()), m_pReport(report)
{
}

void CQVXPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool CQVXPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || page != 1)
        return false;
    int widthMM = 0;
    int heightMM = 0;
    GetPageSizeMM(&widthMM, &heightMM);
    const wxRect area = PrintableArea(dc->GetSize(), wxSize(widthMM, heightMM));
    // The printer's own DC measures text in other units than it draws it;
    // through a graphics context it works like the preview's and the PDF's.
    if (auto* printer = dynamic_cast<wxPrinterDC*>(dc)) {
        wxGCDC graphics(*printer);
        m_pReport->DrawReport(graphics, area);
    } else {
        m_pReport->DrawReport(*dc, area);
    }
    return true;
}

wxRect CQVXPrintout::PrintableArea(const wxSize& device, const wxSize& paperMM)
{
    const int left = paperMM.x > 0 ? wxRound(device.x * kMarginMM / paperMM.x) : 0;
    const int top = paperMM.y > 0 ? wxRound(device.y * kMarginMM / paperMM.y) : 0;
    return wxRect(left, top, device.x - 2 * left, device.y - 2 * top);
}
