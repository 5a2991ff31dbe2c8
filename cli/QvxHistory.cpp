// qvx history: the operations of the history database as lines or JSON,
// one entry's configuration in words or as a .cfg file, and two entries
// field by field.
#include "cli/QvxHistory.h"

#include "cli/Json.h"
#include "config/CQVXConfigurationRecord.h"
#include "config/SettingsFile.h"
#include "history/History.h"
#include "history/RecordBytes.h"
#include "platform/CommandLine.h"
#include "report/RecordFields.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: qvx history [--device ID | --tag TAG] [--since DATE] [--json]\n"
    "       qvx history show ROW [-o FILE.cfg]\n"
    "       qvx history diff ROW1 ROW2\n";

// Returns the usage status so that a caller can report the error and leave in one statement. The
// text goes to stderr, which keeps stdout free for the lines or the JSON.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "qvx: %s\n%s", why.c_str(), kUsage);
    return cmdline::kUsageStatus;
}

void Out(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

// Drops blanks at the end only: "AB  " becomes "AB", while leading blanks stay. Text of nothing
// but blanks becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// "2027-01-02", "2027-01-02 10:30", "2027-01-02T10:30:05", local time; -1
// for anything else.
std::int64_t ParseDate(const std::string& text)
{
    // A format counts only if it consumes the whole text. "2027-01-02 10:30" fails the formats
    // with seconds and matches the third; the plain date format would leave " 10:30" over and be
    // refused.
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%dT%H:%M", "%Y-%m-%d"}) {
        std::tm tm{};
        const char* end = strptime(text.c_str(), format, &tm);
        if (end && *end == '\0') {
            // Minus one has mktime work out whether summer time applies on that date. The zero
            // from tm{} would claim standard time and shift summer dates by an hour.
            tm.tm_isdst = -1;
            const std::time_t t = std::mktime(&tm);
            return t == -1 ? -1 : std::int64_t(t) * 1000;
        }
    }
    return -1;
}

bool ParseNumber(const std::string& text, std::int64_t& value)
{
    // A failed parse also sets value to 0, which is a valid number here, so callers must go by the
    // returned bool.
    const std::optional<long long> number = cmdline::WholeNumber(text, 0, std::numeric_limits<std::int64_t>::max());
    value = number.value_or(0);
    return number.has_value();
}

std::string PortText(const HistoryEntry& e)
{
    std::string port = "COM" + std::to_string(e.comPort);
    if (!e.portDevice.empty())
        port += " " + e.portDevice;
    return port;
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Two hex digits and the terminating null.
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string EntryJson(const HistoryEntry& e)
{
    // The json argument is built before the call even when the value is absent. That is why the
    // device ID below is read with value_or(0), not dereferenced.
    const auto orNull = [](bool present, const std::string& json) { return present ? json : std::string("null"); };
    // Every key is written for every entry, with null for what is absent. The tag depends on the
    // device ID: without an ID it is null, even if the tag field holds text.
    return JsonObject()
        .Number("id", e.id)
        .String("operation", OperationName(e.operation))
        .String("outcome", OutcomeName(e.outcome))
        .String("started", UtcTimeText(e.started))
        .Raw("ended", orNull(e.ended != 0, JsonString(UtcTimeText(e.ended))))
        .Raw("device_id", orNull(e.deviceId.has_value(), std::to_string(e.deviceId.value_or(0))))
        .Raw("tag", orNull(e.deviceId.has_value(), JsonString(wxString::FromUTF8(Trimmed(e.tag)))))
        .String("port", PortText(e))
        .Number("com_port", e.comPort)
        .String("user", wxString::FromUTF8(e.user))
        .String("host", wxString::FromUTF8(e.host))
        .String("program", wxString::FromUTF8(e.program))
        .String("version", wxString::FromUTF8(e.version))
        .String("reason", wxString::FromUTF8(e.reason))
        .Raw("config", orNull(!e.config.empty(), JsonString(Hex(e.config))))
        .Text();
}

std::string EntryLine(const HistoryEntry& e)
{
    char line[512];
    // Numeric IDs are right-aligned and the text columns left-aligned, so row 42 starts with four
    // blanks. The temporary strings behind the c_str() calls live until this statement ends, so
    // the call must stay one expression.
    std::snprintf(line, sizeof line, "%6lld  %-19s  %-12s  %-10s  %-8s  %-8s  %-10s  %s",
                  static_cast<long long>(e.id), LocalTimeText(e.started).c_str(), OperationName(e.operation),
                  OutcomeName(e.outcome), e.deviceId ? std::to_string(*e.deviceId).c_str() : "-",
                  e.deviceId ? Trimmed(e.tag).c_str() : "-", e.user.c_str(), PortText(e).c_str());
    // From here the line is a std::string, so a reason of any length fits; the buffer above would
    // cut it.
    std::string text = line;
    if (!e.reason.empty())
        text += "  (" + e.reason + ")";
    return text;
}

CHistoryDatabase* OpenDatabase()
{
    CHistoryDatabase* db = history::Database();
    if (!db)
        std::fprintf(stderr, "qvx: there is no history to read\n");
    return db;
}

int List(const HistoryCommand& c)
{
    HistoryFilter filter;
    const bool json = c.json;
    if (c.device) {
        std::int64_t id = 0;
        // The upper limit is 24 bits, 16777215. It is checked while the number is still 64 bits
        // wide, so the cast below cannot turn a larger number into a valid ID.
        if (!ParseNumber(*c.device, id) || id > 0xFFFFFF)
            return Usage("--device takes a device ID from 0 to 16777215, not " + *c.device);
        filter.deviceId = static_cast<std::uint32_t>(id);
    }
    if (c.tag)
        filter.tag = *c.tag;
    if (c.since) {
        filter.since = ParseDate(*c.since);
        // Minus one means the text was not a date. Dates before 1970 give negative milliseconds
        // and are refused with the same message.
        if (filter.since < 0)
            return Usage("--since takes a date: 2027-01-02 or 2027-01-02 10:30, not " + *c.since);
    }
    if (filter.deviceId && filter.tag)
        return Usage("--device or --tag, not both");
    // Only the JSON form prints the configuration bytes, so the line form does not ask for them.
    filter.withConfig = json;
    CHistoryDatabase* db = OpenDatabase();
    if (!db)
        return 1;
    const std::vector<HistoryEntry> entries = db->Entries(filter);
    if (json) {
        // The opening bracket makes the size 1, so the first entry gets no comma before it. With
        // no entries the output is "[]".
        std::string array = "[";
        for (const HistoryEntry& e : entries)
            array += (array.size() > 1 ? "," : "") + EntryJson(e);
        Out(array + "]");
    } else {
        for (const HistoryEntry& e : entries)
            Out(EntryLine(e));
    }
    // Output may still sit in the stdio buffer; flushing here lets a failed write, such as a full
    // disk, show in the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The entry and its configuration; false (told) when there is none.
bool LoadEntry(CHistoryDatabase& db, const char* row, HistoryEntry& entry, CQVXConfigurationRecord& record)
{
    std::int64_t id = 0;
    if (!ParseNumber(row, id)) {
        std::fprintf(stderr, "qvx: %s is no history row number\n", row);
        return false;
    }
    const std::optional<HistoryEntry> found = db.Entry(id);
    if (!found) {
        std::fprintf(stderr, "qvx: the history has no row %lld\n", static_cast<long long>(id));
        return false;
    }
    // Filled before the configuration is decoded, so after a false return entry may already hold
    // the row while record must not be used.
    entry = *found;
    if (!RecordFromBytes(entry.config, record)) {
        std::fprintf(stderr, "qvx: row %lld: %s\n", static_cast<long long>(id),
                     ResString(IDS_HISTORY_NO_CONFIG).utf8_string().c_str());
        return false;
    }
    return true;
}

int Show(const HistoryCommand& c)
{
    // The words include "show" itself, so two words mean one row number.
    if (c.words.size() != 2)
        return Usage("history show takes a row number");
    const std::string& output = c.output;
    const char* row = c.words[1].c_str();
    CHistoryDatabase* db = OpenDatabase();
    if (!db)
        return 1;
    HistoryEntry entry;
    CQVXConfigurationRecord record;
    if (!LoadEntry(*db, row, entry, record))
        return 1;
    if (!output.empty())
        return record.WriteFile(output) ? 0 : 1;
    Out(EntryLine(entry));
    for (const FieldWords& field : RecordFieldWords(record))
        Out((field.name + ": " + field.value).utf8_string());
    return 0;
}

int Diff(const HistoryCommand& c)
{
    if (c.words.size() != 3)
        return Usage("history diff takes two row numbers");
    CHistoryDatabase* db = OpenDatabase();
    if (!db)
        return 1;
    HistoryEntry first, second;
    CQVXConfigurationRecord a, b;
    // The second row is not looked up when the first fails, so only one failure is reported.
    if (!LoadEntry(*db, c.words[1].c_str(), first, a) || !LoadEntry(*db, c.words[2].c_str(), second, b))
        return 1;
    // CompareRecords names its sides file and device. Here the file side is the first row and the
    // device side the second, so swapping a and b would print values against the wrong row
    // numbers.
    for (const FieldDifference& d : CompareRecords(a, b))
        Out(wxString::Format("%s: %s (row %lld), %s (row %lld)", d.name, d.fileValue, static_cast<long long>(first.id),
                             d.deviceValue, static_cast<long long>(second.id))
                .utf8_string());
    // Status 1 means the rows differ, but also that a row could not be loaded; only the messages
    // tell the two apart.
    return CompareRecords(a, b).empty() ? 0 : 1;
}

}  // namespace

// Later steps override earlier ones: built-in defaults, then the stored settings, then the
// options. Configure comes last because it hands over the finished result.
void ConfigureHistory(bool noHistory, bool acceptIncomplete)
{
    history::Settings settings;
    settings.program = "qvx";
    settings.version = QVX_VERSION;
    settings.record = true;
    // The window's settings: a user who keeps no history there keeps none here.
    const std::string path = SettingsFile(ResString(IDS_APP_NAME).utf8_string());
    if (!path.empty() && wxFileName::FileExists(wxString::FromUTF8(path))) {
        wxFileConfig config(wxString(), wxString(), wxString::FromUTF8(path), wxString(), wxCONFIG_USE_LOCAL_FILE);
        history::ReadSettings(config, settings);
    }
    // The options work in one direction. Leaving one out keeps the stored setting; it does not
    // reset it.
    if (noHistory)
        settings.record = false;
    if (acceptIncomplete)
        settings.acceptIncomplete = true;
    history::Configure(settings);
}

const char* HistoryUsage()
{
    return kUsage;
}

// The returned value is the exit status of the program, since main returns it directly for this
// command.
int RunHistory(const HistoryCommand& command)
{
    if (command.words.empty())
        return List(command);
    if (command.words[0] == "show")
        return Show(command);
    if (command.words[0] == "diff")
        return Diff(command);
    return Usage("unknown history command " + command.words[0]);
}

// main takes the larger of this and the worst port status, so 4 outranks the others: ports ending
// with 0 and 3 plus an incomplete device give 4.
int HistoryExitStatus()
{
    return history::IncompleteFound() ? EXIT_INCOMPLETE : 0;
}
