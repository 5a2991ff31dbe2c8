#include "ui/CReportPrinter.h"

#include "config/CQVXConfigurationDoc.h"
#include "engine/COperationEngine.h"
#include "link/ContextWait.h"
#include "platform/ReplaceFile.h"
#include "report/CairoSheet.h"
#include "report/ConfigurationReport.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CConfigurationPages.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/report/CQVXPreviewFrame.h"
#include "ui/report/CQVXPrintPreview.h"
#include "ui/report/CQVXPrintout.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

// How long printing without the dialog looks for its printer.
constexpr int kPrinterSearchMs = 5000;

// Fonts are measured at this size and scaled.
constexpr double kProbeEm = 100.0;

// Paints the report's texts with their top left corner at sheet positions
// and cuts them at the sheet's edges; the DC's font, mapping and origin come
// back at the end. On a DC with a cairo context (screen, printer, PDF) the
// texts go through CairoSheet, so the glyphs take the sheet's two scales and
// the fonts' average widths. (Laid out through the DC, Pango would space
// glyphs by the vertical scale alone.) Any other DC gets the text through
// wxDC::DrawText.
class SheetWriter {
public:
    SheetWriter(wxDC& dc, const wxRect& area)
        : m_dc(dc), m_previousFont(dc.GetFont()), m_previousOrigin(dc.GetDeviceOrigin()),
          m_previousMapMode(dc.GetMapMode())
    {
        dc.GetUserScale(&m_previousScaleX, &m_previousScaleY);
        dc.SetMapMode(wxMM_TEXT);
        dc.SetUserScale(double(area.width) / kReportSheetWidth, double(area.height) / kReportSheetHeight);
        dc.SetDeviceOrigin(area.x, area.y);
        dc.SetClippingRegion(0, 0, kReportSheetWidth, kReportSheetHeight);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(*wxBLACK);
        cairo_t* cairo = nullptr;
        if (wxGraphicsContext* graphics = dc.GetGraphicsContext())
            cairo = static_cast<cairo_t*>(graphics->GetNativeContext());
        if (cairo)
            m_cairo = std::make_unique<CairoSheet>(cairo);
        else
            for (int font = 0; font < FONT_COUNT; ++font)
                MakeWxFont(kReportFonts[font], m_fonts[font]);
    }

    ~SheetWriter()
    {
        m_cairo.reset();
        m_dc.DestroyClippingRegion();
        m_dc.SetFont(m_previousFont);
        m_dc.SetMapMode(m_previousMapMode);
        m_dc.SetUserScale(m_previousScaleX, m_previousScaleY);
        m_dc.SetDeviceOrigin(m_previousOrigin.x, m_previousOrigin.y);
    }

    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void Text(ReportFont font, int x, int y, const wxString& text)
    {
        if (m_cairo) {
            m_cairo->Text(font, x, y, text);
            return;
        }
        // A font that could not be made leaves the one selected before.
        if (m_fonts[font].IsOk())
            m_dc.SetFont(m_fonts[font]);
        m_dc.DrawText(ReportLine(text), x, y);
    }

private:
    // The font measured on the DC at a large size and scaled to the wanted
    // height, as DCs differ in how many units a point takes.
    void MakeWxFont(const ReportFontRow& row, wxFont& font) const
    {
        const wxString face = ResString(row.face);
        const wxFont probe(wxFontInfo(kProbeEm).FaceName(face).Bold(row.bold));
        wxCoord width = 0;
        wxCoord height = 0;
        if (probe.IsOk())
            m_dc.GetTextExtent(wxString('0', 10), &width, &height, nullptr, nullptr, &probe);
        if (width <= 0 || height <= 0)
            return;
        // Courier New and its metric twins advance 1229/2048 em.
        const double probeEm = width / 10.0 / (1229.0 / 2048.0);
        const double lineHeight = height * kProbeEm / probeEm;
        const double em = row.height > 0 ? row.height * kProbeEm / lineHeight : -row.height;
        const double points = kProbeEm * em / probeEm;
        font = wxFont(wxFontInfo(points).FaceName(face).Bold(row.bold).Underlined(row.underlined));
    }

    wxDC& m_dc;
    std::unique_ptr<CairoSheet> m_cairo;
    wxFont m_fonts[FONT_COUNT];
    const wxFont m_previousFont;
    const wxPoint m_previousOrigin;
    const wxMappingMode m_previousMapMode;
    double m_previousScaleX = 1.0;
    double m_previousScaleY = 1.0;
};

// Whether GTK can print without its dialog. It then waits for every print
// backend to list its printers, and its CUPS backend never finishes without
// a reachable print server; asked here with a time limit instead.
bool PrinterAvailable(const wxString& name)
{
    struct Search {
        wxString name;
        bool found = false;
        bool done = false;
    };
    using Shared = std::shared_ptr<Search>;
    // GTK may go on searching after the limit: it holds its own reference.
    const Shared search = std::make_shared<Search>();
    search->name = name;
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            Search& s = **static_cast<Shared*>(data);
            // "Print to File" and its like are virtual: without its dialog
            // GTK prints to none of them.
            if (!gtk_printer_is_virtual(printer) &&
                (s.name.empty() || s.name == wxString::FromUTF8(gtk_printer_get_name(printer))))
                s.found = true;
            return s.found;
        },
        new Shared(search),
        [](gpointer data) {
            (*static_cast<Shared*>(data))->done = true;
            delete static_cast<Shared*>(data);
        },
        FALSE);
    serial::ContextWaitUntil([&search] { return search->found || search->done; }, kPrinterSearchMs);
    return search->found;
}

}  // namespace

wxString CReportPrinter::Title() const
{
    return m_pDoc->GetUserReadableName();
}

void CReportPrinter::DrawReport(wxDC& dc, const wxRect& area)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::vector<ReportText> texts = ComposeReport(*m_pDoc, Title(), local);
    SheetWriter sheet(dc, area);
    for (const ReportText& text : texts)
        sheet.Text(text.font, text.x, text.y, text.text);
}

wxPrintout* CReportPrinter::CreatePrintout()
{
    return new CQVXPrintout(this);
}

bool CReportPrinter::PrintReport(bool prompt, const wxString& printerName)
{
    // Once, before the print dialog: the boxes of the transfer come up here
    // rather than from inside GTK's printing. While an operation runs the
    // record is printed as it stands: the operation owns it.
    if (m_engine.IsIdle())
        m_pages.PagesToRecord();

    // The printer and paper chosen last (Print Setup, the print dialog)
    // stay for the next print of the session.
    wxPageSetupDialogData& setup = m_pDoc->GetDocumentManager()->GetPageSetupDialogData();
    wxPrintDialogData data(setup.GetPrintData());
    if (!printerName.empty())
        data.GetPrintData().SetPrinterName(printerName);
    if (!prompt && !PrinterAvailable(printerName)) {
        AfxMessageBox(IDS_PRINT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    wxPrinter printer(&data);
    CQVXPrintout printout(this);
    bool printed = false;
    {
        // GTK's errors would come in wx's own log window; the box below
        // says it instead.
        wxLogNull quiet;
        printed = printer.Print(m_pFrame, &printout, prompt);
    }
    if (printed)
        setup.SetPrintData(printer.GetPrintDialogData().GetPrintData());
    else if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        AfxMessageBox(IDS_PRINT_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return printed;
}

wxFrame* CReportPrinter::PreviewReport()
{
    // Once, before the page is drawn: the boxes of the transfer come up now,
    // not from the preview's drawing, which runs again on every zoom. While
    // an operation runs the record is shown as it stands.
    if (m_engine.IsIdle())
        m_pages.PagesToRecord();
    wxPrintDialogData data(m_pDoc->GetDocumentManager()->GetPageSetupDialogData().GetPrintData());
    auto* preview = new CQVXPrintPreview(new CQVXPrintout(this), &data);
    if (!preview->IsOk()) {
        delete preview;
        AfxMessageBox(IDS_PREVIEW_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* frame = new CQVXPreviewFrame(preview, wxTheApp->GetTopWindow());
    frame->Initialize();
    frame->FitToPages();
    frame->Show();
    return frame;
}

bool CReportPrinter::WriteReportPdf(const wxString& path)
{
    m_pages.PagesToRecord();
    // Written beside the file and renamed over it when complete: a failure
    // leaves neither half a PDF nor a lost old one.
    const int err = ReplaceFile(std::string(path.fn_str()), [this](int fd) { return RenderReportPdf(fd); });
    if (err != 0)
        AfxMessageBox(FormatResString(IDS_PDF_WRITE_FAILED, path, wxString::FromUTF8(WriteFailureReason(std::string(path.fn_str()), err))),
                      MB_OK | MB_ICONEXCLAMATION);
    return err == 0;
}

int CReportPrinter::RenderReportPdf(int fd)
{
    // The paper of the user's locale, as GTK's "Print to File" takes it.
    GtkPaperSize* paper = gtk_paper_size_new(nullptr);
    const double width = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS);
    const double height = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    const wxSize paperMM(wxRound(gtk_paper_size_get_width(paper, GTK_UNIT_MM)),
                         wxRound(gtk_paper_size_get_height(paper, GTK_UNIT_MM)));
    gtk_paper_size_free(paper);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const wxString name = Title();
    return ::RenderReportPdf(fd, ComposeReport(*m_pDoc, name, local), {width, height, paperMM.x, paperMM.y},
                             ResString(IDS_REPORT_TITLE) + ": " + name, ResString(IDS_APP_NAME));
}
