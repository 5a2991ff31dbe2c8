/*
 * Translates operations and outcomes to their stored names, formats times, and judges whether an
 * entry left its device with part of a configuration.
 */
#include "history/HistoryEntry.h"

#include <ctime>
#include <iterator>

namespace {

// Indexed by the enumerators' values, so both tables must follow the order of their enums; a new
// enumerator without a name here would read past the end.
constexpr const char* kOperations[] = {"upload", "download", "set_identity", "compare", "identity", "monitor"};
constexpr const char* kOutcomes[] = {"done", "failed", "stopped", "unfinished", "in_progress"};

std::string TimeText(std::int64_t utcMs, bool local)
{
    if (utcMs == 0)
        return std::string();
    // The division drops the milliseconds: 1999 shows as second 1.
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm{};
    if (local)
        localtime_r(&seconds, &tm);
    else
        gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, local ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

const char* OperationName(HistoryOperation operation)
{
    return kOperations[static_cast<int>(operation)];
}

std::optional<HistoryOperation> OperationFromName(std::string_view name)
{
    // The match is exact and case-sensitive: "download" gives Download, while "Download" gives
    // nothing.
    for (std::size_t i = 0; i < std::size(kOperations); ++i)
        if (name == kOperations[i])
            return static_cast<HistoryOperation>(i);
    return std::nullopt;
}

const char* OutcomeName(HistoryOutcome outcome)
{
    return kOutcomes[static_cast<int>(outcome)];
}

bool LeavesIncomplete(const HistoryEntry& entry)
{
    if (entry.operation != HistoryOperation::Download)
        return false;
    switch (entry.outcome) {
    // Its writer is gone part-way: it may have written anything.
    case HistoryOutcome::Unfinished: return true;
    // Stopped or failed before the update flag was set, the device kept
    // its configuration whole.
    case HistoryOutcome::Stopped:
    case HistoryOutcome::Failed: return entry.deviceWritten;
    // Done and InProgress: a download still being written is not counted as incomplete while its
    // writer lives.
    default: return false;
    }
}

std::string LocalTimeText(std::int64_t utcMs)
{
    return TimeText(utcMs, true);
}

std::string UtcTimeText(std::int64_t utcMs)
{
    return TimeText(utcMs, false);
}
