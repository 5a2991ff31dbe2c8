#include "ui/CCommLamp.h"

#include "ui/kit/OwnWindow.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/statbmp.h>

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

CCommLamp::CCommLamp(wxWindow* form, const wxRect& area)
    : wxWindow(form, wxID_ANY, area.GetPosition(), area.GetSize(), wxBORDER_NONE)
{
    // A picture only: no Tab stop.
    DisableFocusFromKeyboard();
    Bind(wxEVT_PAINT, &CCommLamp::OnPaint, this);
    // A new theme: the pictures are drawn again on its background.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        m_drawn.clear();
        Refresh();
        event.Skip();
    });
    GiveOwnNativeWindow(this);
}

CCommLamp* CCommLamp::Gather(wxWindow* form, const std::array<int, 4>& lampIds)
{
    wxRect area;
    for (int id : lampIds)
        if (wxWindow* lamp = FindControl(form, id))
            area = area.IsEmpty() ? lamp->GetRect() : area.Union(lamp->GetRect());
    if (area.IsEmpty())
        return nullptr;
    auto* box = new CCommLamp(form, area);
    // Each picture keeps its place on the form, now relative to the box; its
    // control goes.
    for (int id : lampIds) {
        auto* lamp = dynamic_cast<wxStaticBitmap*>(FindControl(form, id));
        if (!lamp)
            continue;
        box->m_pictures.push_back({id, lamp->GetBitmap(), lamp->GetPosition() - area.GetPosition()});
        box->m_shown = id;
        lamp->Destroy();
    }
    return box;
}

void CCommLamp::ShowLamp(int lampId)
{
    if (lampId == m_shown)
        return;
    m_shown = lampId;
    if (!DrawNow())
        Refresh();
}

void CCommLamp::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void CCommLamp::Draw(wxDC& dc) const
{
    ClearToParentBackground(dc, this);
    for (const Picture& picture : m_pictures)
        if (picture.id == m_shown && picture.bitmap.IsOk())
            dc.DrawBitmap(picture.bitmap, picture.at, true);
}

void CCommLamp::SurfaceDeleter::operator()(cairo_surface_t* surface) const
{
    cairo_surface_destroy(surface);
}

bool CCommLamp::DrawNow()
{
    GdkWindow* window = GTKGetDrawingWindow();
    if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_has_native(window) || !gdk_window_is_viewable(window))
        return false;
    const int scale = gdk_window_get_scale_factor(window);
    const wxSize size(gdk_window_get_width(window) * scale, gdk_window_get_height(window) * scale);
    const unsigned long xid = GDK_WINDOW_XID(window);
    if (!m_screen || xid != m_screenWindow || size != m_screenSize) {
        m_drawn.clear();
        m_screen.reset(cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), xid,
                                                 gdk_x11_visual_get_xvisual(gdk_window_get_visual(window)), size.x,
                                                 size.y));
        m_screenWindow = xid;
        m_screenSize = size;
    }
    Surface& picture = m_drawn[m_shown];
    if (!picture) {
        picture.reset(cairo_surface_create_similar(m_screen.get(), CAIRO_CONTENT_COLOR, size.x, size.y));
        cairo_t* cr = cairo_create(picture.get());
        cairo_scale(cr, scale, scale);
        {
            wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
            Draw(dc);
        }
        cairo_destroy(cr);
    }
    cairo_t* cr = cairo_create(m_screen.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The request leaves when the loop next looks for the server's events,
    // which the link's wait does at once.
    cairo_surface_flush(m_screen.get());
    return true;
}
