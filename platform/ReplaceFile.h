// Writing a file: whole or not at all (ReplaceFile), or as a stream of lines
// (OpenStream). Both refuse a target that is not a regular file, so that a
// FIFO, a socket, a device node or a folder is never replaced or written into,
// and both never wait on such a file. WriteFailureText says why in words.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <sys/types.h>

// Runs write(fd) on a new file beside target; write answers 0 or the errno of
// its failure. Answers 0 once target holds what was written, else the errno
// of the first failure, and then target is as it was and no new file is left
// behind, also when the program is ended by SIGINT, SIGTERM or SIGHUP while
// writing. An existing target that is not a regular file, or a link to one,
// is refused before anything is written: EISDIR for a folder, ENOTSUP for any
// other kind; so is a file nobody may write (EACCES) and a link that loops
// (ELOOP). A symbolic link to a regular file is kept: the file it points to
// is the one replaced, with its mode and owner. A new file gets newMode (less
// the umask).
int ReplaceFile(const std::string& target, const std::function<int(int fd)>& write, mode_t newMode = 0666);

// Opens path to write a stream to it: created with mode when missing, else
// appended to (append) or emptied. The open never waits (a FIFO with no
// reader fails with ENXIO), a symbolic link is not followed (ELOOP), and
// anything but a regular file is refused as ReplaceFile refuses it. Answers
// a close-on-exec descriptor, blocking unless nonBlocking, or -1 with errno.
int OpenStream(const std::string& path, bool append, mode_t mode, bool nonBlocking = false);

// Why writing path failed with err, in words, naming the folder when it is
// the one at fault: "it is a FIFO, not a regular file", "it is a symbolic
// link, which is not followed", "its symbolic links loop", "the folder /tmp/ro
// may not be written (Permission denied)", else the system's text for err.
std::string WriteFailureReason(const std::string& path, int err);
// The file and the reason: "/tmp/x: it is a FIFO, not a regular file".
std::string WriteFailureText(const std::string& path, int err);

// Writes all of data to fd, retrying short and interrupted writes; 0 or errno.
int WriteAll(int fd, const void* data, std::size_t size);
