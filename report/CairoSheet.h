// Paints report texts on a cairo context whose user space is already the
// 900 x 1200 sheet: Pango lays each line out in sheet units and cairo
// stretches it to the font's average width, so the glyphs take the sheet's
// two scales. The window's drawing and the command line's PDF share it.
#pragma once

#include "report/ConfigurationReport.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

class CairoSheet {
public:
    explicit CairoSheet(cairo_t* cairo);
    ~CairoSheet();
    CairoSheet(const CairoSheet&) = delete;
    CairoSheet& operator=(const CairoSheet&) = delete;

    void Text(ReportFont font, int x, int y, const wxString& text);

private:
    struct Font {
        PangoFontDescription* pango = nullptr;
        double stretch = 1.0;   // wanted average width over the face's own
        bool underlined = false;
    };
    void MakeFont(const ReportFontRow& row, Font& font) const;

    cairo_t* m_cairo;
    PangoContext* m_pango = nullptr;
    Font m_fonts[FONT_COUNT];
    int m_current = -1;
};

// Paper in PostScript points and its size in whole millimetres.
struct ReportPaper {
    double width;
    double height;
    int widthMM;
    int heightMM;
};

// The paper of the user's locale (LC_PAPER): Letter where the locale says
// so, A4 everywhere else, as GTK's default paper.
ReportPaper LocalePaper();

// Writes the texts as a one-page PDF on that paper, over the page inside
// GTK's standard margin, into fd; 0 or the errno of the failure. Cairo's own
// failure (no memory, a bad font) names no errno and gives EIO.
int RenderReportPdf(int fd, const std::vector<ReportText>& texts, const ReportPaper& paper, const wxString& title,
                    const wxString& creator);
// The same into a file, whole or not at all: written beside it and renamed
// over it when complete, so a failure leaves neither half a PDF nor a lost
// old one. 0 or the errno of the failure.
int WriteReportPdf(const std::string& path, const std::vector<ReportText>& texts, const ReportPaper& paper,
                   const wxString& title, const wxString& creator);
