// The VESK_TRACE file: when the variable names a file, each trace frame is
// appended to it as one line and flushed. A file that cannot be opened or
// written is reported once on standard error and then left alone; the
// transfers go on untraced.
#pragma once

#include "link/vesk_com.h"

#include <cstdio>
#include <mutex>
#include <string>

class TraceFile {
public:
    static TraceFile& Process();

    void Append(const VeskTraceFrame& frame);

private:
    // Follows the variable, so that a changed or removed name takes effect.
    bool Ready(const char* path);
    void Drop(const char* what);

    std::mutex m_lock;
    std::string m_path;  // the file open in m_file, or the one dropped
    FILE* m_file = nullptr;
    bool m_dropped = false;
};
