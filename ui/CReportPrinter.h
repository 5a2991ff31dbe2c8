// The configuration report of the main view: the one page drawn by
// DrawReport for the printer, the preview and the PDF alike, and the Print,
// Print Preview and PDF commands around it. It touches the printing
// settings of the session and its own windows (print dialog, preview); it
// reads the record and takes the pages into it through the page host first.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class CConfigurationPages;
class COperationEngine;
class CQVXConfigurationDoc;
class wxDC;
class wxFrame;
class wxPrintout;
class wxWindow;

class CReportPrinter {
public:
    CReportPrinter(CConfigurationPages& pages, const COperationEngine& engine) : m_pages(pages), m_engine(engine) {}

    // The record reported, and the window the print dialog belongs to.
    void Attach(CQVXConfigurationDoc* doc, wxWindow* frame)
    {
        m_pDoc = doc;
        m_pFrame = frame;
    }
    // The document's title as the report and the print job name it.
    wxString Title() const;

    // Draws the page over area, in device units of dc.
    void DrawReport(wxDC& dc, const wxRect& area);
    // A printout of the report for the framework's printing.
    wxPrintout* CreatePrintout();
    // With the print dialog when prompt, else straight to the named printer
    // (empty: the default one); false when nothing was printed.
    bool PrintReport(bool prompt, const wxString& printerName = wxString());
    // The preview window, or nullptr when it could not be made.
    wxFrame* PreviewReport();
    // The report as a one-page PDF file; false after a message box.
    bool WriteReportPdf(const wxString& path);
    // The report's PDF written to fd; 0, or the errno of the failed write.
    int RenderReportPdf(int fd);

private:
    CConfigurationPages& m_pages;
    const COperationEngine& m_engine;
    CQVXConfigurationDoc* m_pDoc = nullptr;
    wxWindow* m_pFrame = nullptr;
};
