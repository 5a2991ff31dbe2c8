// A device's history as CSV: one row per operation, the times in local time
// and UTC, the configuration's 26 bytes in hexadecimal.
#pragma once

#include "history/HistoryEntry.h"

#include <string>
#include <vector>

std::string HistoryCsv(const std::vector<HistoryEntry>& entries);
// Writes it whole or not at all; 0 or the errno of the failure.
int WriteHistoryCsv(const std::string& path, const std::vector<HistoryEntry>& entries);
