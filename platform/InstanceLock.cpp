#include "platform/InstanceLock.h"
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> LockPaths(const std::string& name)
{
    std::vector<std::string> paths;
    if (const std::string runtime = Env("XDG_RUNTIME_DIR"); IsFolder(runtime))
        paths.push_back(runtime + "/" + name);

    // The cache folder is the user's own, unlike the temp dir; it is made
    // when missing, as every desktop program would.
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty() && !Env("HOME").empty())
        cache = Env("HOME") + "/.cache";
    if (!cache.empty() && !IsFolder(cache))
        (void)mkdir(cache.c_str(), 0700);
    if (IsFolder(cache))
        paths.push_back(cache + "/" + name);

    const std::string tmp = Env("TMPDIR");
    paths.push_back((IsFolder(tmp) ? tmp : std::string("/tmp")) + "/" + name + "-" + std::to_string(getuid()));
    return paths;
}

// A plain file at path, opened for the lock; -1 with errno set otherwise.
// No link is followed: in a shared temp dir the name may be another user's.
int OpenLockFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

CInstanceLock::CInstanceLock(std::string name) : m_candidates(LockPaths(name)), m_path(m_candidates.front()) {}

CInstanceLock::~CInstanceLock()
{
    Unlock();
}

bool CInstanceLock::Lock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    int fd = -1;
    m_error = 0;
    for (const std::string& path : m_candidates) {
        fd = OpenLockFile(path);
        if (fd >= 0) {
            m_path = path;
            break;
        }
        if (m_error == 0)
            m_error = errno;
    }
    if (fd < 0) {
        m_path = m_candidates.front();
        return false;
    }
    m_error = 0;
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
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}
