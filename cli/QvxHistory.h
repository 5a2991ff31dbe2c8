// qvx and the history of operations: the options every command takes
// (--no-history, --accept-incomplete), the command `qvx history`, and exit
// status 4, which says that a gateway holds, or may hold, an incomplete
// configuration.
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr int EXIT_INCOMPLETE = 4;

// Switches the history on as the window's settings and the options
// (--no-history, --accept-incomplete) say.
void ConfigureHistory(bool noHistory, bool acceptIncomplete);

// `qvx history ...` as qvx's command line read it: which options belong to
// which history command is qvx's table; their values are read here.
struct HistoryCommand {
    std::vector<std::string> words;   // after "history": none, "show ROW" or "diff ROW1 ROW2"
    std::optional<std::string> device;   // --device, as written
    std::optional<std::string> tag;      // --tag
    std::optional<std::string> since;    // --since
    std::string output;                  // history show -o
    bool json = false;
};
// The history's usage, for --help and after a usage error.
const char* HistoryUsage();
int RunHistory(const HistoryCommand& command);
// EXIT_INCOMPLETE when a device reached may hold an incomplete
// configuration (its last download never finished and nothing accepted
// that), else 0.
int HistoryExitStatus();
