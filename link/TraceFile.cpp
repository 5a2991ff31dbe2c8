#include "link/TraceFile.h"

#include "link/TraceLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

TraceFile& TraceFile::Process()
{
    static TraceFile file;
    return file;
}

bool TraceFile::Ready(const char* path)
{
    if (!path || !*path) {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_path.clear();
        m_dropped = false;
        return false;
    }
    if (m_path == path)
        return m_file != nullptr;
    if (m_file)
        std::fclose(m_file);
    m_path = path;
    m_dropped = false;
    m_file = std::fopen(path, "ae");  // close-on-exec: a program the user starts does not inherit it
    if (!m_file)
        Drop("cannot open");
    return m_file != nullptr;
}

void TraceFile::Drop(const char* what)
{
    if (!m_dropped)
        std::fprintf(stderr, "vesk_com: %s the trace file %s (%s); tracing to it stops\n", what, m_path.c_str(),
                     std::strerror(errno));
    m_dropped = true;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void TraceFile::Append(const VeskTraceFrame& frame)
{
    const std::lock_guard lock(m_lock);
    if (!Ready(std::getenv("VESK_TRACE")))
        return;
    const std::string line = FormatTraceLine(frame) + '\n';
    // Flushed per line: the file is complete up to the last frame if the program ends abruptly.
    if (std::fputs(line.c_str(), m_file) == EOF || std::fflush(m_file) != 0)
        Drop("cannot write");
}
