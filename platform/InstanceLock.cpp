#include "platform/InstanceLock.h"
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set for a file or folder that is there but is not the user's own, or that
// others may write into: EPERM is not what open() answers for anything here.
constexpr int kNotOwn = EPERM;

// A real folder (not a link to one) of the user's that no one else may write to.
bool IsOwnFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string LockFolder()
{
    if (const char* over = std::getenv("QVX_LOCK_DIR"); over && over[0] == '/')
        return over;
    const std::string uid = std::to_string(geteuid());
    if (const std::string runtime = "/run/user/" + uid; IsOwnFolder(runtime))
        return runtime;
    // The shared temp folder, in a folder of the user's own, made at Lock()
    // and checked as the user's there.
    return "/tmp/qvx-" + uid;
}

// The lock file at path, opened for the lock; -1 with errno set otherwise.
// No link is followed and the file must be the user's: in a shared folder
// another user may have put the name there first.
int OpenLockFile(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder.rfind("/tmp/qvx-", 0) == 0)
        (void)mkdir(folder.c_str(), 0700);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return -1;
    if (!IsOwnFolder(folder)) {
        errno = kNotOwn;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (st.st_uid != geteuid())
        error = kNotOwn;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

CInstanceLock::CInstanceLock(std::string name) : m_path(LockFolder() + "/" + name) {}

CInstanceLock::~CInstanceLock()
{
    Unlock();
}

bool CInstanceLock::Lock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    m_error = 0;
    const int fd = OpenLockFile(m_path);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    const monotonic::Deadline deadline(timeoutMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            break;
        }
        if (deadline.Passed())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
    return false;
}

void CInstanceLock::Unlock()
{
    if (m_fd < 0)
        return;
    // The file stays on disk. Removing it could let a waiting copy lock the deleted file while
    // another locks a new one of the same name.
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

std::string CInstanceLock::Reason() const
{
    if (m_error == 0)
        return "";
    if (m_error == kNotOwn)
        return "it or its folder belongs to another user, or others may write to the folder";
    return std::strerror(m_error);
}
