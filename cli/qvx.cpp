// qvx: QVX Configuration's operations from a command line, for a bench of
// gateways or a nightly check. No window and no display: the same engine,
// transfer steps and texts as the window, driven by CHeadlessHost, one per
// port, every port of a command at once (cli/PortBench).
#include "cli/CConsoleBoxes.h"
#include "cli/Console.h"
#include "cli/Json.h"
#include "cli/PortBench.h"
#include "config/HartCodes.h"
#include "cli/QvxHistory.h"
#include "config/SettingsFile.h"
#include "engine/CHeadlessHost.h"
#include "engine/MonitorLog.h"
#include "engine/RecordCheck.h"
#include "engine/StatusTexts.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"
#include "platform/MonotonicClock.h"
#include "platform/StandardOutput.h"
#include "platform/com/Com.h"
#include "ports/PortsFolder.h"
#include "report/CairoSheet.h"
#include "report/ConfigurationReport.h"
#include "report/RecordFields.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit status: the worst of the ports.
enum Exit : int {
    EXIT_DONE = 0,
    EXIT_REFUSED = 1,
    EXIT_USAGE = 2,
    EXIT_COMMUNICATION = 3,
    // 4, EXIT_INCOMPLETE (cli/QvxHistory.h): the gateway holds, or may hold, an incomplete configuration
};

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::vector<unsigned> ports;
    std::string output;   // upload -o
    std::string pdf;
    std::string csv;
    bool json = false;
    bool yes = false;
    bool quiet = false;
    bool keepGoing = false;
    long cycles = -1;
    double seconds = -1;
    int plv = 1;          // 3 for both
    unsigned jobs = 0;    // 0: every port at once
    bool noHistory = false;
    bool acceptIncomplete = false;
    HistoryCommand history;   // qvx history: its words and options
};

// Set by SIGINT, SIGTERM (and during a download SIGHUP): a monitor ends
// after its cycle, a download at its next step as the window's Stop does.
std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int)
{
    g_stopRequested = true;
}

void Err(const wxString& text)
{
    console::Error(text);
}

int Usage(const wxString& why, bool history)
{
    if (!why.empty())
        Err("qvx: " + why);
    if (history)
        console::Error(wxString::FromUTF8(HistoryUsage()).BeforeLast('\n'));
    else
        Err(ResString(IDS_CLI_SHORT_USAGE));
    return EXIT_USAGE;
}

// A value as a usage error names it.
wxString Named(const std::string& value)
{
    return value.empty() ? wxString("\"\"") : wxString::FromUTF8(value);
}

// "1,3-5" into its port numbers; false for anything else. A port named
// twice is kept once, where it was first named.
bool AddPorts(const std::string& list, std::vector<unsigned>& ports)
{
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const auto number = [](const std::string& text, unsigned& value) {
            value = static_cast<unsigned>(cmdline::WholeNumber(text, 1, 255).value_or(0));
            return value != 0;
        };
        unsigned first = 0;
        unsigned last = 0;
        if (dash == std::string::npos) {
            if (!number(item, first))
                return false;
            last = first;
        } else if (!number(item.substr(0, dash), first) || !number(item.substr(dash + 1), last) || last < first) {
            return false;
        }
        for (unsigned port = first; port <= last; ++port)
            if (std::find(ports.begin(), ports.end(), port) == ports.end())
                ports.push_back(port);
        at = comma + 1;
    }
    return true;
}

// The port the window would use: its stored setting, 1 when there is none.
unsigned StoredPort()
{
    const wxString path = wxString::FromUTF8(SettingsFile(ResString(IDS_APP_NAME).utf8_string()));
    if (path.empty() || !wxFileName::FileExists(path))
        return 1;
    wxFileConfig settings(wxString(), wxString(), path, wxString(), wxCONFIG_USE_LOCAL_FILE);
    const long port = settings.ReadLong("Communications/Comm Port", 1);
    return port >= 1 && port <= 255 ? static_cast<unsigned>(port) : 1;
}

wxString FileName(const std::string& path)
{
    return wxFileName(wxString::FromUTF8(path)).GetFullName();
}

std::string PortFile(const std::string& pattern, unsigned port)
{
    std::string path = pattern;
    if (const auto at = path.find("{port}"); at != std::string::npos)
        path.replace(at, 6, std::to_string(port));
    return path;
}

// JSON: a field's value by its kind.
std::string FieldJson(const FieldWords& field)
{
    switch (field.kind) {
    case FieldKind::Number: return JsonNumber(field.number);
    case FieldKind::YesNo: return field.number != 0 ? "true" : "false";
    case FieldKind::Choice:
    case FieldKind::Text: break;
    }
    return JsonString(field.value);
}

std::string FieldsJson(const CQVXConfigurationRecord& record)
{
    JsonObject fields;
    for (const FieldWords& field : RecordFieldWords(record)) {
        const std::string key = field.key.utf8_string();
        if (field.kind == FieldKind::Number)
            fields.Real(key.c_str(), field.number);
        else
            fields.Raw(key.c_str(), FieldJson(field));
    }
    return fields.Text();
}

// The programmed date as ISO 8601, or null when the device holds no date.
std::string ProgrammedDateJson(const CQVXConfigurationRecord& r)
{
    const int year = r.m_nProgYear + 1900;
    if (r.m_nProgMonth < 1 || r.m_nProgMonth > 12 || r.m_nProgDay < 1 || r.m_nProgDay > 31 || year < 1970)
        return "null";
    return JsonString(wxString::Format("%04d-%02d-%02d", year, r.m_nProgMonth, r.m_nProgDay));
}

// The identity of the device as the panel shows it, for JSON.
void AddDeviceIdentity(JsonObject& object, const CQVXConfigurationRecord& r)
{
    object.Number("device_id", static_cast<std::int32_t>(r.m_dwDeviceId))
        .String("hardware_revision", wxString::Format("%d.%d", r.m_wHwRevision >> 8, r.m_wHwRevision & 0xFF))
        .String("software_revision", wxString::Format("%d.%d.%02d", (r.m_dwFwRevision >> 16) & 0xFF,
                                                      (r.m_dwFwRevision >> 8) & 0xFF, r.m_dwFwRevision & 0xFF))
        .Raw("programmed_date", ProgrammedDateJson(r));
}

void PrintFields(CPortTask& t, const CQVXConfigurationRecord& record)
{
    for (const FieldWords& field : RecordFieldWords(record))
        t.Out(field.name + ": " + field.value);
}

// The PLV Information text with one blank where its columns are tabbed.
wxString PLVInformationLines(const wxString& text)
{
    wxString lines = ConsoleText(text);
    // Each pass halves a run of tabs, so it repeats until Replace finds none: four become two,
    // then one. The next step folds a blank and the tab after it into one blank.
    while (lines.Replace("\t\t", "\t"))
        ;
    lines.Replace(" \t", " ");
    lines.Replace("\t", " ");
    return lines;
}

// One host per port, with its boxes: every message after the port's name,
// a transfer's failure followed by where and why, kept for a JSON error.
struct Session {
    explicit Session(CPortTask& task) : task(task), host(task.Port())
    {
        boxes.say = [&task](const wxString& text) { task.Err(text); };
        boxes.detail = [this] { return host.FailureDetail(); };
        host.progress = [&task](int percent, const wxString& status, const wxString& step) {
            task.Progress(percent, status, step);
        };
    }
    // A message of the command line's own, said and kept like a box's.
    void Say(const wxString& text)
    {
        task.Err(text);
        boxes.Keep(text);
    }
    CPortTask& task;
    CHeadlessHost host;
    CConsoleBoxes boxes;
    bool printedJson = false;   // the port's one JSON object is out
};

// The window's Upload into the host's record; false when it failed.
bool Upload(Session& s)
{
    s.host.OnUpload();
    s.host.Run();
    return !s.host.Failed();
}

int RunUpload(Session& s, const Options& o)
{
    if (!Upload(s))
        return EXIT_COMMUNICATION;
    // What the window's Save writes after that Upload: the record as the
    // pages hand it back.
    TakeRecordAsPages(s.host.record);
    const std::string path = o.output.empty() ? std::string() : PortFile(o.output, s.task.Port());
    if (!path.empty()) {
        if (!s.host.record.WriteFile(path))
            return EXIT_REFUSED;
        if (!o.quiet && !o.json)
            s.Say(FormatResString(IDS_CLI_WRITTEN, wxString::FromUTF8(path)));
    }
    if (o.json) {
        JsonObject object;
        object.Number("port", s.task.Port()).Raw("file", path.empty() ? "null" : JsonString(wxString::FromUTF8(path)));
        AddDeviceIdentity(object, s.host.record);
        s.task.Out(object.Raw("fields", FieldsJson(s.host.record)).Number("status", EXIT_DONE).Text());
        s.printedJson = true;
    } else if (path.empty()) {
        s.task.Out(ConsoleText(DeviceInfoText(s.host.record)));
        PrintFields(s.task, s.host.record);
    }
    return EXIT_DONE;
}

int RunDownload(Session& s, const Options& o)
{
    if (!s.host.record.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    const std::vector<wxString> refusals = DownloadRefusals(s.host.record);
    if (!refusals.empty()) {
        for (const wxString& text : refusals)
            s.Say(text);
        s.Say(ResString(IDS_CLI_DOWNLOAD_REFUSED));
        return EXIT_REFUSED;
    }
    bool declined = false;
    s.boxes.answer = [&](const wxString& question) {
        if (o.yes)
            return IDYES;
        if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) {
            s.Say(ResString(IDS_CLI_NEEDS_YES));
            declined = true;
            return IDNO;
        }
        // One question on the terminal at a time, its port before it.
        const auto held = console::Hold();
        wxString shown = question;
        shown.Replace("\n", " ");
        console::ClearProgress();
        std::fprintf(stderr, "%s%s [y/N] ", s.task.Prefix().utf8_str().data(), shown.utf8_str().data());
        std::fflush(stderr);
        std::string reply;
        std::getline(std::cin, reply);
        const bool yes = !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
        declined = !yes;
        return yes ? IDYES : IDNO;
    };
    s.host.stopWanted = [] { return g_stopRequested.load(); };
    s.host.OnDownload();
    if (declined)
        return EXIT_REFUSED;
    s.host.Run();
    int status = EXIT_DONE;
    if (s.host.Failed()) {
        // The window's Stop said its own words; a failure after the update
        // flag went on is told here.
        if (s.host.DeviceLeftIncomplete() && !s.host.Stopped())
            s.Say(ResString(IDS_CLI_INCOMPLETE));
        status = s.host.DeviceLeftIncomplete() ? EXIT_INCOMPLETE : EXIT_COMMUNICATION;
    } else if (s.host.Stopped()) {
        s.Say(ResString(IDS_CLI_DOWNLOAD_NOT_BEGUN));
        status = EXIT_REFUSED;
    }
    if (o.json && status == EXIT_DONE) {
        s.task.Out(JsonObject()
                       .Number("port", s.task.Port())
                       .String("file", wxString::FromUTF8(o.files[0]))
                       .Number("status", status)
                       .Text());
        s.printedJson = true;
    }
    return status;
}

int RunCompare(Session& s, const Options& o)
{
    CQVXConfigurationRecord file;
    if (!file.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    s.host.m_historyOperation = HistoryOperation::Compare;
    // The device's values as they are: nothing is corrected.
    s.host.correctRecord = false;
    if (!Upload(s))
        return EXIT_COMMUNICATION;
    const std::vector<FieldDifference> differences = CompareRecords(file, s.host.record);
    const int status = differences.empty() ? EXIT_DONE : EXIT_REFUSED;
    if (o.json) {
        std::string list = "[";
        for (const FieldDifference& d : differences)
            list += (list.size() > 1 ? "," : "") + JsonObject()
                                                       .String("field", d.name)
                                                       .String("key", d.key)
                                                       .Raw("file", FieldJson(d.file))
                                                       .Raw("device", FieldJson(d.device))
                                                       .Text();
        s.task.Out(JsonObject()
                       .Number("port", s.task.Port())
                       .String("file", wxString::FromUTF8(o.files[0]))
                       .Bool("equal", differences.empty())
                       .Raw("differences", list + "]")
                       .Number("status", status)
                       .Text());
        s.printedJson = true;
    } else {
        for (const FieldDifference& d : differences) {
            wxString line = ResString(IDS_CLI_DIFFERENCE);
            line.Replace("%3", d.deviceValue);
            line.Replace("%2", d.fileValue);
            line.Replace("%1", d.name);
            s.task.Out(line);
        }
    }
    return status;
}

// A module's HART identity as JSON: null, with the window's words as its
// status, when the module is disabled, silent or could not be read.
void AddModuleIdentity(JsonObject& object, const CHeadlessHost& h, int m)
{
    const std::string key = m == 0 ? "plv1" : "plv2";
    if (!h.m_bModuleIdentityRead[m]) {
        object.Null(key.c_str()).String((key + "_status").c_str(), OneLineText(ConsoleText(h.plvInformation[m])));
        return;
    }
    const std::uint8_t* b = h.m_abModuleIdentity[m];
    object.Raw(key.c_str(), JsonObject()
                                .String("manufacturer", wxString::FromUTF8(ManufacturerName(b[0])))
                                .String("device", wxString::FromUTF8(DeviceTypeName(b[0], b[1])))
                                .Number("device_id", b[2] * 65536 + b[3] * 256 + b[4])
                                .Number("software_revision", b[5])
                                .Number("hardware_revision", b[6] >> 3)
                                .Text());
}

int RunIdentity(Session& s, const Options& o)
{
    CHeadlessHost& h = s.host;
    // The identity reads of an Upload, then the window's PLV Information.
    if (!h.CheckDevice() || !h.ReadIdentity() || !h.ReadTag()) {
        // Outside an operation the engine shows no failure box of its own.
        s.Say(h.FailureDetail());
        return EXIT_COMMUNICATION;
    }
    h.OnPLVInformation();
    const wxString tag = PanelTagText(h.record.m_szTag);
    const wxString bad = ResString(IDS_COMM_BAD);
    const bool failed = h.plvInformation[0] == bad || h.plvInformation[1] == bad;
    if (failed)
        s.Say(h.FailureDetail());
    const int status = failed ? EXIT_COMMUNICATION : EXIT_DONE;
    if (o.json) {
        JsonObject object;
        object.Number("port", s.task.Port());
        AddDeviceIdentity(object, h.record);
        wxString trimmed = tag;
        trimmed.Trim(true);
        object.String("tag", trimmed);
        AddModuleIdentity(object, h, 0);
        AddModuleIdentity(object, h, 1);
        s.task.Out(object.Number("status", status).Text());
        s.printedJson = true;
    } else {
        s.task.Out(ConsoleText(DeviceInfoText(h.record)));
        s.task.Out(FormatResString(IDS_CLI_TAG, tag));
        for (int m = 0; m < 2; ++m) {
            s.task.Out(ResString(m == 0 ? IDS_PLV1 : IDS_PLV2));
            wxString text = PLVInformationLines(h.plvInformation[m]);
            text.Replace("\n", "\n  ");
            s.task.Out("  " + text);
        }
    }
    return status;
}

// A module that was not read adds no values and an error goes last, so a failed cycle can be as
// short as its time, status and error text.
wxString CycleLine(const MonitorSample& sample)
{
    wxString line = IsoLocalTime(sample.time) + "  " + sample.deviceStatus;
    for (int m = 0; m < 2; ++m)
        if (!sample.plvStatus[m].empty())
            line += "; " + sample.plvStatus[m];
    for (int m = 0; m < 2; ++m) {
        if (!sample.read[m])
            continue;
        line += wxString::Format("  PLV %d:", m + 1);
        // Channels count from 0, though modules are shown from 1. The mask 0xBE leaves out bits 0
        // and 6, so a status of 0x41 shows the bare value, while 0x02 adds its words in brackets.
        for (int k = 0; k < 16; ++k)
            line += wxString::Format(" %d=", k) + wxString::FromCDouble(double(sample.values[m][k]), 3) +
                    ((sample.status[m][k] & 0xBE) ? "(" + ChannelStatusWords(sample.status[m][k]) + ")" : "");
    }
    if (!sample.error.empty())
        line += "  " + sample.error;
    return line;
}

std::string CycleJson(unsigned port, const MonitorSample& sample)
{
    JsonObject object;
    object.Number("port", port).String("time", IsoLocalTime(sample.time));
    const auto orNull = [](bool valid, const wxString& text) { return valid ? JsonString(text) : "null"; };
    object.Raw("device_status", orNull(sample.statusValid, sample.deviceStatus));
    object.Raw("plv1_status", orNull(sample.statusValid && !sample.plvStatus[0].empty(), sample.plvStatus[0]));
    object.Raw("plv2_status", orNull(sample.statusValid && !sample.plvStatus[1].empty(), sample.plvStatus[1]));
    for (int m = 0; m < 2; ++m) {
        std::string channels = "null";
        if (sample.read[m]) {
            channels = "[";
            for (int k = 0; k < 16; ++k)
                channels += (k ? "," : "") + JsonObject()
                                                 .Float("value", sample.values[m][k])
                                                 .Number("status_word", sample.status[m][k])
                                                 .String("status", ChannelStatusWords(sample.status[m][k]))
                                                 .Text();
            channels += "]";
        }
        object.Raw(m == 0 ? "plv1" : "plv2", channels);
    }
    object.Raw("error", orNull(!sample.error.empty(), sample.error));
    object.Number("status", sample.error.empty() ? EXIT_DONE : EXIT_COMMUNICATION);
    return object.Text();
}

// While monitoring goes on after a failed cycle: sleeps `seconds`, cut
// short by a stop, the end of the time given, or the device file the port
// reaches changing (an adapter plugged in again, whichever ttyUSB it got).
void PauseAfterFailure(unsigned port, double seconds, const std::function<bool()>& over)
{
    const std::string dir = PortsDirectory();
    const std::string before = DeviceOfCom(dir, port);
    const monotonic::Deadline until(static_cast<int64_t>(seconds * 1000));
    while (!until.Passed() && !over()) {
        COperationEngine::PumpMessages(100);
        if (const std::string now = DeviceOfCom(dir, port); !now.empty() && now != before)
            return;
    }
}

int RunMonitor(Session& s, const Options& o)
{
    CHeadlessHost& h = s.host;
    const unsigned port = s.task.Port();
    h.shownPLV = o.plv;
    CMonitorCsvLog log;
    if (!o.csv.empty() && !log.Open(PortFile(o.csv, port))) {
        s.Say(FormatResString(IDS_LOG_CSV_FAILED, wxString::FromUTF8(PortFile(o.csv, port)),
                              wxString::FromUTF8(log.ErrorText())));
        return EXIT_REFUSED;
    }
    const int64_t startedMs = monotonic::NowMs();
    long cycles = 0;
    bool logFailed = false;
    bool anyFailed = false;
    // The pause after a failed cycle doubles while the gateway stays silent.
    constexpr double kFirstPause = 1;
    constexpr double kLongestPause = 60;
    double pause = kFirstPause;
    const auto over = [&] {
        const double elapsed = double(monotonic::NowMs() - startedMs) / 1000.0;
        return g_stopRequested || (o.cycles > 0 && cycles >= o.cycles) || (o.seconds >= 0 && elapsed >= o.seconds);
    };
    h.cycleDone = [&](const wxString& failure) {
        const wxString errors = s.boxes.TakeErrors();
        const MonitorSample sample =
            h.TakeMonitorSample(o.plv, failure.empty() ? wxString() : errors.empty() ? failure : errors);
        if (log.IsOpen() && !log.Append(sample))
            logFailed = true;
        if (o.json)
            s.task.Out(wxString::FromUTF8(CycleJson(port, sample)));
        else if (o.csv.empty() || !o.quiet)
            s.task.Out(CycleLine(sample));
        ++cycles;
        if (failure.empty())
            pause = kFirstPause;
        // Stop ends after the cycle just completed, as the window's Stop does;
        // so does an output that nobody reads any more (a pipe into head).
        if (over() || std::ferror(stdout))
            h.OnStop();
    };
    for (;;) {
        h.OnMonitor();
        h.Run();
        if (!h.Failed())
            break;
        anyFailed = true;
        if (!o.keepGoing || over())
            break;
        if (!o.quiet)
            s.task.Err(FormatResString(IDS_CLI_NEXT_CYCLE, wxString::Format("%g", pause)));
        PauseAfterFailure(port, pause, over);
        pause = std::min(pause * 2, kLongestPause);
        if (over())
            break;
    }
    // Going on after a failed cycle does not hide it: the night had one.
    const bool failed = anyFailed;
    const bool closed = log.Close();
    if (logFailed || !closed) {
        s.Say(FormatResString(IDS_LOG_CSV_FAILED, wxString::FromUTF8(log.Path()),
                              wxString::FromUTF8(log.ErrorText())));
        return failed ? EXIT_COMMUNICATION : EXIT_REFUSED;
    }
    // Its rows were its objects.
    s.printedJson = cycles > 0;
    return failed ? EXIT_COMMUNICATION : EXIT_DONE;
}

int RunShow(const Options& o)
{
    CQVXConfigurationRecord record;
    if (!record.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    if (o.json) {
        console::Output(JsonObject()
                            .String("file", wxString::FromUTF8(o.files[0]))
                            .Raw("fields", FieldsJson(record))
                            .Text() +
                        "\n");
    } else {
        std::string text;
        for (const FieldWords& field : RecordFieldWords(record))
            text += (field.name + ": " + field.value).utf8_string() + "\n";
        console::Output(text);
    }
    return EXIT_DONE;
}

// The report's file must be a file of its own: not a folder, a FIFO or a
// device, and not the configuration file under another name.
bool ReportFileAllowed(const std::string& input, const std::string& output)
{
    struct stat in {};
    struct stat out {};
    // Nothing at the path yet is the usual case; any other failure of stat is left for the writing
    // to report.
    if (stat(output.c_str(), &out) != 0)
        return true;
    if (!S_ISREG(out.st_mode)) {
        Err(FormatResString(IDS_NOT_A_FILE, wxString::FromUTF8(output)));
        return false;
    }
    // Device and inode together identify a file, which catches hard links, symbolic links and
    // other spellings that comparing paths would miss. Writing the PDF there would destroy the
    // configuration being reported.
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        Err(FormatResString(IDS_OUTPUT_IS_INPUT, wxString::FromUTF8(output)));
        return false;
    }
    return true;
}

int RunReport(const Options& o)
{
    if (!ReportFileAllowed(o.files[0], o.pdf))
        return EXIT_REFUSED;
    CQVXConfigurationRecord record;
    if (!record.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    // The record as the window's report shows it: taken through the pages
    // and the range check, each correction told.
    TakeRecordAsPages(record);
    CorrectRecord(record, [](CheckedField, const wxString& message) {
        if (!message.empty())
            Err(message);
    });
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const wxString name = FileName(o.files[0]);
    const int err = WriteReportPdf(o.pdf, ComposeReport(record, name, local), LocalePaper(),
                                   ResString(IDS_REPORT_TITLE) + ": " + name, ResString(IDS_APP_NAME));
    if (err != 0) {
        Err(FormatResString(IDS_PDF_WRITE_FAILED, wxString::FromUTF8(o.pdf), wxString::FromUTF8(WriteFailureReason(o.pdf, err))));
        return EXIT_REFUSED;
    }
    if (!o.quiet)
        Err(FormatResString(IDS_CLI_WRITTEN, wxString::FromUTF8(o.pdf)));
    return EXIT_DONE;
}

// The commands: how many files each takes (-1: words of its own) and
// whether it reads a device.
struct Shape {
    const char* command;
    int files;
    bool device;
};
constexpr Shape kShapes[] = {
    {"upload", 0, true}, {"download", 1, true}, {"compare", 1, true}, {"identity", 0, true},
    {"monitor", 0, true}, {"show", 1, false},   {"report", 1, false}, {"history", -1, false},
};

// Every option, one row each: its names, whether it takes a value, the
// commands it belongs to, split by commas ("device": every command that
// reads a device; "history show": that history command; nullptr: every
// command) and what it
// does with its value (a usage error's text, or empty).
struct OptionRow {
    const char* name;
    char letter;
    bool value;
    const char* commands;
    wxString (*take)(Options& o, const std::string& value);
};

const OptionRow kOptions[] = {
    {"port", 'p', true, "device",
     [](Options& o, const std::string& v) -> wxString {
         return AddPorts(v, o.ports) ? "" : "--port takes port numbers from 1 to 255: 3, 1,3-5; not " + Named(v);
     }},
    {"jobs", 'j', true, "device",
     [](Options& o, const std::string& v) -> wxString {
         const std::optional<long long> jobs = cmdline::WholeNumber(v, 1, 255);
         if (!jobs)
             return "--jobs takes a whole number from 1 to 255, not " + Named(v);
         o.jobs = static_cast<unsigned>(*jobs);
         return "";
     }},
    {"output", 'o', true, "upload,history show",
     [](Options& o, const std::string& v) -> wxString {
         o.output = v;
         o.history.output = v;
         return "";
     }},
    {"pdf", 0, true, "report",
     [](Options& o, const std::string& v) -> wxString {
         o.pdf = v;
         return "";
     }},
    {"csv", 0, true, "monitor",
     [](Options& o, const std::string& v) -> wxString {
         o.csv = v;
         return "";
     }},
    {"cycles", 0, true, "monitor",
     [](Options& o, const std::string& v) -> wxString {
         const std::optional<long long> cycles = cmdline::WholeNumber(v, 1, std::numeric_limits<long>::max());
         o.cycles = static_cast<long>(cycles.value_or(-1));
         return cycles ? "" : "--cycles takes a whole number of at least 1, not " + Named(v);
     }},
    {"seconds", 0, true, "monitor",
     [](Options& o, const std::string& v) -> wxString {
         // Written out in decimal: no inf, no nan, no hex, and no more than
         // a millisecond clock holds.
         const std::optional<double> seconds = cmdline::DecimalNumber(v, 0, 1e12);
         o.seconds = seconds.value_or(-1);
         return seconds ? "" : "--seconds takes a number of seconds, not " + Named(v);
     }},
    {"plv", 0, true, "monitor",
     [](Options& o, const std::string& v) -> wxString {
         if (v != "1" && v != "2" && v != "both")
             return "--plv takes 1, 2 or both, not " + Named(v);
         o.plv = v == "both" ? 3 : std::stoi(v);
         return "";
     }},
    {"keep-going", 'k', false, "monitor",
     [](Options& o, const std::string&) -> wxString {
         o.keepGoing = true;
         return "";
     }},
    {"json", 0, false, "show,upload,download,compare,identity,monitor,history",
     [](Options& o, const std::string&) -> wxString {
         o.json = true;
         o.history.json = true;
         return "";
     }},
    {"yes", 'y', false, "download",
     [](Options& o, const std::string&) -> wxString {
         o.yes = true;
         return "";
     }},
    {"quiet", 'q', false, "device,show,report",
     [](Options& o, const std::string&) -> wxString {
         o.quiet = true;
         return "";
     }},
    {"no-history", 0, false, nullptr,
     [](Options& o, const std::string&) -> wxString {
         o.noHistory = true;
         return "";
     }},
    {"accept-incomplete", 0, false, nullptr,
     [](Options& o, const std::string&) -> wxString {
         o.acceptIncomplete = true;
         return "";
     }},
    {"device", 0, true, "history",
     [](Options& o, const std::string& v) -> wxString {
         o.history.device = v;
         return "";
     }},
    {"tag", 0, true, "history",
     [](Options& o, const std::string& v) -> wxString {
         o.history.tag = v;
         return "";
     }},
    {"since", 0, true, "history",
     [](Options& o, const std::string& v) -> wxString {
         o.history.since = v;
         return "";
     }},
};

// `command` is a command's name, or "history show" and "history diff".
bool BelongsTo(const OptionRow& row, const std::string& command, bool device)
{
    if (!row.commands)
        return true;
    const std::string list = std::string(",") + row.commands + ",";
    return (device && list.find(",device,") != std::string::npos) ||
           list.find("," + command + ",") != std::string::npos;
}

// Reads the words after the program's name; a usage error's text, or
// empty. `stop` is set for --help and --version.
wxString Parse(int argc, char** argv, Options& o, bool& stop)
{
    stop = false;
    std::vector<cmdline::Option> table;
    for (const OptionRow& row : kOptions)
        table.push_back({row.name, row.letter, row.value});
    const cmdline::Reading reading = cmdline::Read(std::vector<std::string>(argv + 1, argv + argc), table);
    std::vector<std::string> words;
    for (const cmdline::Item& item : reading.items)
        if (item.IsWord())
            words.push_back(item.value);
    o.command = words.empty() ? std::string() : words[0];
    if (reading.help) {
        std::fputs(o.command == "history" ? HistoryUsage() : ResString(IDS_CLI_USAGE).utf8_str().data(), stdout);
        stop = true;
        return wxString();
    }
    if (reading.version) {
        std::printf("qvx %s\n", QVX_VERSION);
        stop = true;
        return wxString();
    }
    switch (reading.problem) {
    case cmdline::Reading::Problem::None: break;
    case cmdline::Reading::Problem::MissingValue: return wxString::FromUTF8(reading.word) + " takes a value";
    default: return wxString::FromUTF8(reading.Message());
    }

    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (o.command == s.command)
            shape = &s;
    if (o.command.empty())
        return "no command";
    if (!shape)
        return "unknown command " + wxString::FromUTF8(o.command);
    o.files.assign(words.begin() + 1, words.end());
    // The history's own command: the words after "history" begin with it.
    std::string command = o.command;
    if (o.command == "history") {
        o.history.words = o.files;
        if (!o.files.empty() && o.files[0] != "show" && o.files[0] != "diff")
            return "unknown history command " + Named(o.files[0]);
        if (!o.files.empty())
            command = "history " + o.files[0];
    }
    for (const cmdline::Item& item : reading.items) {
        if (item.IsWord())
            continue;
        const OptionRow& row = kOptions[item.option];
        if (!BelongsTo(row, command, shape->device))
            return command.rfind("history", 0) == 0
                       ? "unknown " + command + " option " + item.spelling
                       : wxString::FromUTF8(item.spelling) + " does not belong to " + o.command;
        if (const wxString why = row.take(o, item.value); !why.empty())
            return why;
    }
    if (o.command != "history" && static_cast<int>(o.files.size()) != shape->files) {
        if (!shape->files)
            return o.command + " takes no file, not " + Named(o.files[0]);
        return o.files.empty() ? o.command + " takes one configuration file"
                               : o.command + " takes one configuration file, not also " + Named(o.files[1]);
    }
    if (o.command == "report" && o.pdf.empty())
        return "report needs --pdf OUT.pdf";
    if (o.cycles > 0 && o.seconds >= 0)
        return "--cycles or --seconds, not both";
    if (shape->device && o.ports.empty())
        o.ports.push_back(StoredPort());
    if (o.ports.size() > 1) {
        for (const std::string* name : {&o.output, &o.csv})
            if (!name->empty() && name->find("{port}") == std::string::npos)
                return "with several ports, name each port's file with {port}";
    }
    return wxString();
}

// One port's command, with its one JSON object when it failed before it
// printed one.
int RunPort(CPortTask& task, const Options& o)
{
    Session s(task);
    int status = EXIT_DONE;
    if (o.command == "upload")
        status = RunUpload(s, o);
    else if (o.command == "download")
        status = RunDownload(s, o);
    else if (o.command == "compare")
        status = RunCompare(s, o);
    else if (o.command == "identity")
        status = RunIdentity(s, o);
    else
        status = RunMonitor(s, o);
    if (o.json && !s.printedJson) {
        wxString error = OneLineText(s.boxes.TakeErrors());
        if (error.empty())
            error = s.host.m_strProgramStatus;
        task.Out(wxString::FromUTF8(
            JsonObject().Number("port", task.Port()).String("error", error).Number("status", status).Text()));
    }
    return status;
}

// A port whose turn came after a stop: it never began.
int SkipPort(CPortTask& task, const Options& o)
{
    const wxString text = ResString(o.command == "download" ? IDS_CLI_DOWNLOAD_NOT_BEGUN : IDS_CLI_NOT_BEGUN);
    task.Err(text);
    if (o.json)
        task.Out(wxString::FromUTF8(
            JsonObject().Number("port", task.Port()).String("error", text).Number("status", EXIT_REFUSED).Text()));
    return EXIT_REFUSED;
}

void CatchStopSignals(const std::vector<int>& signals, int flags)
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals)
        sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    WatchStandardOutput("qvx");
    // A reader that goes away (a pipe into head) is a write error, told and
    // ending with status 1 once the operation under way is through, never a
    // signal that kills a download halfway.
    std::signal(SIGPIPE, SIG_IGN);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::fputs("qvx: the wxWidgets base library could not be initialised\n", stderr);
        return EXIT_REFUSED;
    }
    Options options;
    bool stop = false;
    const wxString usage = Parse(argc, argv, options, stop);
    if (stop)
        return EXIT_DONE;
    if (!usage.empty())
        return Usage(usage, options.command == "history");
    ConfigureHistory(options.noHistory, options.acceptIncomplete);
    if (options.command == "history")
        return RunHistory(options.history);

    // The file's messages, as the window's boxes say them.
    CConsoleBoxes boxes;
    if (options.command == "show")
        return RunShow(options);
    if (options.command == "report")
        return RunReport(options);

    if (options.command == "monitor") {
        // A second Ctrl+C ends the program at once; calls under way go on.
        CatchStopSignals({SIGINT, SIGTERM}, SA_RESETHAND | SA_RESTART);
    } else if (options.command == "download") {
        // A download is never cut: every one of these stops it at its next
        // step, and the message that follows always comes.
        CatchStopSignals({SIGINT, SIGTERM, SIGHUP}, SA_RESTART);
    }
    CPortBench::Settings settings;
    settings.stream = options.command == "monitor";
    settings.headers = options.ports.size() > 1 && !options.json && !settings.stream;
    settings.progress = !options.quiet;
    settings.jobs = options.jobs;
    CPortBench bench(options.ports, settings);
    const std::vector<int> statuses = bench.Run([&](CPortTask& task) { return RunPort(task, options); },
                                                &g_stopRequested,
                                                [&](CPortTask& task) { return SkipPort(task, options); });
    int worst = EXIT_DONE;
    unsigned done = 0;
    unsigned failed = 0;
    unsigned different = 0;
    for (const int status : statuses) {
        worst = std::max(worst, status);
        if (status == EXIT_DONE)
            ++done;
        else if (status == EXIT_REFUSED && options.command == "compare")
            ++different;
        else
            ++failed;
    }
    if (statuses.size() > 1 && !options.quiet && isatty(STDERR_FILENO)) {
        wxString line = ResString(IDS_CLI_SUMMARY);
        line.Replace("%1", wxString::Format("%zu", statuses.size()));
        line.Replace("%2", wxString::Format("%u", done));
        line.Replace("%3", wxString::Format("%u", failed));
        line.Replace("%4", wxString::Format("%u", different));
        Err(line);
    }
    return std::max(worst, HistoryExitStatus());
}
