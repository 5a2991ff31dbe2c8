// The report's print preview: the framework's, showing one page or two side
// by side (the report has one page, so the second place shows a blank
// sheet). Its Print button closes the preview and runs File, Print.
#pragma once

#include <wx/print.h>

class CQVXPrintPreview : public wxPrintPreview {
public:
    CQVXPrintPreview(wxPrintout* printout, wxPrintDialogData* data);

    int GetPages() const { return m_nPages; }
    void SetPages(int pages);

    bool PaintPage(wxPreviewCanvas* canvas, wxDC& dc) override;
    void AdjustScrollbars(wxPreviewCanvas* canvas) override;
    void SetZoom(int percent) override;
    bool SetCurrentPage(int pageNum) override;
    bool Print(bool interactive) override;

private:
    // The paper's size on the canvas at the current zoom.
    wxSize PaperOnScreen() const;
    // How far the framework's one centred page moves to stand in place n
    // (0 or 1) of two.
    int PlaceShift(wxPreviewCanvas* canvas, int place) const;

    int m_nPages = 1;
};
