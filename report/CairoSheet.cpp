/*
 * Draws the report's positioned texts with Pango on a cairo context and writes them as a one-page
 * PDF. CairoSheet measures each font once at a probe size, derives an em and a horizontal stretch
 * from that, and reuses both for each text. RenderReportPdf maps sheet units to the paper's
 * printable area, feeds the texts to a CairoSheet and sends cairo's output through a sink that
 * remembers the first write error. WriteReportPdf runs this against the descriptor ReplaceFile
 * hands it.
 */
#include "report/CairoSheet.h"

#include "platform/ReplaceFile.h"
#include "res/StringTable.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <langinfo.h>
#include <pango/pangocairo.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Fonts are measured at this size and scaled.
constexpr double kProbeEm = 100.0;

// GTK's default margin of every standard paper.
constexpr double kMarginMM = 6.35;

// The em for the row from the face's line height at a probe em: a cell
// height is the line's height, a character height is the em itself.
double Em(const ReportFontRow& row, double probeLineHeight)
{
    // A height of 30 with a probe line of 120 gives 30 * 100 / 120 = 25; a height of -20 gives 20.
    return row.height > 0 ? row.height * kProbeEm / probeLineHeight : -row.height;
}

}  // namespace

// The context is borrowed and must outlive the sheet; the destructor releases only the Pango
// objects.
CairoSheet::CairoSheet(cairo_t* cairo) : m_cairo(cairo)
{
    m_pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted and unrounded: glyphs advance by fractions of a sheet unit,
    // as the average widths ask.
    pango_context_set_round_glyph_positions(m_pango, FALSE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
    // The fonts come last because MakeFont measures with the options set above; hinted metrics
    // would give other widths.
    for (int font = 0; font < FONT_COUNT; ++font)
        MakeFont(kReportFonts[font], m_fonts[font]);
}

CairoSheet::~CairoSheet()
{
    for (Font& font : m_fonts)
        if (font.pango)
            pango_font_description_free(font.pango);
    g_object_unref(m_pango);
}

void CairoSheet::Text(ReportFont font, int x, int y, const wxString& text)
{
    // A font that could not be made leaves the one selected before.
    if (m_fonts[font].pango)
        m_current = font;
    PangoLayout* layout = pango_layout_new(m_pango);
    // A negative index means no font has been selected yet; the text is then drawn in Pango's
    // default font, unstretched.
    if (m_current >= 0) {
        pango_layout_set_font_description(layout, m_fonts[m_current].pango);
        if (m_fonts[m_current].underlined) {
            PangoAttrList* attributes = pango_attr_list_new();
            // The list takes over the attribute and the layout holds its own reference to the
            // list, so only the local list reference is dropped.
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
    }
    const wxString line = ReportLine(text);
    const wxScopedCharBuffer utf8 = line.utf8_str();
    // The length is in bytes, which is why it comes from the UTF-8 buffer and not from the string.
    pango_layout_set_text(layout, utf8.data(), int(utf8.length()));
    cairo_save(m_cairo);
    // Moving before scaling keeps x in sheet units; only the glyphs are stretched. The save and
    // restore around it keep one text's transform from reaching the next.
    cairo_translate(m_cairo, x, y);
    cairo_scale(m_cairo, m_current >= 0 ? m_fonts[m_current].stretch : 1.0, 1.0);
    cairo_move_to(m_cairo, 0, 0);
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    pango_cairo_show_layout(m_cairo, layout);
    cairo_restore(m_cairo);
    g_object_unref(layout);
}

// Fills font only when the face can be measured; otherwise font is left untouched and Text keeps
// the font selected before.
void CairoSheet::MakeFont(const ReportFontRow& row, Font& font) const
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, ResString(row.face).utf8_str());
    pango_font_description_set_weight(description, row.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, kProbeEm * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(m_pango);
    pango_layout_set_font_description(layout, description);
    // Ten zeros are measured as a sample of the average width, and the sum below divides by 10.
    pango_layout_set_text(layout, "0000000000", -1);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Both measures are used as divisors below.
    if (logical.width <= 0 || logical.height <= 0) {
        pango_font_description_free(description);
        return;
    }
    const double em = Em(row, double(logical.height) / PANGO_SCALE);
    pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
    font.pango = description;
    // Width wanted over width found. If ten zeros measure 500 at the probe size, one is 50, and at
    // an em of 25 it is 12.5; an averageWidth of 10 then gives a stretch of 0.8.
    font.stretch = row.averageWidth / (double(logical.width) / PANGO_SCALE / 10 * em / kProbeEm);
    font.underlined = row.underlined;
}

ReportPaper LocalePaper()
{
    // glibc gives the locale's paper in millimetres; GTK takes 216 x 279 as
    // Letter and any other size as A4.
    const auto mm = [](nl_item item) {
        // For these items glibc returns the number itself in place of a pointer, so it is
        // converted and never dereferenced.
        return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(item)));
    };
    if (mm(_NL_PAPER_WIDTH) == 216 && mm(_NL_PAPER_HEIGHT) == 279)
        return {612.0, 792.0, 216, 279};
    // Millimetres to points, 72 to the inch: about 595.3 x 841.9.
    return {210.0 / 25.4 * 72.0, 297.0 / 25.4 * 72.0, 210, 297};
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
    // After the first failure nothing more is written, so the error kept is the original one.
    if (sink->error == 0)
        sink->error = WriteAll(sink->fd, data, length);
    return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// Returns 0 or an errno. The descriptor is not closed here.
int RenderReportPdf(int fd, const std::vector<ReportText>& texts, const ReportPaper& paper, const wxString& title,
                    const wxString& creator)
{
    // The surface keeps a pointer to this local, so it has to be finished before the function
    // returns.
    PdfSink sink{fd};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WritePdfBytes, &sink, paper.width, paper.height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.utf8_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, creator.utf8_str());
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        // The printable area in whole points, as the window's printout takes it.
        const int width = static_cast<int>(std::lround(paper.width));
        const int height = static_cast<int>(std::lround(paper.height));
        // Letter gives 612 * 6.35 / 216, rounded to 18 points. A paper without a size in
        // millimetres gets no margin.
        const int left = paper.widthMM > 0 ? static_cast<int>(std::lround(width * kMarginMM / paper.widthMM)) : 0;
        const int top = paper.heightMM > 0 ? static_cast<int>(std::lround(height * kMarginMM / paper.heightMM)) : 0;
        cairo_translate(cr, left, top);
        // The two axes are scaled separately so that the sheet fills the printable area exactly;
        // on Letter that is 612 - 36 = 576 points across.
        cairo_scale(cr, double(width - 2 * left) / kReportSheetWidth, double(height - 2 * top) / kReportSheetHeight);
        cairo_rectangle(cr, 0, 0, kReportSheetWidth, kReportSheetHeight);
        cairo_clip(cr);
        // Lives in this block so that it is gone before its cairo context is destroyed.
        CairoSheet sheet(cr);
        for (const ReportText& text : texts)
            sheet.Text(text.font, text.x, text.y, text.text);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out what is left of the PDF, so write errors may appear only now; both
    // error checks must come after it.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // The sink's errno says more than cairo's general write error, so it goes first; other cairo
    // failures become EIO.
    if (sink.error != 0)
        return sink.error;
    return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

int WriteReportPdf(const std::string& path, const std::vector<ReportText>& texts, const ReportPaper& paper,
                   const wxString& title, const wxString& creator)
{
    // The rendering result is passed back through the callback, so ReplaceFile learns whether the
    // PDF was written in full.
    return ReplaceFile(path, [&](int fd) { return RenderReportPdf(fd, texts, paper, title, creator); });
}
