// What the history holds: the devices reached and one entry per operation,
// with the names the database, the CSV export and `qvx history --json` use
// for operations and outcomes. Plain data; no database here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class HistoryOperation { Upload, Download, SetIdentity, Compare, Identity, Monitor };
// Unfinished: no end was recorded and its writer is gone. InProgress: no end
// yet, and the process that writes it still holds its lock.
enum class HistoryOutcome { Done, Failed, Stopped, Unfinished, InProgress };

const char* OperationName(HistoryOperation operation);   // "upload", "set_identity" ...
std::optional<HistoryOperation> OperationFromName(std::string_view name);
const char* OutcomeName(HistoryOutcome outcome);         // "done", "failed", "stopped", "unfinished", "in_progress"

// The 26 bytes of a configuration, as a .cfg file holds them.
constexpr std::size_t kConfigBytes = 26;

// A device as identified on the line.
struct HistoryDevice {
    std::int64_t row = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
    int hwRevision = -1;          // major << 8 | minor; -1 unknown
    int swRevision = -1;
    std::string model;            // known only from a Set Identity
    std::string programmed;       // "2026-03-05"
    std::int64_t firstSeen = 0;   // ms since the epoch, UTC
    std::int64_t lastSeen = 0;
};

// One operation.
struct HistoryEntry {
    std::int64_t id = 0;
    HistoryOperation operation = HistoryOperation::Upload;
    HistoryOutcome outcome = HistoryOutcome::Unfinished;
    std::string reason;           // why it failed or stopped
    std::int64_t started = 0;     // ms since the epoch, UTC
    std::int64_t ended = 0;       // 0: no end recorded
    std::optional<std::uint32_t> deviceId;
    std::string tag;
    std::string user;
    std::string host;
    std::int64_t pid = 0;
    std::string program;          // "qvx-configuration" or "qvx"
    std::string version;
    unsigned comPort = 0;
    std::string portDevice;       // the by-id name, pseudo-terminal or network address COM n reached
    std::vector<std::uint8_t> config;   // kConfigBytes, or empty
    bool deviceWritten = false;   // the device's update flag was set and not cleared again
    bool acceptedIncomplete = false;
};

// Whether an entry leaves the device with part of a configuration: a
// download that never ended, was stopped, or failed once it had begun writing.
bool LeavesIncomplete(const HistoryEntry& entry);

// Local time "2027-01-02 10:31:05" of a UTC millisecond time; "" for 0.
std::string LocalTimeText(std::int64_t utcMs);
// UTC "2027-01-02T09:31:05Z".
std::string UtcTimeText(std::int64_t utcMs);
