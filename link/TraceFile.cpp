#include "link/TraceFile.h"

#include "link/TraceLine.h"
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

TraceFile& TraceFile::Process()
{
    static TraceFile file;
    return file;
}

bool TraceFile::Ready(const char* path)
{
    if (!path || !*path) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        m_path.clear();
        m_problem.clear();
        return false;
    }
    if (m_path == path)
        return m_fd >= 0;
    if (m_fd >= 0)
        close(m_fd);
    m_path = path;
    m_problem.clear();
    // Left non-blocking: the transfer that traces never waits for the file.
    m_fd = OpenStream(m_path, true, 0600, true);
    if (m_fd < 0)
        Drop("cannot open", errno);
    return m_fd >= 0;
}

void TraceFile::Tell(const std::string& problem)
{
    if (!m_problem.empty())
        return;
    m_problem = problem;
    std::fprintf(stderr, "vesk_com: %s\n", problem.c_str());
}

void TraceFile::Drop(const char* what, int err)
{
    Tell(std::string(what) + " the trace file " + WriteFailureText(m_path, err) + "; tracing to it stops");
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void TraceFile::Append(const VeskTraceFrame& frame)
{
    const std::lock_guard lock(m_lock);
    if (!Ready(std::getenv("VESK_TRACE")))
        return;
    // One write per line, so the file is complete up to the last frame if
    // the program ends abruptly.
    const std::string line = FormatTraceLine(frame) + '\n';
    ssize_t n;
    do
        n = write(m_fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        Tell("the trace file " + m_path + " could not take a line at once; such lines are left out");
    else if (n < 0)
        Drop("cannot write", errno);
    else if (static_cast<size_t>(n) < line.size())
        Drop("cannot write", ENOSPC);  // a short write to a regular file: it is full
}

std::string TraceFile::Problem()
{
    const std::lock_guard lock(m_lock);
    const char* path = std::getenv("VESK_TRACE");
    return path && m_path == path ? m_problem : std::string();
}
