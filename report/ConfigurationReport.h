// The one-page configuration report, computed once as a list of positioned
// texts on a 900 x 1200 sheet. The window paints the list with wxDC; the
// command line paints it with cairo and Pango (ReportPdf.h). No window here.
#pragma once

#include <wx/string.h>

#include <ctime>
#include <vector>

class CQVXConfigurationRecord;

constexpr int kReportSheetWidth = 900;
constexpr int kReportSheetHeight = 1200;

enum ReportFont { FONT_TITLE, FONT_HEADING, FONT_TEXT, FONT_COUNT };

// Sizes in sheet units, as the report's fonts are given.
struct ReportFontRow {
    int face;            // string with the face name
    int height;          // > 0: cell height, < 0: character height (the em)
    int averageWidth;
    bool bold;
    bool underlined;
};

extern const ReportFontRow kReportFonts[FONT_COUNT];

// One line of text with its top left corner at a sheet position.
struct ReportText {
    ReportFont font;
    int x;
    int y;
    wxString text;
};

// The report of a record: `fileName` is the name the report gives the
// configuration file, `printed` the printout time (local).
std::vector<ReportText> ComposeReport(const CQVXConfigurationRecord& record, const wxString& fileName,
                                      const std::tm& printed);

// A line break or other control character would start a new line: each
// becomes '?'.
wxString ReportLine(const wxString& text);
