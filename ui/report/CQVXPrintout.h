// The printout of the configuration report: always exactly one page, drawn
// by CReportPrinter over the printable area of the paper, for the printer
// and for the preview alike. It does not lay out the report itself.
#pragma once

#include <wx/print.h>

class CReportPrinter;

class CQVXPrintout : public wxPrintout {
public:
    explicit CQVXPrintout(CReportPrinter* report);

    // One page, whatever range the user chose.
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override { return page == 1; }

    // Draws the page; the pages were taken into the record before printing
    // or the preview began, not here.
    bool OnPrintPage(int page) override;

    // The printable area of a paper of device size `device` and `paperMM`
    // millimetres: GTK's default paper margins (a quarter inch) inside the
    // paper, since GTK reports the whole paper to wx as printable.
    static wxRect PrintableArea(const wxSize& device, const wxSize& paperMM);

private:
    CReportPrinter* m_pReport;
};
