// qvx and the history of operations: the options every command takes
// (--no-history, --accept-incomplete), the command `qvx history`, and exit
// status 4, which says that a gateway holds, or may hold, an incomplete
// configuration.
#pragma once

constexpr int EXIT_INCOMPLETE = 4;

// Takes the history's options out of the command line (argc lowered) and
// switches the history on as the window's settings and the options say.
void TakeHistoryOptions(int& argc, char** argv);
// `qvx history ...`, argv[1] being "history".
int RunHistory(int argc, char** argv);
// EXIT_INCOMPLETE when a device reached may hold an incomplete
// configuration (its last download never finished and nothing accepted
// that), else 0.
int HistoryExitStatus();
