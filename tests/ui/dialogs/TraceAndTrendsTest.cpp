// The communication trace and trends windows against the simulated QVX: the
// trace of a whole upload frame for frame against what the device received,
// Pause, Clear and Save as Text, errors and retries marked; the trends'
// samples per monitoring pass, legend and autoscale. With QVX_SCREENSHOT_DIR
// set, pictures of both windows at work.
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"
#include "link/TraceLine.h"
#include "ui/pages/CPageHart.h"
#include "ui/dialogs/CTraceWindow.h"
#include "ui/dialogs/CTrendsWindow.h"
#include "res/Resource.h"
#include "ui/kit/ThemeColours.h"

#include <wx/fontutil.h>
#include <wx/headerctrl.h>
#include <wx/menu.h>

#include <gtk/gtk.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <sys/stat.h>

namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void Command(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
}

class TraceAndTrendsTest : public SimulatedQvxProgram {
protected:
    void StartAndUpload()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    }

    CTraceWindow* OpenTrace()
    {
        Command(Frame(), ID_VIEW_COMMUNICATION_TRACE);
        return dynamic_cast<CTraceWindow*>(wxWindow::FindWindowByName("QVXCommunicationTrace", Frame()));
    }

    CTrendsWindow* OpenTrends()
    {
        Command(Frame(), ID_MONITORING_TRENDS);
        return dynamic_cast<CTrendsWindow*>(wxWindow::FindWindowByName("QVXTrends", Frame()));
    }

    static Frames Sent(const CTraceWindow& trace)
    {
        Frames sent;
        for (const CTraceWindow::Row& row : trace.Rows())
            if (row.kind == VESK_TRACE_TX)
                sent.emplace_back(row.bytes.begin(), row.bytes.end());
        return sent;
    }
};

// The start-up upload, traced both in the window and in the VESK_TRACE file:
// every request the device received, in order, each answered at the first try.
TEST_F(TraceAndTrendsTest, FullUploadTraceIsFrameForFrameWhatTheDeviceReceived)
{
    const std::string file = m_home + "/upload-trace.txt";
    setenv("VESK_TRACE", file.c_str(), 1);
    StartAndUpload();
    unsetenv("VESK_TRACE");
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(OpenTrace(), trace);  // the one window, raised again
    trace->Poll();

    const Frames received = sim->ReceivedFrames();
    ASSERT_GT(received.size(), 40u);
    EXPECT_EQ(Sent(*trace), received);
    const auto& rows = trace->Rows();
    ASSERT_EQ(rows.size(), 2 * received.size());
    for (size_t i = 0; i < rows.size(); i += 2) {
        EXPECT_EQ(rows[i + 1].kind, VESK_TRACE_RX) << i;
        EXPECT_EQ(rows[i + 1].code, 0) << i;
        EXPECT_EQ(rows[i + 1].attempt, 1) << i;
        EXPECT_EQ(rows[i].port, 3) << i;
    }
    EXPECT_EQ(trace->List()->GetItemCount(), long(rows.size()));

    // The file says the same, line for line, in the same words as Save as Text.
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(lines[i], FormatTraceLine(CTraceWindow::ToFrame(rows[i]))) << i;
}

// A plain row's cells on the screen are their texts as the list's font
// draws them: the same ink, pixel for pixel, as GTK's own layout of the text
// gives on the theme's base.
TEST_F(TraceAndTrendsTest, RowsShowTheirTextsAsTheFontDrawsThem)
{
    StartAndUpload();
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    trace->Poll();
    RunEventsFor(300);
    CTraceWindow::TraceList* list = trace->List();
    wxWindow* rows = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (!dynamic_cast<wxHeaderCtrl*>(child))
            rows = child;
    ASSERT_NE(rows, nullptr);
    long item = list->GetTopItem();
    while (item < list->GetItemCount() && list->OnGetItemAttr(item))
        ++item;
    ASSERT_LT(item, list->GetItemCount());
    const int height = list->LineHeight();
    const int y = int(item - list->GetTopItem()) * height;
    GdkWindow* window = rows->GTKGetDrawingWindow();
    ASSERT_NE(window, nullptr);
    int x = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        const int width = std::max(list->GetColumnWidth(c) - 10, 0);
        const wxString text = list->OnGetItemText(item, c);
        x += list->GetColumnWidth(c);
        if (width == 0 || x > rows->GetClientSize().x)
            continue;
        const int left = x - list->GetColumnWidth(c) + 3;
        GdkPixbuf* shown = gdk_pixbuf_get_from_window(window, left, y, width, height - 1);
        ASSERT_NE(shown, nullptr);
        // The text as GTK lays it out for this window in the list's font,
        // on a picture made like the window's own.
        cairo_surface_t* picture = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height - 1);
        {
            cairo_t* cr = cairo_create(picture);
            const wxColour base = theme::Base(), fore = theme::Text();
            cairo_set_source_rgb(cr, base.Red() / 255.0, base.Green() / 255.0, base.Blue() / 255.0);
            cairo_paint(cr);
            PangoLayout* layout = gtk_widget_create_pango_layout(rows->GetHandle(), text.utf8_str());
            pango_layout_set_font_description(layout, list->GetFont().GetNativeFontInfo()->description);
            cairo_set_source_rgb(cr, fore.Red() / 255.0, fore.Green() / 255.0, fore.Blue() / 255.0);
            // The time's column is aligned right, the others left.
            int textWidth = 0;
            pango_layout_get_pixel_size(layout, &textWidth, nullptr);
            cairo_move_to(cr, c == 0 ? width - textWidth : 0, (height - 1 - list->CharHeight()) / 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
            cairo_destroy(cr);
        }
        GdkPixbuf* drawn = gdk_pixbuf_get_from_surface(picture, 0, 0, width, height - 1);
        cairo_surface_destroy(picture);
        ASSERT_NE(drawn, nullptr);
        const guchar* got = gdk_pixbuf_read_pixels(shown);
        const int stride = gdk_pixbuf_get_rowstride(shown), channels = gdk_pixbuf_get_n_channels(shown);
        const guchar* want = gdk_pixbuf_read_pixels(drawn);
        const int wantStride = gdk_pixbuf_get_rowstride(drawn), wantChannels = gdk_pixbuf_get_n_channels(drawn);
        const wxColour base = theme::Base();
        const auto apart = [](int r1, int g1, int b1, int r2, int g2, int b2) {
            return std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
        };
        int ink = 0, same = 0;
        for (int py = 0; py < height - 1; ++py)
            for (int px = 0; px < width; ++px) {
                const guchar* p = got + py * stride + px * channels;
                const guchar* w = want + py * wantStride + px * wantChannels;
                const int wr = w[0], wg = w[1], wb = w[2];
                if (apart(wr, wg, wb, base.Red(), base.Green(), base.Blue()) <= 30 &&
                    apart(p[0], p[1], p[2], base.Red(), base.Green(), base.Blue()) <= 30)
                    continue;
                ++ink;
                same += apart(p[0], p[1], p[2], wr, wg, wb) <= 48;
            }
        g_object_unref(shown);
        g_object_unref(drawn);
        EXPECT_GT(ink, 0) << text;
        EXPECT_GE(same * 10, ink * 9) << "column " << c << " '" << text << "': " << same << " of " << ink;
    }
}

// The trace opens clear of the main window's menu bar, and follows the newest
// frame only while the user has not scrolled back to an older one.
TEST_F(TraceAndTrendsTest, TraceOpensClearOfTheMenusAndKeepsAnOlderFrameInView)
{
    StartAndUpload();
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    RunEventsFor(100);
    const wxRect menus = Frame()->GetMenuBar()->GetScreenRect();
    EXPECT_FALSE(trace->GetScreenRect().Intersects(menus))
        << "trace at " << trace->GetScreenRect().x << "," << trace->GetScreenRect().y;

    trace->Poll();
    CTraceWindow::TraceList* list = trace->List();
    const long first = list->GetItemCount();
    ASSERT_GT(first, list->GetCountPerPage() + 1);
    RunEventsFor(50);
    EXPECT_GE(list->GetTopItem() + list->GetCountPerPage(), first);  // the newest in view
    // Made lower, it still shows the newest.
    trace->SetClientSize(trace->GetClientSize().x, trace->GetClientSize().y * 2 / 3);
    RunEventsFor(100);
    EXPECT_GE(list->GetTopItem() + list->GetCountPerPage(), first);

    list->EnsureVisible(0);
    RunEventsFor(50);
    Command(Frame(), ID_TRANSFER_UPLOAD);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    trace->Poll();
    RunEventsFor(50);
    EXPECT_GT(list->GetItemCount(), first);
    EXPECT_EQ(list->GetTopItem(), 0);  // left where the user looked
}

// A poll that scrolls the rows draws them once: the list's bars are no
// overlay whose fading in and out draws the rows at every display frame.
// The polls leave the rows' size alone: each relayout of the window (the
// count's label changes at every poll) once hid the vertical bar and showed
// it again, sizing the rows twice and drawing them whole.
TEST_F(TraceAndTrendsTest, PollsLeaveTheRowsSizeAloneAndAScrollDrawsThemOnce)
{
    StartAndUpload();
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(RunEventsUntil([trace] { return trace->IsShownOnScreen(); }, 2000));
    RunEventsFor(1500);  // the first drawing, and anything fading, is over
    wxWindow* rows = nullptr;
    for (wxWindow* child : trace->List()->GetChildren())
        if (child->HasFlag(wxVSCROLL))
            rows = child;
    ASSERT_NE(rows, nullptr);
    ASSERT_LT(rows->GetClientSize().x, rows->GetSize().x);  // the vertical bar shows
    int paints = 0, sizes = 0;
    rows->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    rows->Bind(wxEVT_SIZE, [&sizes](wxSizeEvent& event) {
        ++sizes;
        event.Skip();
    });
    // Paused over an upload, the list takes its frames at once on Resume.
    trace->SetPaused(true);
    const long top = trace->List()->GetTopItem();
    Command(Frame(), ID_TRANSFER_UPLOAD);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    trace->Poll();
    paints = 0;
    trace->SetPaused(false);
    ASSERT_GT(trace->List()->GetTopItem(), top);
    RunEventsFor(800);
    EXPECT_GE(paints, 1);
    EXPECT_LE(paints, 3);
    EXPECT_EQ(sizes, 0);
}

TEST_F(TraceAndTrendsTest, PauseKeepsCollectingClearEmptiesSaveWritesTheLines)
{
    StartAndUpload();
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    trace->Clear();
    EXPECT_EQ(trace->List()->GetItemCount(), 0);

    // A device that answers the device-type read only at the third try.
    qvxsim::Fault silent{qvxsim::FaultKind::Silence};
    silent.times = 2;
    sim->SetFault(PT_DEVICE_TYPE, silent);
    trace->SetPaused(true);
    Command(Frame(), ID_TRANSFER_UPLOAD);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    trace->Poll();
    EXPECT_EQ(trace->List()->GetItemCount(), 0);  // paused: kept, not shown
    ASSERT_GT(trace->Rows().size(), 6u);
    trace->SetPaused(false);
    EXPECT_EQ(trace->List()->GetItemCount(), long(trace->Rows().size()));

    // The first exchange: two time-outs, then the answer; errors and retries stand out.
    const auto& rows = trace->Rows();
    const uint8_t kinds[] = {VESK_TRACE_TX, VESK_TRACE_TIMEOUT, VESK_TRACE_TX, VESK_TRACE_TIMEOUT, VESK_TRACE_TX,
                             VESK_TRACE_RX};
    const uint8_t attempts[] = {1, 1, 2, 2, 3, 3};
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].kind, kinds[i]) << i;
        EXPECT_EQ(rows[i].attempt, attempts[i]) << i;
        const wxItemAttr* attr = trace->List()->OnGetItemAttr(i);
        const bool marked = kinds[i] == VESK_TRACE_TIMEOUT || attempts[i] > 1;
        EXPECT_EQ(attr != nullptr, marked) << i;
    }
    EXPECT_EQ(trace->List()->OnGetItemText(1, 2), "TIMEOUT");
    EXPECT_EQ(trace->List()->OnGetItemText(1, 4), "code 135, attempt 1");
    EXPECT_EQ(trace->List()->OnGetItemText(0, 3), wxString(TraceHex(CTraceWindow::ToFrame(rows[0]))));
    EXPECT_EQ(trace->List()->OnGetItemAttr(6), nullptr);  // an ordinary exchange

    const std::string saved = m_home + "/saved.txt";
    ASSERT_EQ(trace->SaveText(saved), 0);
    const std::vector<std::string> lines = ReadLines(saved);
    ASSERT_EQ(lines.size(), rows.size());
    EXPECT_EQ(lines[1], FormatTraceLine(CTraceWindow::ToFrame(rows[1])));
    EXPECT_EQ(trace->SaveText(m_home + "/no such folder/saved.txt"), ENOENT);
    // A FIFO is refused before anything opens it: the window never waits for a reader.
    const std::string fifo = m_home + "/trace.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(trace->SaveText(fifo), ENOTSUP);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    trace->Clear();
    EXPECT_TRUE(trace->Rows().empty());
    EXPECT_EQ(trace->List()->GetItemCount(), 0);
}

// One sample per complete pass over the shown module's channels; the value
// axis follows the shown channels while autoscaling and stays put without.
TEST_F(TraceAndTrendsTest, TrendsSampleEachMonitoringPassOfTheShownModule)
{
    for (int k = 0; k < 16; ++k)
        sim->SetFloat(PT_PLV1_VALUE + k, 1.5f * float(k));
    sim->SetFloat(PT_PLV1_VALUE + 3, std::numeric_limits<float>::quiet_NaN());
    StartAndUpload();
    CTrendsWindow* trends = OpenTrends();
    ASSERT_NE(trends, nullptr);
    // With no samples yet, the shortest span shows what comes.
    EXPECT_EQ(trends->Span(), 0);
    ASSERT_TRUE(View()->Pages().m_pageHart->m_plvSheet->SetActivePage(0));
    View()->Engine().OnMonitor();
    const auto& samples = trends->History().Samples(1);
    ASSERT_TRUE(RunEventsUntil([&] { return samples.size() >= 2; }, 20000));
    View()->Engine().OnStop();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 5000));
    EXPECT_TRUE(trends->History().Samples(2).empty());
    EXPECT_EQ(trends->ShownPLV(), 1);
    EXPECT_FLOAT_EQ(samples.back().values[15], 22.5f);
    EXPECT_TRUE(std::isnan(samples.back().values[3]));
    EXPECT_LT(samples.front().time, samples.back().time);

    const double now = samples.back().time;
    trends->Poll(now);
    AxisScale axis = trends->Chart()->ValueAxis();
    EXPECT_LE(axis.first, 0.0);
    EXPECT_GE(axis.last, 22.5);
    for (int k = 0; k < 16; ++k)
        trends->ShowChannel(k, k == 2);  // 3.0 alone
    axis = trends->Chart()->ValueAxis();
    EXPECT_LE(axis.first, 3.0);
    EXPECT_GE(axis.last, 3.0);
    EXPECT_LT(axis.last - axis.first, 2.0);
    trends->SetAutoscale(false);
    trends->ShowChannel(15, true);
    EXPECT_EQ(trends->Chart()->ValueAxis().last, axis.last);
}

TEST(TrendScale, RoundStepsAroundTheValues)
{
    struct Case {
        double low, high;
        double first, step, last;
    };
    const Case cases[] = {
        {0, 22.5, 0, 5, 25},
        {3, 3, 2.7, 0.1, 3.3},     // one value: a band of a tenth of it either side
        {0, 0, -1, 0.5, 1},        // zero: a band of one either side
        {-0.013, 0.042, -0.02, 0.01, 0.05},
        {980, 1020, 980, 5, 1020},
    };
    for (const Case& c : cases) {
        const AxisScale s = NiceScale(c.low, c.high, 8);
        EXPECT_NEAR(s.first, c.first, 1e-9) << c.low << " " << c.high;
        EXPECT_NEAR(s.step, c.step, 1e-9) << c.low << " " << c.high;
        EXPECT_NEAR(s.last, c.last, 1e-9) << c.low << " " << c.high;
    }
}

TEST(TrendHistory, KeepsAnHourAndRangesOverTheShownFiniteValues)
{
    CTrendHistory history;
    float values[16] = {};
    for (int i = 0; i <= 4000; i += 10) {
        values[0] = float(i);
        values[1] = i == 3990 ? std::numeric_limits<float>::infinity() : -float(i);
        history.Add(1, 1000.0 + i, values);
    }
    const auto& samples = history.Samples(1);
    EXPECT_GE(samples.front().time, 5000.0 - CTrendHistory::kKeepSeconds);
    EXPECT_EQ(samples.back().time, 5000.0);
    std::array<bool, 16> shown{};
    shown[1] = true;
    double low = 0, high = 0;
    ASSERT_TRUE(CTrendHistory::ValueRange(samples, 4980.0, shown, &low, &high));
    EXPECT_EQ(low, -4000.0);
    EXPECT_EQ(high, -3980.0);
    shown[1] = false;
    EXPECT_FALSE(CTrendHistory::ValueRange(samples, 0, shown, &low, &high));
}

// Pictures for people: the trace window during an upload with a retry in it,
// and the trends after monitoring drifting channels.
class TraceAndTrendsPictures : public TraceAndTrendsTest {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("QVX_SCREENSHOT_DIR");
        if (!dir || !*dir)
            GTEST_SKIP() << "QVX_SCREENSHOT_DIR names the folder for the pictures";
        m_dir = dir;
        TraceAndTrendsTest::SetUp();
    }
    std::string m_dir;
};

TEST_F(TraceAndTrendsPictures, TraceDuringAnUpload)
{
    StartAndUpload();
    CTraceWindow* trace = OpenTrace();
    ASSERT_NE(trace, nullptr);
    qvxsim::Fault silent{qvxsim::FaultKind::Silence};
    silent.times = 1;
    sim->SetFault(PT_PLV1_VALUE + 5, silent);
    sim->SetFault(PT_ALARM2_DELAY, {qvxsim::FaultKind::BadChecksum, 0, 1, 0, 1});
    Command(Frame(), ID_TRANSFER_UPLOAD);
    ASSERT_TRUE(RunEventsUntil([this] { return sim->RequestCount(PT_ALARM2_DELAY) >= 2; }, 20000));
    Capture(trace, m_dir + "/trace-window.png");
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
}

// Two minutes unless QVX_TRENDS_SECONDS says otherwise (the manual's build takes less).
TEST_F(TraceAndTrendsPictures, TrendsAfterMonitoring)
{
    const char* seconds = std::getenv("QVX_TRENDS_SECONDS");
    const int ms = (seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 125) * 1000;
    sim->FreezeChannels(false);
    StartAndUpload();
    CTrendsWindow* trends = OpenTrends();
    ASSERT_NE(trends, nullptr);
    View()->Engine().OnMonitor();
    RunEventsFor(ms);
    // More than a minute of samples widened the span the window opened on.
    if (ms > 65000) {
        EXPECT_EQ(trends->Span(), 1);
    }
    trends->ShowChannel(7, false);
    trends->SetSpan(0);
    Capture(trends, m_dir + "/trends-1-minute.png");
    trends->SetSpan(1);
    Capture(trends, m_dir + "/trends-10-minutes.png");
    View()->Engine().OnStop();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 5000));
}

}  // namespace
