// Writing a file whole or not at all: the bytes go to a new file beside it,
// which replaces the old one by a rename only once all of it is on disk. A
// failed write (a full disk, a folder that may not be written) leaves the old
// file as it was and no new file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Runs write(fd) on the new file; write answers 0 or the errno of its
// failure. Answers 0 once target holds what was written, else the errno of
// the first failure. A symbolic link at target is kept: the file it points
// to is the one replaced.
int ReplaceFile(const std::string& target, const std::function<int(int fd)>& write);

// Writes all of data to fd, retrying short and interrupted writes; 0 or errno.
int WriteAll(int fd, const void* data, std::size_t size);
