/*
 * Turns wxDC drawing calls into records instead of pixels: text calls append to the owner's list,
 * a clipping request replaces the owner's clip box, and shapes, bitmaps and fills do nothing.
 * Positions are converted with the scale and origin in force at the time of the call, so a record
 * stays in device units after the caller resets them. Measuring is passed on to a small memory DC,
 * which takes no part in the recording.
 */
#include "tests/ui/report/RecordingDC.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

namespace {

class RecordingDCImpl : public wxDCImpl {
public:
    RecordingDCImpl(RecordingDC* owner, const wxSize& size) : wxDCImpl(owner), m_owner(owner), m_size(size)
    {
        m_ok = true;
        // A memory DC needs a bitmap selected before it can be used; the bitmap's size does not
        // affect measuring.
        m_measure.SelectObject(m_bitmap);
    }

    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override
    {
        m_owner->texts.push_back({text, LogicalToDeviceX(x), LogicalToDeviceY(y), m_font});
    }
    // The angle is dropped: rotated text is recorded at its start point like level text.
    void DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double) override { DoDrawText(text, x, y); }
    void DoGetTextExtent(const wxString& text, wxCoord* x, wxCoord* y, wxCoord* descent, wxCoord* leading,
                         const wxFont* font) const override
    {
        // A null font means the DC's current font, following wxDC's convention.
        m_measure.GetTextExtent(text, x, y, descent, leading, font ? font : &m_font);
    }
    void DoSetClippingRegion(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override
    {
        wxDCImpl::DoSetClippingRegion(x, y, w, h);
        // The Rel conversions scale a length without adding the origin: at scale 0.5 and origin
        // 50, x = 0 becomes 50 but w = 900 becomes 450.
        m_owner->clip = wxRect(LogicalToDeviceX(x), LogicalToDeviceY(y), LogicalToDeviceXRel(w), LogicalToDeviceYRel(h));
    }

    void SetFont(const wxFont& font) override { m_font = font; }
    void SetPen(const wxPen& pen) override { m_pen = pen; }
    void SetBrush(const wxBrush& brush) override { m_brush = brush; }
    void SetBackground(const wxBrush& brush) override { m_backgroundBrush = brush; }
    void SetBackgroundMode(int mode) override { m_backgroundMode = mode; }
    void SetPalette(const wxPalette&) override {}
    void SetLogicalFunction(wxRasterOperationMode) override {}
    bool CanDrawBitmap() const override { return false; }
    bool CanGetTextExtent() const override { return true; }
    void DoGetSize(int* width, int* height) const override
    {
        *width = m_size.x;
        *height = m_size.y;
    }
    void DoGetSizeMM(int* width, int* height) const override { DoGetSize(width, height); }
    int GetDepth() const override { return 24; }
    wxSize GetPPI() const override { return wxSize(96, 96); }
    wxCoord GetCharHeight() const override { return m_measure.GetCharHeight(); }
    wxCoord GetCharWidth() const override { return m_measure.GetCharWidth(); }
    void Clear() override {}
    void DoSetDeviceClippingRegion(const wxRegion&) override {}
    bool DoFloodFill(wxCoord, wxCoord, const wxColour&, wxFloodFillStyle) override { return false; }
    bool DoGetPixel(wxCoord, wxCoord, wxColour*) const override { return false; }
    void DoDrawPoint(wxCoord, wxCoord) override {}
    void DoDrawLine(wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoDrawArc(wxCoord, wxCoord, wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoDrawEllipticArc(wxCoord, wxCoord, wxCoord, wxCoord, double, double) override {}
    void DoDrawRectangle(wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoDrawRoundedRectangle(wxCoord, wxCoord, wxCoord, wxCoord, double) override {}
    void DoDrawEllipse(wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoCrossHair(wxCoord, wxCoord) override {}
    void DoDrawIcon(const wxIcon&, wxCoord, wxCoord) override {}
    void DoDrawBitmap(const wxBitmap&, wxCoord, wxCoord, bool) override {}
    bool DoBlit(wxCoord, wxCoord, wxCoord, wxCoord, wxDC*, wxCoord, wxCoord, wxRasterOperationMode, bool, wxCoord,
                wxCoord) override
    {
        return false;
    }
    void DoDrawLines(int, const wxPoint[], wxCoord, wxCoord) override {}
    void DoDrawPolygon(int, const wxPoint[], wxCoord, wxCoord, wxPolygonFillMode) override {}

private:
    RecordingDC* m_owner;
    wxSize m_size;
    wxBitmap m_bitmap{8, 8};
    mutable wxMemoryDC m_measure;
};

}  // namespace

// The wxDC base owns the implementation object. It is built before texts and clip exist, so the
// implementation's constructor may store the owner pointer but must not touch those members.
RecordingDC::RecordingDC(const wxSize& size) : wxDC(new RecordingDCImpl(this, size))
{
}
