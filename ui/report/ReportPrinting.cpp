// Members of CQVXConfigurationView: the one-page configuration report, drawn
// by DrawReport for the printer, the preview and the PDF alike, and the
// Print, Print Preview and PDF commands around it.
#include "ui/CQVXConfigurationView.h"

#include "platform/ReplaceFile.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/report/CQVXPreviewFrame.h"
#include "ui/report/CQVXPrintPreview.h"
#include "ui/report/CQVXPrintout.h"

#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/filefn.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <pango/pangocairo.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <locale.h>
#include <memory>

namespace {

// The sheet: 900 by 1200 units over the printable area, x and y scaled on
// their own.
constexpr int kSheetWidth = 900;
constexpr int kSheetHeight = 1200;
constexpr int kLine = 18;
constexpr int kTitleX = 20;
constexpr int kHeadingX = 40;
constexpr int kLabelX = 60;
constexpr int kValueX = 360;

enum SheetFont { FONT_TITLE, FONT_HEADING, FONT_TEXT, FONT_COUNT };

// Sizes in sheet units, as the design gives them.
struct FontRow {
    int face;            // string with the face name
    int height;          // > 0: cell height, < 0: character height (the em)
    int averageWidth;
    bool bold;
    bool underlined;
};

constexpr FontRow kFonts[FONT_COUNT] = {
    {IDS_REPORT_TITLE_FONT, 16, 10, true, true},
    {IDS_REPORT_HEADING_FONT, -18, 11, true, false},
    {IDS_REPORT_TEXT_FONT, -18, 11, false, false},
};

// Fonts are measured at this size and scaled.
constexpr double kProbeEm = 100.0;

// How long printing without the dialog looks for its printer.
constexpr long kPrinterSearchMs = 5000;

// The C library's formatting in its default C locale, whatever locale the
// program runs in.
class CLocale {
public:
    CLocale() : m_locale(newlocale(LC_ALL_MASK, "C", locale_t(0))) {}
    ~CLocale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

    wxString Time(const wxString& format, const std::tm& time) const
    {
        char text[128];
        const std::size_t length = m_locale ? strftime_l(text, sizeof text, format.utf8_str(), &time, m_locale)
                                            : std::strftime(text, sizeof text, format.utf8_str(), &time);
        return wxString::FromUTF8(text, length);
    }

    wxString Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        const locale_t previous = m_locale ? uselocale(m_locale) : locale_t(0);
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (previous)
            uselocale(previous);
        return wxString::FromUTF8(text);
    }

private:
    locale_t m_locale;
};

// Writes one-line texts with their top left corner at sheet positions and
// cuts them at the sheet's edges; the DC's font, mapping and origin come back
// at the end. On a DC with a cairo context (screen, printer, PDF) the glyphs
// take the sheet's two scales and the fonts' average widths, as the design's
// fonts do: Pango lays the line out in sheet units and cairo stretches it.
// (Laid out through the DC, Pango would space glyphs by the vertical scale
// alone.) Any other DC gets the text through wxDC::DrawText.
class SheetWriter {
public:
    SheetWriter(wxDC& dc, const wxRect& area)
        : m_dc(dc), m_previousFont(dc.GetFont()), m_previousOrigin(dc.GetDeviceOrigin()),
          m_previousMapMode(dc.GetMapMode())
    {
        dc.GetUserScale(&m_previousScaleX, &m_previousScaleY);
        dc.SetMapMode(wxMM_TEXT);
        dc.SetUserScale(double(area.width) / kSheetWidth, double(area.height) / kSheetHeight);
        dc.SetDeviceOrigin(area.x, area.y);
        dc.SetClippingRegion(0, 0, kSheetWidth, kSheetHeight);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(*wxBLACK);
        if (wxGraphicsContext* graphics = dc.GetGraphicsContext())
            m_cairo = static_cast<cairo_t*>(graphics->GetNativeContext());
        if (m_cairo) {
            m_pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
            // Unhinted and unrounded: glyphs advance by fractions of a sheet
            // unit, as the average widths ask.
            pango_context_set_round_glyph_positions(m_pango, FALSE);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            pango_cairo_context_set_font_options(m_pango, options);
            cairo_font_options_destroy(options);
        }
        for (int font = 0; font < FONT_COUNT; ++font)
            m_cairo ? MakePangoFont(kFonts[font], m_fonts[font]) : MakeWxFont(kFonts[font], m_fonts[font]);
    }

    ~SheetWriter()
    {
        for (Font& font : m_fonts)
            if (font.pango)
                pango_font_description_free(font.pango);
        if (m_pango)
            g_object_unref(m_pango);
        m_dc.DestroyClippingRegion();
        m_dc.SetFont(m_previousFont);
        m_dc.SetMapMode(m_previousMapMode);
        m_dc.SetUserScale(m_previousScaleX, m_previousScaleY);
        m_dc.SetDeviceOrigin(m_previousOrigin.x, m_previousOrigin.y);
    }

    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void Text(SheetFont font, int x, int y, const wxString& text)
    {
        // A font that could not be made leaves the one selected before.
        if (m_fonts[font].pango || m_fonts[font].wx.IsOk())
            m_current = font;
        const wxString line = OneLine(text);
        if (!m_cairo) {
            if (m_current >= 0)
                m_dc.SetFont(m_fonts[m_current].wx);
            m_dc.DrawText(line, x, y);
            return;
        }
        PangoLayout* layout = pango_layout_new(m_pango);
        if (m_current >= 0) {
            pango_layout_set_font_description(layout, m_fonts[m_current].pango);
            if (m_fonts[m_current].underlined) {
                PangoAttrList* attributes = pango_attr_list_new();
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
                pango_layout_set_attributes(layout, attributes);
                pango_attr_list_unref(attributes);
            }
        }
        const wxScopedCharBuffer utf8 = line.utf8_str();
        pango_layout_set_text(layout, utf8.data(), int(utf8.length()));
        cairo_save(m_cairo);
        cairo_translate(m_cairo, x, y);
        cairo_scale(m_cairo, m_current >= 0 ? m_fonts[m_current].stretch : 1.0, 1.0);
        cairo_move_to(m_cairo, 0, 0);
        cairo_set_source_rgb(m_cairo, 0, 0, 0);
        pango_cairo_show_layout(m_cairo, layout);
        cairo_restore(m_cairo);
        g_object_unref(layout);
    }

private:
    struct Font {
        PangoFontDescription* pango = nullptr;
        double stretch = 1.0;   // wanted average width over the face's own
        bool underlined = false;
        wxFont wx;
    };

    // A line break or other control character would start a new line.
    static wxString OneLine(const wxString& text)
    {
        wxString line = text;
        for (wxString::iterator it = line.begin(); it != line.end(); ++it)
            if (*it < 0x20 || *it == 0x7F)
                *it = '?';
        return line;
    }

    // The em for the row from the face's line height at a probe em: a cell
    // height is the line's height, a character height is the em itself.
    static double Em(const FontRow& row, double probeLineHeight)
    {
        return row.height > 0 ? row.height * kProbeEm / probeLineHeight : -row.height;
    }

    void MakePangoFont(const FontRow& row, Font& font) const
    {
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, ResString(row.face).utf8_str());
        pango_font_description_set_weight(description, row.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(description, kProbeEm * PANGO_SCALE);
        PangoLayout* layout = pango_layout_new(m_pango);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_text(layout, "0000000000", -1);
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        if (logical.width <= 0 || logical.height <= 0) {
            pango_font_description_free(description);
            return;
        }
        const double em = Em(row, double(logical.height) / PANGO_SCALE);
        pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
        font.pango = description;
        font.stretch = row.averageWidth / (double(logical.width) / PANGO_SCALE / 10 * em / kProbeEm);
        font.underlined = row.underlined;
    }

    // The font measured on the DC at a large size and scaled to the wanted
    // height, as DCs differ in how many units a point takes.
    void MakeWxFont(const FontRow& row, Font& font) const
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
        const double points = kProbeEm * Em(row, height * kProbeEm / probeEm) / probeEm;
        font.wx = wxFont(wxFontInfo(points).FaceName(face).Bold(row.bold).Underlined(row.underlined));
    }

    wxDC& m_dc;
    cairo_t* m_cairo = nullptr;
    PangoContext* m_pango = nullptr;
    Font m_fonts[FONT_COUNT];
    int m_current = -1;
    const wxFont m_previousFont;
    const wxPoint m_previousOrigin;
    const wxMappingMode m_previousMapMode;
    double m_previousScaleX = 1.0;
    double m_previousScaleY = 1.0;
};

// The text of code in a run of strings, or the code itself outside it.
wxString TableText(int firstString, int count, unsigned code, const CLocale& c)
{
    return code < unsigned(count) ? ResString(firstString + int(code)) : c.Printf("%u", code);
}

// The 8 tag characters, a zero shown as a space, trailing spaces dropped.
wxString TagText(const char (&tag)[9])
{
    char shown[8];
    for (int i = 0; i < 8; ++i)
        shown[i] = tag[i] ? tag[i] : ' ';
    wxString text = wxString::From8BitData(shown, sizeof shown);
    while (text.EndsWith(" "))
        text.RemoveLast();
    return text;
}

// The programmed date at local midnight: a year outside 1970-2038 becomes
// 1970, a month outside 1-12 January, a day outside 1-31 the first; the
// calendar then normalises the rest (31 February is 3 March).
wxString ProgrammedDate(const CQVXConfigurationDoc& doc, const CLocale& c)
{
    const int year = doc.m_nProgYear + 1900;
    std::tm date{};
    date.tm_year = (year < 1970 || year > 2038 ? 1970 : year) - 1900;
    date.tm_mon = (doc.m_nProgMonth < 1 || doc.m_nProgMonth > 12 ? 1 : doc.m_nProgMonth) - 1;
    date.tm_mday = doc.m_nProgDay < 1 || doc.m_nProgDay > 31 ? 1 : doc.m_nProgDay;
    date.tm_isdst = -1;
    std::mktime(&date);
    return c.Time(ResString(IDS_DATE_FORMAT), date);
}

// An alarm's section from y; answers the y after it.
int DrawAlarm(SheetWriter& sheet, int y, const char* heading, std::uint8_t conditions, std::uint8_t delay,
              std::uint8_t mode, const CLocale& c)
{
    sheet.Text(FONT_HEADING, kHeadingX, y, heading);
    y += kLine;
    sheet.Text(FONT_TEXT, kLabelX, y, "Condition(s):");
    if (conditions == 0) {
        sheet.Text(FONT_TEXT, kValueX, y, "None");
        y += kLine;
    }
    for (int bit = 0; bit < 8; ++bit)
        if (conditions & (1u << bit)) {
            sheet.Text(FONT_TEXT, kValueX, y, ResString(IDS_BIT0_SET + bit));
            y += kLine;
        }
    sheet.Text(FONT_TEXT, kLabelX, y, "Delay(s):");
    sheet.Text(FONT_TEXT, kValueX, y, c.Printf("%u", unsigned(delay)));
    y += kLine;
    sheet.Text(FONT_TEXT, kLabelX, y, "Fail Safe:");
    sheet.Text(FONT_TEXT, kValueX, y, (mode & ALARM_FAIL_SAFE) ? "Yes" : "No");
    return y + 2 * kLine;
}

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
    const wxLongLong deadline = wxGetLocalTimeMillis() + kPrinterSearchMs;
    while (!search->found && !search->done && wxGetLocalTimeMillis() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE))
            wxMilliSleep(5);
    return search->found;
}

}  // namespace

void CQVXConfigurationView::DrawReport(wxDC& dc, const wxRect& area)
{
    const CQVXConfigurationDoc& doc = *GetDocument();
    const CLocale c;
    SheetWriter sheet(dc, area);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    sheet.Text(FONT_TITLE, kTitleX, 100, ResString(IDS_REPORT_TITLE));
    sheet.Text(FONT_HEADING, kHeadingX, 136, "Configuration File");
    sheet.Text(FONT_TEXT, kLabelX, 154, GetDocument()->GetUserReadableName());
    sheet.Text(FONT_HEADING, kHeadingX, 190, "Printout Time");
    sheet.Text(FONT_TEXT, kValueX, 190, c.Time(ResString(IDS_DATE_TIME_FORMAT), local));

    const auto enabled = [](std::uint8_t disabled) { return disabled ? "Disabled" : "Enabled"; };
    const struct {
        int y;
        const char* label;
        wxString value;
    } rows[] = {
        {244, "Device ID:", c.Printf("%d", static_cast<int>(static_cast<std::int32_t>(doc.m_dwDeviceId)))},
        {262, "Tag:", TagText(doc.m_szTag)},
        {280, "Hardware Revision:", c.Printf("%d.%d", doc.m_wHwRevision >> 8, doc.m_wHwRevision & 0xFF)},
        {298, "Software (firmware) Rev.:",
         c.Printf("%d.%d.%02d", int(doc.m_dwFwRevision >> 16 & 0xFF), int(doc.m_dwFwRevision >> 8 & 0xFF),
                  int(doc.m_dwFwRevision & 0xFF))},
        {316, "Programmed Date:", ProgrammedDate(doc, c)},
        {370, "Retries:", c.Printf("%u", unsigned(doc.m_nHartRetries))},
        {388, "PLV 1:", enabled(doc.m_bPLV1Disabled)},
        {406, "PLV 2:", enabled(doc.m_bPLV2Disabled)},
    };
    sheet.Text(FONT_HEADING, kHeadingX, 226, "Device Information");
    sheet.Text(FONT_HEADING, kHeadingX, 352, "HART Settings");
    for (const auto& row : rows) {
        sheet.Text(FONT_TEXT, kLabelX, row.y, row.label);
        sheet.Text(FONT_TEXT, kValueX, row.y, row.value);
    }

    int y = 442;
    y = DrawAlarm(sheet, y, "Alarm 1", doc.m_nAlarm1Conditions, doc.m_nAlarm1Delay, doc.m_nAlarm1Mode, c);
    y = DrawAlarm(sheet, y, "Alarm 2", doc.m_nAlarm2Conditions, doc.m_nAlarm2Delay, doc.m_nAlarm2Mode, c);

    const struct {
        const char* label;
        wxString value;
    } modbus[] = {
        {"Address:", c.Printf("%u", unsigned(doc.m_nModbusAddress))},
        {"Baud Rate:", TableText(IDS_BAUD_300, 7, doc.m_nBaudRate, c)},
        {"Parity:", TableText(IDS_PARITY_NONE, 3, doc.m_nParity, c)},
        {"Word Order:", TableText(IDS_WORD_ORDER_SWAPPED, 2, doc.m_nWordOrder, c)},
        {"Fail Response:", TableText(IDS_FAIL_HOLD, 3, doc.m_nFailResponse, c)},
        {"Preset Value:", c.Printf("%f", double(doc.m_fPresetValue))},
    };
    sheet.Text(FONT_HEADING, kHeadingX, y, "MODBUS Settings");
    for (const auto& row : modbus) {
        y += kLine;
        sheet.Text(FONT_TEXT, kLabelX, y, row.label);
        sheet.Text(FONT_TEXT, kValueX, y, row.value);
    }
}

wxPrintout* CQVXConfigurationView::OnCreatePrintout()
{
    return new CQVXPrintout(this);
}

void CQVXConfigurationView::OnFilePrint(wxCommandEvent&)
{
    PrintReport(true);
}

bool CQVXConfigurationView::PrintReport(bool prompt, const wxString& printerName)
{
    // Once, before the print dialog: the boxes of the transfer come up here
    // rather than from inside GTK's printing. While an operation runs the
    // record is printed as it stands: the operation owns it.
    if (CommandsOff())
        return false;
    if (IsIdle())
        PagesToRecord();

    // The printer and paper chosen last (Print Setup, the print dialog)
    // stay for the next print of the session.
    wxPageSetupDialogData& setup = GetDocumentManager()->GetPageSetupDialogData();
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
        printed = printer.Print(GetFrame(), &printout, prompt);
    }
    if (printed)
        setup.SetPrintData(printer.GetPrintDialogData().GetPrintData());
    else if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        AfxMessageBox(IDS_PRINT_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return printed;
}

void CQVXConfigurationView::OnFilePrintPreview(wxCommandEvent&)
{
    PreviewReport();
}

wxFrame* CQVXConfigurationView::PreviewReport()
{
    // Once, before the page is drawn: the boxes of the transfer come up now,
    // not from the preview's drawing, which runs again on every zoom. While
    // an operation runs the record is shown as it stands.
    if (CommandsOff())
        return nullptr;
    if (IsIdle())
        PagesToRecord();
    wxPrintDialogData data(GetDocumentManager()->GetPageSetupDialogData().GetPrintData());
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

bool CQVXConfigurationView::WriteReportPdf(const wxString& path)
{
    PagesToRecord();
    // Written beside the file and renamed over it when complete: a failure
    // leaves neither half a PDF nor a lost old one.
    const int err = ReplaceFile(std::string(path.fn_str()), [this](int fd) { return RenderReportPdf(fd); });
    if (err != 0)
        AfxMessageBox(FormatResString(IDS_PDF_WRITE_FAILED, path, wxString::FromUTF8(SystemErrorText(err))),
                      MB_OK | MB_ICONEXCLAMATION);
    return err == 0;
}

namespace {

// Where cairo's PDF goes, and the first error of writing it.
struct PdfSink {
    int fd;
    int error = 0;
};

cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<PdfSink*>(closure);
    if (sink->error == 0)
        sink->error = WriteAll(sink->fd, data, length);
    return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int CQVXConfigurationView::RenderReportPdf(int fd)
{
    // The paper of the user's locale, as GTK's "Print to File" takes it.
    GtkPaperSize* paper = gtk_paper_size_new(nullptr);
    const double width = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS);
    const double height = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    const wxSize paperMM(wxRound(gtk_paper_size_get_width(paper, GTK_UNIT_MM)),
                         wxRound(gtk_paper_size_get_height(paper, GTK_UNIT_MM)));
    gtk_paper_size_free(paper);

    PdfSink sink{fd};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WritePdfBytes, &sink, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   (ResString(IDS_REPORT_TITLE) + ": " + GetDocument()->GetUserReadableName()).utf8_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, ResString(IDS_APP_NAME).utf8_str());
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        // The graphics context is the DC's and goes with it.
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
        DrawReport(dc, CQVXPrintout::PrintableArea(wxSize(wxRound(width), wxRound(height)), paperMM));
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (sink.error != 0)
        return sink.error;
    // Cairo's own failure (no memory, a bad font) names no errno.
    return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}
