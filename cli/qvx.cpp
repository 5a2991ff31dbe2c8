// qvx: QVX Configuration's operations from a command line, for a bench of
// gateways or a nightly check. No window and no display: the same engine,
// transfer steps and texts as the window, driven by CHeadlessHost.
#include "cli/CConsoleBoxes.h"
#include "cli/Json.h"
#include "config/SettingsFile.h"
#include "engine/CHeadlessHost.h"
#include "engine/MonitorLog.h"
#include "engine/RecordCheck.h"
#include "engine/StatusTexts.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"
#include "platform/MonotonicClock.h"
#include "platform/StandardOutput.h"
#include "platform/com/Com.h"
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
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit status: the worst of the ports.
enum Exit : int { EXIT_DONE = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2, EXIT_COMMUNICATION = 3 };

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
    long cycles = -1;
    double seconds = -1;
    int plv = 1;          // 3 for both
};

std::atomic<bool> g_stopRequested{false};

void OnInterrupt(int)
{
    g_stopRequested = true;
}

void Out(const wxString& text)
{
    std::fputs(text.utf8_str().data(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Err(const wxString& text)
{
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
}

int Usage(const wxString& why)
{
    if (!why.empty())
        Err("qvx: " + why);
    Err(ResString(IDS_CLI_SHORT_USAGE));
    return EXIT_USAGE;
}

// "1,3-5" into its port numbers; false for anything else.
bool AddPorts(const std::string& list, std::vector<unsigned>& ports)
{
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const auto number = [](const std::string& text, unsigned& value) {
            if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
                return false;
            value = static_cast<unsigned>(std::stoul(text));
            return value >= 1 && value <= 255;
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

void PrintFields(const CQVXConfigurationRecord& record)
{
    for (const FieldWords& field : RecordFieldWords(record))
        Out(field.name + ": " + field.value);
}

std::string FieldsJson(const CQVXConfigurationRecord& record)
{
    JsonObject fields;
    for (const FieldWords& field : RecordFieldWords(record))
        fields.String(field.key.utf8_str(), field.value);
    return fields.Text();
}

// The PLV Information text with one blank where its columns are tabbed.
wxString PLVInformationLines(const wxString& text)
{
    wxString lines = ConsoleText(text);
    while (lines.Replace("\t\t", "\t"))
        ;
    lines.Replace(" \t", " ");
    lines.Replace("\t", " ");
    return lines;
}

// One host per port, with the console's boxes and progress line.
struct Session {
    Session(unsigned port, const Options& options) : host(port)
    {
        if (!options.quiet && isatty(STDERR_FILENO))
            host.progress = [this](int percent, const wxString& status, const wxString& step) {
                boxes.Progress(percent, status, step);
            };
    }
    CHeadlessHost host;
    CConsoleBoxes boxes;
};

// The window's Upload into the host's record; false when it failed.
bool Upload(Session& s)
{
    s.host.OnUpload();
    s.host.Run();
    s.boxes.ClearProgress();
    return !s.host.Failed();
}

int RunUpload(unsigned port, const Options& o)
{
    Session s(port, o);
    if (!Upload(s))
        return EXIT_COMMUNICATION;
    // What the window's Save writes after that Upload: the record as the
    // pages hand it back.
    TakeRecordAsPages(s.host.record);
    if (o.output.empty()) {
        Out(ConsoleText(DeviceInfoText(s.host.record)));
        PrintFields(s.host.record);
        return EXIT_DONE;
    }
    const std::string path = PortFile(o.output, port);
    if (!s.host.record.WriteFile(path))
        return EXIT_REFUSED;
    if (!o.quiet)
        Err(FormatResString(IDS_CLI_WRITTEN, wxString::FromUTF8(path)));
    return EXIT_DONE;
}

int RunDownload(unsigned port, const Options& o)
{
    Session s(port, o);
    if (!s.host.record.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    const std::vector<wxString> refusals = DownloadRefusals(s.host.record);
    if (!refusals.empty()) {
        for (const wxString& text : refusals)
            Err(text);
        Err(ResString(IDS_CLI_DOWNLOAD_REFUSED));
        return EXIT_REFUSED;
    }
    bool declined = false;
    s.boxes.answer = [&](const wxString& question) {
        if (o.yes)
            return IDYES;
        if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) {
            Err(ResString(IDS_CLI_NEEDS_YES));
            declined = true;
            return IDNO;
        }
        wxString shown = question;
        shown.Replace("\n", " ");
        std::fprintf(stderr, "%s [y/N] ", shown.utf8_str().data());
        std::fflush(stderr);
        std::string reply;
        std::getline(std::cin, reply);
        const bool yes = !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
        declined = !yes;
        return yes ? IDYES : IDNO;
    };
    s.host.OnDownload();
    if (declined)
        return EXIT_REFUSED;
    s.host.Run();
    s.boxes.ClearProgress();
    return s.host.Failed() ? EXIT_COMMUNICATION : EXIT_DONE;
}

int RunCompare(unsigned port, const Options& o)
{
    CQVXConfigurationRecord file;
    if (!file.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    Session s(port, o);
    // The device's values as they are: nothing is corrected.
    s.host.correctRecord = false;
    if (!Upload(s))
        return EXIT_COMMUNICATION;
    const std::vector<FieldDifference> differences = CompareRecords(file, s.host.record);
    if (o.json) {
        std::string list = "[";
        for (const FieldDifference& d : differences)
            list += (list.size() > 1 ? "," : "") + JsonObject()
                                                       .String("field", d.name)
                                                       .String("key", d.key)
                                                       .String("file", d.fileValue)
                                                       .String("device", d.deviceValue)
                                                       .Text();
        Out(JsonObject()
                .Number("port", port)
                .String("file", wxString::FromUTF8(o.files[0]))
                .Raw("equal", differences.empty() ? "true" : "false")
                .Raw("differences", list + "]")
                .Text());
    } else {
        for (const FieldDifference& d : differences) {
            wxString line = ResString(IDS_CLI_DIFFERENCE);
            line.Replace("%3", d.deviceValue);
            line.Replace("%2", d.fileValue);
            line.Replace("%1", d.name);
            Out(line);
        }
    }
    return differences.empty() ? EXIT_DONE : EXIT_REFUSED;
}

int RunIdentity(unsigned port, const Options& o)
{
    Session s(port, o);
    CHeadlessHost& h = s.host;
    // The identity reads of an Upload, then the window's PLV Information.
    if (!h.CheckDevice() || !h.ReadIdentity() || !h.ReadTag())
        return EXIT_COMMUNICATION;
    h.OnPLVInformation();
    const wxString info = ConsoleText(DeviceInfoText(h.record));
    const wxString tag = PanelTagText(h.record.m_szTag);
    const wxString bad = ResString(IDS_COMM_BAD);
    const bool failed = h.plvInformation[0] == bad || h.plvInformation[1] == bad;
    if (o.json) {
        const auto plv = [](const wxString& text) { return JsonString(PLVInformationLines(text)); };
        const CQVXConfigurationRecord& r = h.record;
        Out(JsonObject()
                .Number("port", port)
                .Number("device_id", static_cast<std::int32_t>(r.m_dwDeviceId))
                .String("hardware_revision", wxString::Format("%d.%d", r.m_wHwRevision >> 8, r.m_wHwRevision & 0xFF))
                .String("software_revision",
                        wxString::Format("%d.%d.%02d", (r.m_dwFwRevision >> 16) & 0xFF, (r.m_dwFwRevision >> 8) & 0xFF,
                                         r.m_dwFwRevision & 0xFF))
                .String("programmed_date", PanelProgrammedDate(r))
                .String("tag", tag)
                .Raw("plv1", plv(h.plvInformation[0]))
                .Raw("plv2", plv(h.plvInformation[1]))
                .Text());
    } else {
        Out(info);
        Out(FormatResString(IDS_CLI_TAG, tag));
        for (int m = 0; m < 2; ++m) {
            Out(ResString(m == 0 ? IDS_PLV1 : IDS_PLV2));
            wxString text = PLVInformationLines(h.plvInformation[m]);
            text.Replace("\n", "\n  ");
            Out("  " + text);
        }
    }
    return failed ? EXIT_COMMUNICATION : EXIT_DONE;
}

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
                                                 .Raw("value", std::string(wxString::FromCDouble(
                                                                   double(sample.values[m][k]), 3).utf8_str()))
                                                 .Number("status_word", sample.status[m][k])
                                                 .String("status", ChannelStatusWords(sample.status[m][k]))
                                                 .Text();
            channels += "]";
        }
        object.Raw(m == 0 ? "plv1" : "plv2", channels);
    }
    object.Raw("error", orNull(!sample.error.empty(), sample.error));
    return object.Text();
}

int RunMonitor(unsigned port, const Options& o)
{
    Session s(port, o);
    CHeadlessHost& h = s.host;
    h.shownPLV = o.plv;
    CMonitorCsvLog log;
    if (!o.csv.empty() && !log.Open(PortFile(o.csv, port))) {
        Err(FormatResString(IDS_LOG_CSV_FAILED, wxString::FromUTF8(PortFile(o.csv, port)),
                            wxString::FromUTF8(log.ErrorText())));
        return EXIT_REFUSED;
    }
    const int64_t startedMs = monotonic::NowMs();
    long cycles = 0;
    bool logFailed = false;
    h.cycleDone = [&](const wxString& failure) {
        s.boxes.ClearProgress();
        const wxString errors = s.boxes.TakeErrors();
        const MonitorSample sample = h.TakeMonitorSample(o.plv, failure.empty() ? wxString() : errors.empty() ? failure : errors);
        if (log.IsOpen() && !log.Append(sample))
            logFailed = true;
        if (o.json)
            std::printf("%s\n", CycleJson(port, sample).c_str());
        else if (o.csv.empty() || !o.quiet)
            Out(CycleLine(sample));
        std::fflush(stdout);
        ++cycles;
        const double elapsed = double(monotonic::NowMs() - startedMs) / 1000.0;
        // Stop ends after the cycle just completed, as the window's Stop does;
        // so does an output that nobody reads any more (a pipe into head).
        const bool outputGone = std::ferror(stdout);
        if (g_stopRequested || outputGone || (o.cycles > 0 && cycles >= o.cycles) ||
            (o.seconds >= 0 && elapsed >= o.seconds))
            h.OnStop();
    };
    h.OnMonitor();
    h.Run();
    s.boxes.ClearProgress();
    const bool closed = log.Close();
    if (logFailed || !closed) {
        Err(FormatResString(IDS_LOG_CSV_FAILED, wxString::FromUTF8(log.Path()), wxString::FromUTF8(log.ErrorText())));
        return h.Failed() ? EXIT_COMMUNICATION : EXIT_REFUSED;
    }
    return h.Failed() ? EXIT_COMMUNICATION : EXIT_DONE;
}

int RunShow(const Options& o)
{
    CQVXConfigurationRecord record;
    if (!record.ReadFile(o.files[0]))
        return EXIT_REFUSED;
    if (o.json)
        Out(wxString::FromUTF8(JsonObject()
                                   .String("file", wxString::FromUTF8(o.files[0]))
                                   .Raw("fields", FieldsJson(record))
                                   .Text()));
    else
        PrintFields(record);
    return EXIT_DONE;
}

// The report's file must be a file of its own: not a folder, a FIFO or a
// device, and not the configuration file under another name.
bool ReportFileAllowed(const std::string& input, const std::string& output)
{
    struct stat in {};
    struct stat out {};
    if (stat(output.c_str(), &out) != 0)
        return true;
    if (!S_ISREG(out.st_mode)) {
        Err(FormatResString(IDS_NOT_A_FILE, wxString::FromUTF8(output)));
        return false;
    }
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

// Parses the words after the program's name; a usage error's text, or
// empty. `stop` is set for --help and --version.
wxString Parse(int argc, char** argv, Options& o, bool& stop)
{
    stop = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (word == "--help" || word == "-h") {
            std::fputs(ResString(IDS_CLI_USAGE).utf8_str().data(), stdout);
            stop = true;
            return wxString();
        }
        if (word == "--version") {
            std::printf("qvx %s\n", QVX_VERSION);
            stop = true;
            return wxString();
        }
        if (word == "--port" || word == "-p") {
            if (!value(text) || !AddPorts(text, o.ports))
                return "--port takes port numbers from 1 to 255: 3, 1,3-5";
        } else if (word.rfind("--port=", 0) == 0) {
            if (!AddPorts(word.substr(7), o.ports))
                return "--port takes port numbers from 1 to 255: 3, 1,3-5";
        } else if (word == "-o" || word == "--output") {
            if (!value(o.output))
                return "-o takes a file name";
        } else if (word == "--pdf") {
            if (!value(o.pdf))
                return "--pdf takes a file name";
        } else if (word == "--csv") {
            if (!value(o.csv))
                return "--csv takes a file name";
        } else if (word == "--cycles") {
            if (!value(text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
                text.size() > 9 || std::stol(text) < 1)
                return "--cycles takes a whole number of at least 1";
            o.cycles = std::stol(text);
        } else if (word == "--seconds") {
            char* end = nullptr;
            if (value(text))
                o.seconds = std::strtod(text.c_str(), &end);
            if (!end || end == text.c_str() || *end || !(o.seconds >= 0))
                return "--seconds takes a number of seconds";
        } else if (word == "--plv") {
            if (!value(text) || (text != "1" && text != "2" && text != "both"))
                return "--plv takes 1, 2 or both";
            o.plv = text == "both" ? 3 : std::stoi(text);
        } else if (word == "--json") {
            o.json = true;
        } else if (word == "--yes" || word == "-y") {
            o.yes = true;
        } else if (word == "--quiet" || word == "-q") {
            o.quiet = true;
        } else if (word.size() > 1 && word[0] == '-') {
            return "unknown option " + wxString::FromUTF8(word);
        } else if (o.command.empty()) {
            o.command = word;
        } else {
            o.files.push_back(word);
        }
    }

    struct Shape {
        const char* command;
        int files;
        bool device;
    };
    static constexpr Shape kShapes[] = {
        {"upload", 0, true}, {"download", 1, true}, {"compare", 1, true}, {"identity", 0, true},
        {"monitor", 0, true}, {"show", 1, false},   {"report", 1, false},
    };
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (o.command == s.command)
            shape = &s;
    if (o.command.empty())
        return "no command";
    if (!shape)
        return "unknown command " + wxString::FromUTF8(o.command);
    if (static_cast<int>(o.files.size()) != shape->files)
        return shape->files ? o.command + " takes one configuration file" : o.command + " takes no file";
    if (!shape->device && !o.ports.empty())
        return o.command + " reads no device: no --port";
    if (o.command == "report" && o.pdf.empty())
        return "report needs --pdf OUT.pdf";
    if (o.command != "report" && !o.pdf.empty())
        return "--pdf belongs to report";
    if (o.command != "upload" && !o.output.empty())
        return "-o belongs to upload";
    if (o.command != "monitor" && (!o.csv.empty() || o.cycles > 0 || o.seconds >= 0))
        return "--csv, --cycles and --seconds belong to monitor";
    if (o.cycles > 0 && o.seconds >= 0)
        return "--cycles or --seconds, not both";
    if (o.json && (o.command == "upload" || o.command == "download" || o.command == "report"))
        return "--json belongs to show, compare, identity and monitor";
    if (o.yes && o.command != "download")
        return "--yes belongs to download";
    if (shape->device && o.ports.empty())
        o.ports.push_back(StoredPort());
    if (o.ports.size() > 1) {
        for (const std::string* name : {&o.output, &o.csv})
            if (!name->empty() && name->find("{port}") == std::string::npos)
                return "with several ports, name each port's file with {port}";
    }
    return wxString();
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
        return Usage(usage);

    // The file's and the device's messages, as the window's boxes say them.
    CConsoleBoxes boxes;
    if (options.command == "show")
        return RunShow(options);
    if (options.command == "report")
        return RunReport(options);

    if (FAILED(CoInitialize(nullptr))) {
        Err("Could not initialize COM");
        return EXIT_COMMUNICATION;
    }
    if (options.command == "monitor") {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        // A second Ctrl+C ends the program at once; calls under way go on.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    int worst = EXIT_DONE;
    for (const unsigned port : options.ports) {
        if (g_stopRequested)
            break;
        if (options.ports.size() > 1 && !options.json)
            Out(FormatResString(IDS_CLI_PORT_HEADER, wxString::Format("%u", port)));
        int status = EXIT_DONE;
        if (options.command == "upload")
            status = RunUpload(port, options);
        else if (options.command == "download")
            status = RunDownload(port, options);
        else if (options.command == "compare")
            status = RunCompare(port, options);
        else if (options.command == "identity")
            status = RunIdentity(port, options);
        else
            status = RunMonitor(port, options);
        worst = std::max(worst, status);
    }
    CoUninitialize();
    return worst;
}
