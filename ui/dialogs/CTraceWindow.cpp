#include "ui/dialogs/CTraceWindow.h"

#include "link/TraceLine.h"
#include "platform/ReplaceFile.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/ScrollBars.h"
#include "ui/kit/ThemeColours.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

constexpr char kWindowName[] = "QVXCommunicationTrace";
constexpr int kPollMs = 500;
// The widest text each column holds, by which it is sized in the window's
// font: time, port, kind, a frame's bytes, its outcome.
const char* const kColumnSamples[] = {"000000.000000", "COM255", "TIMEOUT", "", "error 0x80000000, attempt 3"};
// Bytes the frame column shows whole; longer frames run on past its edge.
constexpr int kShownFrameBytes = 24;

// The text of `row`'s `column` in UTF-8; `frame` is the row's.
void CellText(const CTraceWindow::Row& row, const VeskTraceFrame& frame, int column, std::string& text)
{
    switch (column) {
    case 0: {
        char time[32];
        const int length = std::snprintf(time, sizeof time, "%lld.%06lld", (long long)(row.timeUs / 1000000),
                                         (long long)(row.timeUs % 1000000));
        text.assign(time, size_t(std::max(length, 0)));
        return;
    }
    case 1: text = TracePortName(frame); return;
    case 2: text = TraceKindName(row.kind); return;
    case 3: text = TraceHex(frame); return;
    case 4: text = TraceOutcome(frame); return;
    default: text.clear(); return;
    }
}

bool IsError(const CTraceWindow::Row& row)
{
    // A reply counts as an error when it carries a nonzero code; for a sent frame the code is not
    // looked at.
    return row.kind == VESK_TRACE_TIMEOUT || row.kind == VESK_TRACE_FAIL ||
           (row.kind == VESK_TRACE_RX && row.code != 0);
}

// Beside the main window where the screen has room, else as far to the
// right as it fits, below the main window's menu bar: never over the menus
// the user works with while the trace follows.
void PlaceBeside(wxWindow* window, wxWindow* parent)
{
    wxWindow* main = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!main)
        return;
    const int display = wxDisplay::GetFromWindow(main);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxRect beside = main->GetScreenRect();
    const wxSize size = window->GetSize();
    wxPoint at(beside.GetRight() + 1, beside.GetTop());
    if (at.x + size.x > screen.GetRight() + 1) {
        at.x = std::max(screen.GetLeft(), screen.GetRight() + 1 - size.x);
        const auto* frame = dynamic_cast<wxFrame*>(main);
        const wxWindow* menus = frame ? frame->GetMenuBar() : nullptr;
        const int below = menus ? menus->GetScreenRect().GetBottom() + 1 : beside.GetTop();
        at.y = below;
    }
    window->Move(at);
}

}  // namespace

CTraceWindow* CTraceWindow::ShowFor(wxWindow* parent)
{
    auto* window = dynamic_cast<CTraceWindow*>(wxWindow::FindWindowByName(kWindowName, parent));
    if (!window) {
        window = new CTraceWindow(parent);
        PlaceBeside(window, parent);
    }
    window->Show();
    window->Raise();
    return window;
}

CTraceWindow::CTraceWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, ResString(IDS_TRACE_TITLE), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, kWindowName),
      m_timer(this)
{
    SetIcons(LoadAppIcons());
    // Its controls' events end here: they are handled here, and the main
    // window's handlers (its commands' states, the document's) are not
    // for them, though each control's update event at every idle pass
    // went through them all.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    auto* panel = new wxPanel(this);
    // The theme paints the frame's and the panel's backgrounds: no wx
    // context is made to erase them at each poll (for the frame, wx asks GTK
    // for its default colours anew each time, by making a window).
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    panel->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    m_pause = new wxButton(panel, IDC_TRACE_PAUSE, ResString(IDS_TRACE_PAUSE));
    auto* clear = new wxButton(panel, IDC_TRACE_CLEAR, ResString(IDS_TRACE_CLEAR));
    auto* save = new wxButton(panel, IDC_TRACE_SAVE, ResString(IDS_TRACE_SAVE));
    m_count = new wxStaticText(panel, IDC_TRACE_COUNT, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    // One line, cut with "…" where the window is too narrow for it: wx's
    // labels wrap, and a wrapping label measures itself at several widths
    // each time its text changes, here twice a second.
    gtk_label_set_line_wrap(GTK_LABEL(m_count->GetHandle()), FALSE);
    gtk_label_set_ellipsize(GTK_LABEL(m_count->GetHandle()), PANGO_ELLIPSIZE_END);
    m_list = new TraceList(this, panel);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_pause, 0, wxRIGHT, 6);
    buttons->Add(clear, 0, wxRIGHT, 6);
    buttons->Add(save, 0, wxRIGHT, 12);
    buttons->Add(m_count, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(column);
    m_list->SetMinSize(wxSize(m_list->ColumnsWidth() / 2, m_list->RowHeight() * 6));

    m_pause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetPaused(!m_paused); });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Clear(); });
    save->Bind(wxEVT_BUTTON, &CTraceWindow::OnSave, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });

    const HRESULT hr = m_reader.Open();
    if (hr != S_OK)
        m_count->SetLabel(FormatResString(IDS_TRACE_UNAVAILABLE, wxString::Format("%08X", unsigned(hr))));
    // Its least size shows the buttons and the count whole and a few rows;
    // it opens with room for every column.
    const wxSize content = panel->GetBestSize();
    SetMinClientSize(content);
    // The least size was set before the window manager framed the window,
    // so its border may not have been counted: set again once it is.
    Bind(wxEVT_SIZE, [this, panel](wxSizeEvent& event) {
        event.Skip();
        const wxSize content = panel->GetBestSize();
        const wxSize client = GetClientSize();
        if (client.x < content.x || client.y < content.y)
            SetMinClientSize(content);
    });
    SetClientSize(wxSize(std::max(content.x, m_list->ColumnsWidth() + GetCharWidth() * 4),
                         content.y + m_list->RowHeight() * 14));
    if (hr != S_OK)
        return;
    Poll();
    m_timer.Start(kPollMs);
}

VeskTraceFrame CTraceWindow::ToFrame(const Row& row)
{
    VeskTraceFrame frame{};
    frame.timeUs = row.timeUs;
    frame.hr = row.hr;
    frame.port = row.port;
    frame.kind = row.kind;
    frame.vesk_code = row.code;
    frame.attempt = row.attempt;
    frame.size = static_cast<BYTE>(std::min<size_t>(row.bytes.size(), VESK_TRACE_MAX_BYTES));
    std::memcpy(frame.data, row.bytes.data(), frame.size);
    row.address.copy(frame.address, sizeof frame.address - 1);
    return frame;
}

void CTraceWindow::Poll()
{
    m_scratch.clear();
    if (m_reader.ReadNew(&m_scratch) == 0)
        return;
    for (const VeskTraceFrame& f : m_scratch)
        m_rows.push_back({f.timeUs, f.hr, f.port, f.kind, f.vesk_code, f.attempt, {f.data, f.data + f.size},
                          std::string(f.address, strnlen(f.address, sizeof f.address))});
    while (m_rows.size() > kMaxRows)
        m_rows.pop_front();
    // A virtual list repaints what its new count makes visible. It follows
    // the newest frame only while that was in view: a user who scrolled back
    // to an older one keeps it where it is.
    if (!m_paused) {
        const long shown = m_list->GetItemCount();
        const bool following = shown == 0 || m_list->GetTopItem() + m_list->GetCountPerPage() >= shown;
        m_list->SetItemCount(long(m_rows.size()), following);
    }
    ShowCount();
}

void CTraceWindow::SetPaused(bool paused)
{
    m_paused = paused;
    m_pause->SetLabel(ResString(paused ? IDS_TRACE_RESUME : IDS_TRACE_PAUSE));
    if (!paused) {
        m_list->SetItemCount(long(m_rows.size()), true);
        m_list->Refresh();
    }
    ShowCount();
}

void CTraceWindow::Clear()
{
    // Only the kept rows go. The reader's position is untouched, so cleared frames do not come
    // back, and the count of missed frames is not reset here.
    m_rows.clear();
    m_list->SetItemCount(0);
    m_list->Refresh();
    ShowCount();
}

void CTraceWindow::ShowCount()
{
    const wxString count = wxString::Format("%zu", m_rows.size());
    // Frames the reader reports as missed are shown only when there are any.
    const uint64_t lost = m_reader.Missed();
    wxString text = lost ? FormatResString(IDS_TRACE_COUNT_LOST, count, wxString::Format("%llu", (unsigned long long)lost))
                         : FormatResString(IDS_TRACE_COUNT, count);
    if (m_paused)
        text += ResString(IDS_TRACE_PAUSED);
    m_count->SetLabel(text);
}

int CTraceWindow::SaveText(const wxString& path) const
{
    std::string text;
    for (const Row& row : m_rows)
        text += FormatTraceLine(ToFrame(row)) + '\n';
    return ReplaceFile(std::string(path.fn_str()), [&](int fd) { return WriteAll(fd, text.data(), text.size()); });
}

void CTraceWindow::OnSave(wxCommandEvent&)
{
    wxFileDialog dialog(this, ResString(IDS_TRACE_SAVE_TITLE), wxString(), "trace.txt", ResString(IDS_TRACE_FILTER),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    if (const int err = SaveText(path))
        AfxMessageBox(FormatResString(IDS_TRACE_SAVE_FAILED, path,
                                      wxString::FromUTF8(WriteFailureReason(std::string(path.fn_str()), err))),
                      MB_OK | MB_ICONEXCLAMATION);
}

// ---- The list ---------------------------------------------------------------

// The rows' own window. The rows are drawn into a picture of the window that
// is kept: a row is drawn again only when it changed (a new frame, the
// selection) or came into view, and scrolling moves what is already drawn,
// so a poll that appends frames costs the new rows and one copy to the screen.
// The picture is made like the window's own surface (on X, a pixmap in the
// server), so that the copy, the moves and the rows' fills are the server's
// work rather than the whole picture sent to it with every paint. A new row's
// texts cost little: those that repeat from row to row are laid out once and
// kept as glyphs, times and bytes are put together from their characters'
// glyphs, and a row's texts go to cairo as one run of glyphs.
class CTraceWindow::TraceList::Rows : public wxWindow {
public:
    explicit Rows(TraceList* list)
        : wxWindow(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL),
          m_list(list)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // Overlay indicators would draw the rows again at every display
        // frame for a while after each poll that scrolls them.
        KeepScrollBarsShown(this);
        Bind(wxEVT_PAINT, &Rows::OnPaint, this);
    }

    ~Rows() override
    {
        DropPictures();
        DropTexts();
        pango_glyph_string_free(m_glyphs);
    }

    // The rows from `first` to `last` (in view or not) are drawn again.
    void RefreshItems(long first, long last)
    {
        const long top = m_list->GetTopItem();
        const int height = m_list->LineHeight();
        first = std::max(first, top);
        last = std::min(last, top + long(m_drawn.size()) - 1);
        if (first > last)
            return;
        for (long item = first; item <= last; ++item)
            m_drawn[size_t(item - top)] = kStale;
        RefreshRect(wxRect(0, int(first - top) * height, GetClientSize().x, int(last - first + 1) * height));
    }

    // Every row is drawn again (colours, columns or the sideways place changed).
    void RefreshAll()
    {
        std::fill(m_drawn.begin(), m_drawn.end(), kStale);
        Refresh();
    }

    // A new theme may bring new font settings: the texts are laid out anew.
    void ThemeChanged()
    {
        DropTexts();
        RefreshAll();
    }

private:
    static constexpr long kStale = -2;

    // A text's glyphs in the list's font, placed from the text's top left
    // corner (on its baseline), and its width in whole pixels.
    struct Glyphs {
        std::vector<cairo_glyph_t> glyphs;
        int width = 0;
    };

    // A text that repeats from row to row: its glyphs, when the list's font
    // draws it whole in one run, else its layout.
    struct Kept {
        Glyphs glyphs;
        PangoLayout* layout = nullptr;
    };

    void DropKeptTexts()
    {
        for (auto& [text, kept] : m_kept)
            if (kept.layout)
                g_object_unref(kept.layout);
        m_kept.clear();
    }

    void DropTexts()
    {
        DropKeptTexts();
        if (m_scratch)
            g_object_unref(m_scratch);
        if (m_context)
            g_object_unref(m_context);
        if (m_font)
            pango_font_description_free(m_font);
        if (m_item)
            pango_item_free(m_item);
        m_scratch = nullptr;
        m_context = nullptr;
        m_font = nullptr;
        m_item = nullptr;
        m_scaledFont = nullptr;
        m_characterGlyphs = false;
    }

    // The texts' Pango context for `font`, made like the screen's and kept
    // until the font or the theme changes.
    void TakeFont(cairo_t* cr, const PangoFontDescription* font)
    {
        if (m_context && pango_font_description_equal(m_font, font))
            return;
        DropTexts();
        m_context = pango_cairo_create_context(cr);
        // The screen's font settings, as GTK draws its own texts with.
        if (const cairo_font_options_t* options = gdk_screen_get_font_options(gtk_widget_get_screen(m_widget)))
            pango_cairo_context_set_font_options(m_context, options);
        m_font = pango_font_description_copy(font);
        m_scratch = MakeLayout();
        TakeShapingItem();
        if (m_item && m_scaledFont)
            TakeCharacterGlyphs();
    }

    // The characters of times and bytes: laid out, they make a single run
    // in one font, so a text of only these is shaped with that run's item
    // and drawn as its glyphs, as the layout would draw it, without the
    // layout's itemizing, line breaking and lines.
    static constexpr char kShapedCharacters[] = "0123456789ABCDEF. ";
    static constexpr int kShapedCount = sizeof kShapedCharacters - 1;

    void TakeShapingItem()
    {
        pango_layout_set_text(m_scratch, kShapedCharacters, -1);
        PangoLayoutLine* line = pango_layout_get_line_readonly(m_scratch, 0);
        if (!line || !line->runs || line->runs->next)
            return;
        const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
        for (int g = 0; g < run->glyphs->num_glyphs; ++g)
            if (run->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                return;  // a character the font lacks: the layouts take all
        m_item = pango_item_copy(run->item);
        m_baseline = double(pango_layout_get_baseline(m_scratch)) / PANGO_SCALE;
        m_shapeFlags = pango_context_get_round_glyph_positions(m_context) ? PANGO_SHAPE_ROUND_POSITIONS
                                                                          : PANGO_SHAPE_NONE;
        m_scaledFont = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(m_item->analysis.font));
    }

    // Each of those characters' glyph and advance, and by how much each pair
    // moves its second character (the font's kerning), as the font's shaping
    // of every pair gives them: a time's or a frame's text is then put
    // together from these, glyph for glyph what shaping it would give,
    // without shaping it. A font that joins or shifts these characters in
    // other ways has its texts shaped.
    void TakeCharacterGlyphs()
    {
        m_characterIndex.fill(-1);
        for (int i = 0; i < kShapedCount; ++i)
            m_characterIndex[size_t(kShapedCharacters[i])] = int8_t(i);
        const auto plain = [](const PangoGlyphInfo& glyph) {
            return !(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && glyph.geometry.x_offset == 0 &&
                   glyph.geometry.y_offset == 0;
        };
        for (int i = 0; i < kShapedCount; ++i) {
            pango_shape_with_flags(&kShapedCharacters[i], 1, &kShapedCharacters[i], 1, &m_item->analysis, m_glyphs,
                                   m_shapeFlags);
            if (m_glyphs->num_glyphs != 1 || !plain(m_glyphs->glyphs[0]))
                return;
            m_characterGlyph[size_t(i)] = m_glyphs->glyphs[0].glyph;
            m_advance[size_t(i)] = m_glyphs->glyphs[0].geometry.width;
        }
        std::string pairs;
        for (char first : std::string_view(kShapedCharacters))
            for (char second : std::string_view(kShapedCharacters)) {
                pairs += first;
                pairs += second;
            }
        pango_shape_with_flags(pairs.data(), int(pairs.size()), pairs.data(), int(pairs.size()), &m_item->analysis,
                               m_glyphs, m_shapeFlags);
        if (m_glyphs->num_glyphs != int(pairs.size()))
            return;
        std::array<bool, kShapedCount * kShapedCount> seen{};
        for (size_t g = 0; g < pairs.size(); ++g) {
            const PangoGlyphInfo& glyph = m_glyphs->glyphs[g];
            const int at = m_characterIndex[size_t(pairs[g])];
            if (!plain(glyph) || glyph.glyph != m_characterGlyph[size_t(at)])
                return;
            const int kern = glyph.geometry.width - m_advance[size_t(at)];
            if (g + 1 == pairs.size()) {
                if (kern != 0)
                    return;
                continue;
            }
            const size_t pair = size_t(at * kShapedCount + m_characterIndex[size_t(pairs[g + 1])]);
            if (seen[pair] && m_kern[pair] != kern)
                return;
            seen[pair] = true;
            m_kern[pair] = kern;
        }
        m_characterGlyphs = true;
    }

    // `text` put together from those characters' glyphs, when it is made of them.
    bool Assemble(std::string_view text, Glyphs& out) const
    {
        if (!m_characterGlyphs || text.empty())
            return false;
        out.glyphs.clear();
        int x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const int at = c < m_characterIndex.size() ? m_characterIndex[c] : -1;
            if (at < 0)
                return false;
            if (m_characterGlyph[size_t(at)] != PANGO_GLYPH_EMPTY)
                out.glyphs.push_back({m_characterGlyph[size_t(at)], double(x) / PANGO_SCALE, m_baseline});
            x += m_advance[size_t(at)];
            if (i + 1 < text.size()) {
                const unsigned char next = static_cast<unsigned char>(text[i + 1]);
                const int then = next < m_characterIndex.size() ? m_characterIndex[next] : -1;
                if (then >= 0)
                    x += m_kern[size_t(at * kShapedCount + then)];
            }
        }
        out.width = PANGO_PIXELS_CEIL(x);
        return true;
    }

    // `text` shaped into m_glyphs, when it is made of those characters.
    bool Shape(std::string_view text)
    {
        if (!m_item || text.empty())
            return false;
        for (char c : text)
            if (c == '\0' || !std::strchr(kShapedCharacters, c))
                return false;
        pango_shape_with_flags(text.data(), int(text.size()), text.data(), int(text.size()), &m_item->analysis,
                               m_glyphs, m_shapeFlags);
        return true;
    }

    PangoLayout* MakeLayout()
    {
        PangoLayout* layout = pango_layout_new(m_context);
        pango_layout_set_font_description(layout, m_font);
        return layout;
    }

    // A layout's one line as glyphs in the list's font; false when it takes
    // more lines or other fonts, or has a character the font lacks.
    bool GlyphsOf(PangoLayout* layout, Glyphs& out) const
    {
        if (!m_scaledFont || pango_layout_get_line_count(layout) != 1)
            return false;
        const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        const double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        int x = 0;
        for (const GSList* run = line->runs; run; run = run->next) {
            const auto* item = static_cast<const PangoGlyphItem*>(run->data);
            if (item->item->analysis.font != m_item->analysis.font || item->y_offset != 0)
                return false;
            for (int g = 0; g < item->glyphs->num_glyphs; ++g) {
                const PangoGlyphInfo& glyph = item->glyphs->glyphs[g];
                if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                    return false;
                if (glyph.glyph != PANGO_GLYPH_EMPTY)
                    out.glyphs.push_back({glyph.glyph, double(x + glyph.geometry.x_offset) / PANGO_SCALE,
                                          baseline + double(glyph.geometry.y_offset) / PANGO_SCALE});
                x += glyph.geometry.width;
            }
        }
        pango_layout_get_pixel_size(layout, &out.width, nullptr);
        return true;
    }

    // A text of the columns that repeat from row to row (port, kind,
    // outcome), laid out once and kept, so that a new row lays out nothing.
    const Kept& KeptText(std::string_view text)
    {
        m_key.assign(text);
        if (const auto kept = m_kept.find(m_key); kept != m_kept.end())
            return kept->second;
        // A network port's addresses or many outcomes could grow the kept
        // texts without end: they start again past a few hundred.
        if (m_kept.size() >= kKeptTexts)
            DropKeptTexts();
        PangoLayout* layout = MakeLayout();
        pango_layout_set_text(layout, text.data(), int(text.size()));
        Kept kept;
        if (GlyphsOf(layout, kept.glyphs))
            g_object_unref(layout);
        else
            kept.layout = layout;
        return m_kept.emplace(m_key, std::move(kept)).first->second;
    }

    void DropPictures()
    {
        for (cairo_surface_t** picture : {&m_picture, &m_spare})
            if (*picture) {
                cairo_surface_destroy(*picture);
                *picture = nullptr;
            }
        m_pictureSize = wxSize();
    }

    // A picture of `size` made like the window's surface; an image in memory
    // when the window has none yet.
    cairo_surface_t* MakePicture(wxSize size)
    {
        GdkWindow* window = GTKGetDrawingWindow();
        cairo_surface_t* picture =
            window ? gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, size.x, size.y)
                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(picture);
            return nullptr;
        }
        return picture;
    }

    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        wxGraphicsContext* screen = dc.GetGraphicsContext();
        auto* target = screen ? static_cast<cairo_t*>(screen->GetNativeContext()) : nullptr;
        const wxSize size = GetClientSize();
        const int height = m_list->LineHeight();
        const size_t slots = size_t(std::max(size.y, 0) / height + 1);
        const wxSize pictureSize(size.x, int(slots) * height);
        if (!target || size.x <= 0 || size.y <= 0)
            return;
        if (!m_picture || m_pictureSize != pictureSize) {
            DropPictures();
            m_picture = MakePicture(pictureSize);
            if (!m_picture)
                return;
            m_pictureSize = pictureSize;
            m_drawn.assign(slots, kStale);
        }
        const long top = m_list->GetTopItem();
        if (top != m_pictureTop)
            MoveRows(top - m_pictureTop, height);
        m_pictureTop = top;
        const wxNativeFontInfo* font = m_list->GetFont().GetNativeFontInfo();
        if (font) {
            cairo_t* cr = cairo_create(m_picture);
            TakeFont(cr, font->description);
            m_places.clear();
            for (size_t slot = 0; slot < m_drawn.size(); ++slot) {
                const long item = top + long(slot);
                const long shows = item < m_list->GetItemCount() ? item : -1;
                if (m_drawn[slot] == shows)
                    continue;
                m_places.push_back({shows, int(slot) * height});
                m_drawn[slot] = shows;
            }
            DrawRows(cr, height);
            cairo_destroy(cr);
        }
        cairo_save(target);
        cairo_set_source_surface(target, m_picture, 0, 0);
        cairo_paint(target);
        cairo_restore(target);
    }

    // What is drawn moves up by `rows` rows (down when negative); the rows
    // that move out are forgotten, the ones that come in are drawn later.
    void MoveRows(long rows, int height)
    {
        const long slots = long(m_drawn.size());
        if (std::abs(rows) >= slots) {
            std::fill(m_drawn.begin(), m_drawn.end(), kStale);
            return;
        }
        // The rows move into the spare picture, which then takes the place
        // of the drawn one: the two are made once per size.
        if (!m_spare)
            m_spare = MakePicture(m_pictureSize);
        if (!m_spare) {
            std::fill(m_drawn.begin(), m_drawn.end(), kStale);
            return;
        }
        {
            cairo_t* cr = cairo_create(m_spare);
            const int keep = int(slots - std::abs(rows)) * height;
            const int shift = int(std::abs(rows)) * height;
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            if (rows > 0) {
                cairo_set_source_surface(cr, m_picture, 0, -shift);
                cairo_rectangle(cr, 0, 0, m_pictureSize.x, keep);
            } else {
                cairo_set_source_surface(cr, m_picture, 0, shift);
                cairo_rectangle(cr, 0, shift, m_pictureSize.x, keep);
            }
            cairo_fill(cr);
            cairo_destroy(cr);
        }
        std::swap(m_picture, m_spare);
        std::vector<long> drawn(m_drawn.size(), kStale);
        for (long slot = 0; slot < slots; ++slot)
            if (const long was = slot + rows; was >= 0 && was < slots)
                drawn[size_t(slot)] = m_drawn[size_t(was)];
        m_drawn.swap(drawn);
    }

    // A row place to draw: the item it shows (-1: none) and its top.
    struct Place {
        long item;
        int y;
    };

    // Glyphs to draw in one colour, gathered from the rows drawn at once.
    struct Ink {
        wxColour colour;
        std::vector<cairo_glyph_t> glyphs;
    };

    static void SetColour(cairo_t* cr, const wxColour& colour)
    {
        cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                              colour.Alpha() / 255.0);
    }

    static void Fill(cairo_t* cr, const wxColour& colour, int x, int y, int width, int height)
    {
        SetColour(cr, colour);
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
    }

    // The rows of m_places, `height` pixels each: their ground, their texts
    // and the rule under each. The texts that fit their cells go to cairo
    // together, one run of glyphs per colour for all the rows; one that does
    // not is cut at its cell's edge.
    void DrawRows(cairo_t* cr, int height)
    {
        if (m_places.empty())
            return;
        const int width = m_pictureSize.x;
        SetColour(cr, m_list->m_base);
        for (const Place& place : m_places)
            cairo_rectangle(cr, 0, place.y, width, height);
        cairo_fill(cr);
        // Few colours come (text, marks, selection); theme switches bring
        // others, which are let go between paints.
        if (m_inks.size() > 8)
            m_inks.clear();
        for (Ink& ink : m_inks)
            ink.glyphs.clear();
        for (const Place& place : m_places)
            if (place.item >= 0)
                DrawRow(cr, place.item, place.y, height);
        for (const Ink& ink : m_inks) {
            if (ink.glyphs.empty())
                continue;
            SetColour(cr, ink.colour);
            cairo_set_scaled_font(cr, m_scaledFont);
            cairo_show_glyphs(cr, ink.glyphs.data(), int(ink.glyphs.size()));
        }
        SetColour(cr, m_list->m_rule);
        for (const Place& place : m_places)
            cairo_rectangle(cr, 0, place.y + height - 1, width, 1);
        cairo_fill(cr);
    }

    // The glyphs of that colour's ink, begun when it is new.
    std::vector<cairo_glyph_t>& InkOf(const wxColour& colour)
    {
        for (Ink& ink : m_inks)
            if (ink.colour == colour)
                return ink.glyphs;
        m_inks.push_back({colour, {}});
        return m_inks.back().glyphs;
    }

    // One row's mark and texts at `y`, on the ground already drawn.
    void DrawRow(cairo_t* cr, long item, int y, int height)
    {
        const wxColour& base = m_list->m_base;
        const int width = m_pictureSize.x;
        const auto& rows = m_list->m_owner->Rows();
        if (size_t(item) >= rows.size())
            return;
        const Row& data = rows[size_t(item)];
        const VeskTraceFrame frame = ToFrame(data);
        const wxRect row(-m_list->m_x, y, m_list->ColumnsWidth(), height);
        wxColour fore = m_list->m_text;
        wxColour back = base;
        if (const wxItemAttr* attr = m_list->OnGetItemAttr(item)) {
            if (attr->HasTextColour())
                fore = attr->GetTextColour();
            if (attr->HasBackgroundColour())
                back = attr->GetBackgroundColour();
        }
        if (item == m_list->GetSelected()) {
            back = wxSystemSettings::GetColour(HasFocus() ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
            fore = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        }
        if (back != base)
            Fill(cr, back, row.x, row.y, row.width, height - 1);
        std::vector<cairo_glyph_t>* together = m_scaledFont ? &InkOf(fore) : nullptr;
        const int textY = y + (height - 1 - m_list->CharHeight()) / 2;
        int x = row.x;
        for (int c = 0; c < m_list->GetColumnCount(); ++c) {
            const int columnWidth = m_list->GetColumnWidth(c);
            // The text 3 pixels in from the column's left edge, 7 from its right.
            const wxRect cell(x + 3, y, std::max(columnWidth - 10, 0), height - 1);
            x += columnWidth;
            if (cell.GetRight() < 0 || cell.x >= width || cell.width <= 0)
                continue;
            CellText(data, frame, c, m_cell);
            // Time and bytes are new with every frame, and put together from
            // their characters' glyphs; port, kind and outcome repeat.
            const bool unique = c == 0 || c == 3;
            const Glyphs* glyphs = nullptr;
            PangoLayout* layout = nullptr;
            bool shaped = false;
            if (unique && Assemble(m_cell, m_assembled)) {
                glyphs = &m_assembled;
            } else if (unique) {
                shaped = Shape(m_cell);
                if (!shaped) {
                    pango_layout_set_text(m_scratch, m_cell.data(), int(m_cell.size()));
                    layout = m_scratch;
                }
            } else {
                const Kept& kept = KeptText(m_cell);
                if (kept.layout)
                    layout = kept.layout;
                else
                    glyphs = &kept.glyphs;
            }
            int textWidth = 0;
            if (glyphs)
                textWidth = glyphs->width;
            else if (shaped)
                textWidth = PANGO_PIXELS_CEIL(pango_glyph_string_get_width(m_glyphs));
            else
                pango_layout_get_pixel_size(layout, &textWidth, nullptr);
            const int at = c == 0 ? cell.GetRight() + 1 - textWidth : cell.x;
            if (glyphs && together && textWidth <= cell.width) {
                for (cairo_glyph_t glyph : glyphs->glyphs) {
                    glyph.x += at;
                    glyph.y += textY;
                    together->push_back(glyph);
                }
                continue;
            }
            cairo_save(cr);
            cairo_rectangle(cr, cell.x, cell.y, cell.width, cell.height);
            cairo_clip(cr);
            SetColour(cr, fore);
            if (glyphs) {
                cairo_translate(cr, at, textY);
                cairo_set_scaled_font(cr, m_scaledFont);
                cairo_show_glyphs(cr, glyphs->glyphs.data(), int(glyphs->glyphs.size()));
            } else if (shaped) {
                cairo_move_to(cr, at, textY + m_baseline);
                pango_cairo_show_glyph_string(cr, m_item->analysis.font, m_glyphs);
            } else {
                cairo_move_to(cr, at, textY);
                pango_cairo_show_layout(cr, layout);
            }
            cairo_restore(cr);
        }
    }

    static constexpr size_t kKeptTexts = 256;

    TraceList* m_list;
    PangoContext* m_context = nullptr;
    PangoFontDescription* m_font = nullptr;
    PangoLayout* m_scratch = nullptr;
    std::unordered_map<std::string, Kept> m_kept;
    std::string m_key;
    // The run's item of the characters shaped straight, its baseline below
    // the text's top, its font as cairo draws it, and the glyphs of the last
    // text shaped.
    PangoItem* m_item = nullptr;
    double m_baseline = 0;
    PangoShapeFlags m_shapeFlags = PANGO_SHAPE_NONE;
    cairo_scaled_font_t* m_scaledFont = nullptr;
    PangoGlyphString* m_glyphs = pango_glyph_string_new();
    // Those characters' glyphs, advances and pairs' kerning (in Pango's
    // units), by their place in kShapedCharacters; each character's place.
    bool m_characterGlyphs = false;
    std::array<PangoGlyph, kShapedCount> m_characterGlyph{};
    std::array<int, kShapedCount> m_advance{};
    std::array<int, kShapedCount * kShapedCount> m_kern{};
    std::array<int8_t, 128> m_characterIndex{};
    // The places of a paint, a row's cell text, a text put together, and
    // the glyphs drawn at once.
    std::vector<Place> m_places;
    std::string m_cell;
    Glyphs m_assembled;
    std::vector<Ink> m_inks;
    cairo_surface_t* m_picture = nullptr;
    cairo_surface_t* m_spare = nullptr;
    wxSize m_pictureSize;
    // The item each row place of the picture shows (-1: none, kStale: to draw).
    std::vector<long> m_drawn;
    long m_pictureTop = 0;
};

CTraceWindow::TraceList::TraceList(CTraceWindow* owner, wxWindow* parent)
    : wxWindow(parent, IDC_TRACE_LIST, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME), m_owner(owner)
{
    // Drawn under its scroll bars at each poll: erased by the theme, without
    // a wx context each time.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // Columns keep their order: the rows are drawn in it.
    m_header = new wxHeaderCtrlSimple(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // Wide enough for the heading and the widest text, in this font, with
    // the cell's padding.
    const int padding = GetCharWidth() * 3;
    for (int c = 0; c < 5; ++c) {
        const wxString heading = ResString(IDS_TRACE_COLUMNS + c);
        const wxString sample = c == 3 ? wxString('0', kShownFrameBytes * 3 - 1) : wxString(kColumnSamples[c]);
        const int width = std::max(GetTextExtent(heading).x, GetTextExtent(sample).x) + padding;
        m_header->AppendColumn(wxHeaderColumnSimple(heading, width, c == 0 ? wxALIGN_RIGHT : wxALIGN_LEFT,
                                                    wxCOL_RESIZABLE));
        m_widths.push_back(width);
    }
    m_rows = new Rows(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_header, 0, wxEXPAND);
    column->Add(m_rows, 1, wxEXPAND);
    SetSizer(column);

    const auto resized = [this](wxHeaderCtrlEvent& event) {
        event.Skip();
        m_widths[size_t(event.GetColumn())] = event.GetWidth();
        UpdateScrollbars();
        m_rows->RefreshAll();
    };
    m_header->Bind(wxEVT_HEADER_RESIZING, resized);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, resized);
    m_rows->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Rows that showed the newest one go on showing it at their new
        // height, so that the list goes on following the frames.
        const long top = m_newestShown ? m_count - GetCountPerPage() : m_top;
        UpdateScrollbars();
        ScrollTo(top, m_x);
        NoteNewestShown();
        m_rows->Refresh();
    });
    m_rows->Bind(wxEVT_SCROLLWIN_TOP, [this](wxScrollWinEvent& e) {
        e.GetOrientation() == wxVERTICAL ? ScrollTo(0, m_x) : ScrollTo(m_top, 0);
    });
    m_rows->Bind(wxEVT_SCROLLWIN_BOTTOM, [this](wxScrollWinEvent& e) {
        e.GetOrientation() == wxVERTICAL ? ScrollTo(m_count, m_x) : ScrollTo(m_top, ColumnsWidth());
    });
    const auto by = [this](wxScrollWinEvent& e, long rows) {
        if (e.GetOrientation() == wxVERTICAL)
            ScrollTo(m_top + rows, m_x);
        else
            ScrollTo(m_top, m_x + int(rows) * GetCharWidth() * 4);
    };
    m_rows->Bind(wxEVT_SCROLLWIN_LINEUP, [by](wxScrollWinEvent& e) { by(e, -1); });
    m_rows->Bind(wxEVT_SCROLLWIN_LINEDOWN, [by](wxScrollWinEvent& e) { by(e, +1); });
    m_rows->Bind(wxEVT_SCROLLWIN_PAGEUP, [this, by](wxScrollWinEvent& e) { by(e, -std::max(GetCountPerPage(), 1)); });
    m_rows->Bind(wxEVT_SCROLLWIN_PAGEDOWN, [this, by](wxScrollWinEvent& e) { by(e, std::max(GetCountPerPage(), 1)); });
    const auto track = [this](wxScrollWinEvent& e) {
        e.GetOrientation() == wxVERTICAL ? ScrollTo(e.GetPosition(), m_x) : ScrollTo(m_top, e.GetPosition());
    };
    m_rows->Bind(wxEVT_SCROLLWIN_THUMBTRACK, track);
    m_rows->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, track);
    m_rows->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        const long rows = -long(e.GetWheelRotation()) / std::max(e.GetWheelDelta(), 1) * e.GetLinesPerAction();
        if (e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
            ScrollTo(m_top + rows, m_x);
        else
            ScrollTo(m_top, m_x - int(rows) * GetCharWidth() * 4);
    });
    m_rows->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        m_rows->SetFocus();
        const long item = m_top + e.GetY() / LineHeight();
        if (item < m_count)
            Select(item);
    });
    m_rows->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        const long page = std::max(GetCountPerPage() - 1, 1);
        const long from = m_selected < 0 ? m_top : m_selected;
        long to = from;
        switch (e.GetKeyCode()) {
        case WXK_UP: to = from - 1; break;
        case WXK_DOWN: to = from + 1; break;
        case WXK_PAGEUP: to = from - page; break;
        case WXK_PAGEDOWN: to = from + page; break;
        case WXK_HOME: to = 0; break;
        case WXK_END: to = m_count - 1; break;
        default: e.Skip(); return;
        }
        if (m_count == 0)
            return;
        Select(std::clamp<long>(to, 0, m_count - 1));
        EnsureVisible(m_selected);
    });
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        m_rows->Bind(type, [this](wxFocusEvent& e) {
            e.Skip();
            if (m_selected >= 0)
                m_rows->RefreshItems(m_selected, m_selected);
        });

    TakeThemeColours();
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        TakeThemeColours();
        m_rows->ThemeChanged();
        event.Skip();
    });
}

wxString CTraceWindow::TraceList::ColumnHeading(int column) const
{
    return ResString(IDS_TRACE_COLUMNS + column);
}

int CTraceWindow::TraceList::GetCountPerPage() const
{
    return m_rows->GetClientSize().y / LineHeight();
}

void CTraceWindow::TraceList::UpdateScrollbars()
{
    FitScrollBars(m_rows, wxSize(ColumnsWidth(), int(m_count) * LineHeight()));
    const int page = std::max(GetCountPerPage(), 1);
    // A bar set, even to what it has, makes GTK lay the whole window out
    // again: a poll changes the vertical bar only, and only with new rows.
    const auto set = [this](int orientation, int position, int thumb, int range) {
        if (m_rows->GetScrollPos(orientation) != position || m_rows->GetScrollThumb(orientation) != thumb ||
            m_rows->GetScrollRange(orientation) != range)
            m_rows->SetScrollbar(orientation, position, thumb, range);
    };
    set(wxVERTICAL, int(m_top), page, int(m_count));
    set(wxHORIZONTAL, m_x, m_rows->GetClientSize().x, ColumnsWidth());
}

void CTraceWindow::TraceList::SetItemCount(long count, bool showNewest)
{
    const long before = m_count;
    m_count = count;
    if (m_selected >= count)
        m_selected = -1;
    const long page = GetCountPerPage();
    long top = std::clamp<long>(m_top, 0, std::max<long>(count - page, 0));
    // Scrolled so that the newest row shows, in the same update of the bars.
    if (showNewest && count > 0 && count - 1 >= top + std::max(page, 1L))
        top = count - std::max(page, 1L);
    if (count < before || top != m_top) {
        m_top = top;
        // The picture moves what stays in view and draws the rows that come in.
        m_rows->Refresh();
    } else {
        // Only the rows that came are new.
        m_rows->RefreshItems(before, count - 1);
    }
    UpdateScrollbars();
    NoteNewestShown();
}

void CTraceWindow::TraceList::NoteNewestShown()
{
    m_newestShown = m_count == 0 || m_top + GetCountPerPage() >= m_count;
}

void CTraceWindow::TraceList::EnsureVisible(long item)
{
    if (item < 0 || item >= m_count)
        return;
    const long page = std::max(GetCountPerPage(), 1);
    if (item < m_top)
        ScrollTo(item, m_x);
    else if (item >= m_top + page)
        ScrollTo(item - page + 1, m_x);
}

void CTraceWindow::TraceList::ScrollTo(long top, int x)
{
    top = std::clamp<long>(top, 0, std::max<long>(m_count - GetCountPerPage(), 0));
    x = std::clamp(x, 0, std::max(ColumnsWidth() - m_rows->GetClientSize().x, 0));
    if (top == m_top && x == m_x)
        return;
    const int dx = m_x - x;
    m_top = top;
    m_x = x;
    if (dx != 0) {
        m_header->ScrollWindow(dx, 0);
        m_rows->RefreshAll();
    } else {
        // The picture moves what stays in view and draws the rows that come in.
        m_rows->Refresh();
    }
    UpdateScrollbars();
    NoteNewestShown();
}

void CTraceWindow::TraceList::Select(long item)
{
    const long before = m_selected;
    m_selected = item;
    if (before >= 0)
        m_rows->RefreshItems(before, before);
    if (item >= 0)
        m_rows->RefreshItems(item, item);
}

void CTraceWindow::TraceList::TakeThemeColours()
{
    // Errors in the theme's error colour, retries on a tint of its warning
    // colour, late replies in a dimmed text colour; each checked against
    // the background it is drawn on, so that it reads in a dark theme too.
    m_base = theme::Base();
    m_text = theme::Text();
    m_rule = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const wxColour& base = m_base;
    const wxColour& text = m_text;
    const wxColour error = theme::Named("error_color", wxColour(190, 0, 0));
    const wxColour retryBack = theme::Mix(base, theme::Named("warning_color", wxColour(245, 194, 17)), 0.3);
    m_error.SetTextColour(theme::Readable(error, base));
    m_errorRetry.SetTextColour(theme::Readable(error, retryBack));
    m_errorRetry.SetBackgroundColour(retryBack);
    m_retry.SetBackgroundColour(retryBack);
    m_retry.SetTextColour(theme::Readable(text, retryBack));
    m_late.SetTextColour(theme::Readable(theme::Mix(text, base, 0.45), base));
}

const wxItemAttr& CTraceWindow::TraceList::MarkAttr(Mark mark) const
{
    switch (mark) {
    case Mark::Error: return m_error;
    case Mark::ErrorRetry: return m_errorRetry;
    case Mark::Retry: return m_retry;
    case Mark::Late: break;
    }
    return m_late;
}

int CTraceWindow::TraceList::ColumnsWidth() const
{
    int width = 0;
    for (int w : m_widths)
        width += w;
    return width;
}

int CTraceWindow::TraceList::RowHeight() const
{
    return GetCharHeight() + GetCharHeight() / 2 + 4;
}

int CTraceWindow::TraceList::CharHeight() const
{
    // Asked of Pango once per font, not for every row drawn or counted.
    if (!m_charHeightFont.IsSameAs(GetFont())) {
        m_charHeightFont = GetFont();
        m_charHeight = GetCharHeight();
    }
    return m_charHeight;
}

int CTraceWindow::TraceList::LineHeight() const
{
    // The text with a little room above and below, and the rule under it.
    return CharHeight() + 6;
}

wxString CTraceWindow::TraceList::OnGetItemText(long item, long column) const
{
    const auto& rows = m_owner->Rows();
    if (item < 0 || size_t(item) >= rows.size())
        return wxString();
    const Row& row = rows[size_t(item)];
    std::string text;
    CellText(row, ToFrame(row), int(column), text);
    return wxString::FromUTF8(text);
}

wxItemAttr* CTraceWindow::TraceList::OnGetItemAttr(long item) const
{
    const auto& rows = m_owner->Rows();
    if (item < 0 || size_t(item) >= rows.size())
        return nullptr;
    const Row& row = rows[size_t(item)];
    // The order decides the colour: an error on a second attempt gets red on yellow, while a late
    // reply stays grey whatever its attempt number.
    if (IsError(row))
        return row.attempt > 1 ? &m_errorRetry : &m_error;
    if (row.kind == VESK_TRACE_LATE)
        return &m_late;
    if (row.attempt > 1)
        return &m_retry;
    // Null means the default look. The other results point to members, because wxWidgets uses the
    // attribute after the return and does not delete it.
    return nullptr;
}
