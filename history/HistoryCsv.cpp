/*
 * Builds the whole CSV text in memory, passing each value through the same quoting, and only then
 * hands it to ReplaceFile to be written.
 */
#include "history/HistoryCsv.h"

#include "platform/ReplaceFile.h"

#include <cstdio>

namespace {

// A field quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // Quotes inside are doubled, so the text a "b", c is written as "a ""b"", c" and reads back as
    // one field.
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Two digits and the terminating null; the zero padding keeps each byte two characters wide,
    // so 10 gives "0A".
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

}  // namespace

std::string HistoryCsv(const std::vector<HistoryEntry>& entries)
{
    std::string csv =
        "id,started,started_utc,ended,operation,outcome,reason,device_id,tag,user,host,program,version,com_port,"
        "port_device,config\r\n";
    for (const HistoryEntry& e : entries) {
        // The order must match the header line above, as nothing else ties a value to its column.
        // An entry without a device, an end or a configuration leaves those cells empty, so every
        // row keeps its 16 fields.
        const std::string fields[] = {
            std::to_string(e.id), LocalTimeText(e.started), UtcTimeText(e.started), LocalTimeText(e.ended),
            OperationName(e.operation), OutcomeName(e.outcome), e.reason,
            e.deviceId ? std::to_string(*e.deviceId) : std::string(), e.tag, e.user, e.host, e.program, e.version,
            std::to_string(e.comPort), e.portDevice, Hex(e.config),
        };
        for (std::size_t i = 0; i < std::size(fields); ++i)
            csv += (i ? "," : "") + Field(fields[i]);
        csv += "\r\n";
    }
    return csv;
}

int WriteHistoryCsv(const std::string& path, const std::vector<HistoryEntry>& entries)
{
    const std::string csv = HistoryCsv(entries);
    return ReplaceFile(path, [&csv](int fd) { return WriteAll(fd, csv.data(), csv.size()); });
}
