// The VESK_TRACE file: when the variable names a file, each trace frame is
// appended to it as one line. Only a regular file is written (a FIFO, a
// device or a symbolic link is refused), it is made readable by the user
// only, and a write never waits: a line the file cannot take at once is
// dropped. A failure is told once on standard error and kept as Problem()
// for a program's window to show; the transfers go on untraced.
#pragma once

#include "link/vesk_com.h"

#include <mutex>
#include <string>

class TraceFile {
public:
    static TraceFile& Process();

    void Append(const VeskTraceFrame& frame);

    // What went wrong with the file named now, in words, naming it; empty
    // while it is written or when none is named.
    std::string Problem();

private:
    // Follows the variable, so that a changed or removed name takes effect.
    bool Ready(const char* path);
    void Tell(const std::string& problem);
    void Drop(const char* what, int err);

    std::mutex m_lock;
    std::string m_path;  // the file open in m_fd, or the one dropped
    int m_fd = -1;
    std::string m_problem;
};
