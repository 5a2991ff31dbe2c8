#include "platform/StandardOutput.h"

#include <ext/stdio_sync_filebuf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

const char* g_program = "";
// errno of the first write to standard output that failed; stdio keeps only
// a flag, and by the time the program ends errno says something else.
int g_writeError = 0;

ssize_t WriteOut(void*, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (g_writeError == 0)
            g_writeError = errno;
        // What was written stays written; nothing written is an error to stdio.
        return static_cast<ssize_t>(done);
    }
    return static_cast<ssize_t>(size);
}

void CheckAtExit()
{
    std::cout.flush();
    std::fflush(stdout);
    int error = g_writeError;
    if (error == 0 && std::ferror(stdout))
        error = EIO;
    // The last word of a file system that reports errors late (NFS, a full
    // disk under delayed allocation). A descriptor that was never open
    // (started with stdout closed, nothing written) is no failure.
    if (close(STDOUT_FILENO) != 0 && error == 0 && errno != EBADF)
        error = errno;
    if (error == 0)
        return;
    std::fprintf(stderr, "%s: standard output: %s\n", g_program, std::strerror(error));
    std::fflush(stderr);
    // Other exit handlers and destructors are passed over, as the status
    // must be 1 whatever main returned.
    _exit(1);
}

}  // namespace

void WatchStandardOutput(const char* program)
{
    g_program = program;
    cookie_io_functions_t functions{};
    functions.write = WriteOut;
    FILE* out = fopencookie(nullptr, "w", functions);
    if (!out)
        return;
    // As stdio buffers its own stdout: by line on a terminal, else in blocks.
    setvbuf(out, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    std::fflush(stdout);
    stdout = out;
    // Never destroyed: std::cout is flushed at exit after every static of ours is gone.
    std::cout.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(out));
    std::atexit(CheckAtExit);
}
