#include "platform/ReplaceFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- Temporary files under way, removed when a signal ends the program ----

// The signals that end a program a user or a service manager stops. Only
// those still at their default action are taken over, and only while a
// temporary file exists: a program's own handler (qvx monitor's Ctrl+C) lets
// the write finish and remove or rename its file as usual.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSlots = 8;  // writes under way at once, over all threads

struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
Slot g_slots[kSlots];
std::mutex g_slotsLock;
unsigned g_slotsInUse = 0;
bool g_takenOver[NSIG] = {};

void RemoveTempsAndEnd(int sig)
{
    // Async-signal-safe only: unlink, sigaction, raise.
    for (Slot& slot : g_slots)
        if (slot.used.load(std::memory_order_acquire))
            unlink(slot.path);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    // Delivered once this handler returns, with the default action: the
    // program ends by the signal, as it would have without us.
    raise(sig);
}

sigset_t EndingSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kEndingSignals)
        sigaddset(&set, sig);
    return set;
}

// Holds the ending signals back, so that a file is made and entered (or
// renamed and taken out) as one step.
class SignalsHeld {
public:
    SignalsHeld()
    {
        const sigset_t set = EndingSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

// A slot index, or -1 when all are taken (the write goes on unguarded).
int EnterTemp(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    const std::lock_guard lock(g_slotsLock);
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true, std::memory_order_release);
        if (g_slotsInUse++ == 0) {
            for (const int sig : kEndingSignals) {
                struct sigaction old {};
                if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
                    continue;
                struct sigaction ours {};
                ours.sa_handler = RemoveTempsAndEnd;
                ours.sa_mask = EndingSignalSet();
                g_takenOver[sig] = sigaction(sig, &ours, nullptr) == 0;
            }
        }
        return static_cast<int>(i);
    }
    return -1;
}

void LeaveTemp(int index)
{
    if (index < 0)
        return;
    const std::lock_guard lock(g_slotsLock);
    g_slots[index].used.store(false, std::memory_order_release);
    if (--g_slotsInUse != 0)
        return;
    for (const int sig : kEndingSignals) {
        if (!g_takenOver[sig])
            continue;
        g_takenOver[sig] = false;
        // Given back only if the program did not set a handler of its own since.
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == RemoveTempsAndEnd) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigaction(sig, &dfl, nullptr);
        }
    }
}

// ---- What is at the target ----

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// 0 when st is a file that may be written; else the errno of the refusal.
int RefusalOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : ENOTSUP;
}

// The file a write to target replaces: target itself, or the regular file a
// symbolic link at target points to. 0, or the errno of the refusal.
int ResolveTarget(const std::string& target, std::string& path, struct stat& st, bool& exists)
{
    path = target;
    exists = false;
    if (lstat(target.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode)) {
        if (stat(target.c_str(), &st) != 0) {
            // A link to nothing yet: the link itself is replaced by the new
            // file, rather than a file made wherever it points.
            return errno == ENOENT ? 0 : errno;
        }
        std::unique_ptr<char, decltype(&std::free)> real(realpath(target.c_str(), nullptr), &std::free);
        if (!real)
            return errno;
        path = real.get();
    }
    if (const int refused = RefusalOf(st))
        return refused;
    exists = true;
    // Renaming over a file needs only the folder's write permission, so the
    // file's own is asked for here, as writing it in place would. Root passes
    // that test for any file; a file with no write permission bit at all is
    // refused to root as well, since nobody is meant to write it.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

// A new file beside path that nobody else uses, entered in the slots; it
// takes the old file's mode and owner when there is one.
int CreateTempBeside(const std::string& path, const struct stat* old, mode_t newMode, std::string& tempPath, int& slot)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string base = folder + "." + name + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = base + std::to_string(++counter) + ".tmp";
        int fd;
        {
            const SignalsHeld held;
            fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newMode);
            if (fd >= 0)
                slot = EnterTemp(tempPath);
        }
        if (fd >= 0) {
            if (old) {
                // Kept where the system lets us (root, or the owner's own group).
                (void)fchown(fd, old->st_uid, old->st_gid);
                (void)fchmod(fd, old->st_mode & 07777);
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// The folder's entry of the renamed file is on disk too.
int SyncFolder(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;  // the file is in place; only a crash right now could lose it
    const int err = fsync(fd) != 0 && errno == EIO ? EIO : 0;
    close(fd);
    return err;
}

std::string ErrorText(int err)
{
    char buffer[256];
    // The GNU strerror_r answers the text, which may or may not be in buffer.
    return strerror_r(err, buffer, sizeof buffer);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "a special file";
}

}  // namespace

int WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int ReplaceFile(const std::string& target, const std::function<int(int fd)>& write, mode_t newMode)
{
    std::string path;
    struct stat old {};
    bool exists = false;
    if (const int refused = ResolveTarget(target, path, old, exists))
        return refused;

    std::string tempPath;
    int slot = -1;
    const int fd = CreateTempBeside(path, exists ? &old : nullptr, newMode, tempPath, slot);
    if (fd < 0)
        return errno;

    int err = write(fd);
    // A full disk may show only here, when the last blocks are written out.
    if (err == 0 && fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    {
        const SignalsHeld held;
        if (err == 0 && rename(tempPath.c_str(), path.c_str()) != 0)
            err = errno;
        if (err != 0)
            unlink(tempPath.c_str());
        LeaveTemp(slot);
    }
    if (err == 0)
        err = SyncFolder(path);
    return err;
}

int OpenStream(const std::string& path, bool append, mode_t mode, bool nonBlocking)
{
    // Not truncated at the open: a FIFO or device found there is refused
    // untouched, and a regular file is emptied only once it is known as one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : 0),
                        mode);
    if (fd < 0)
        return -1;
    struct stat st {};
    int err = fstat(fd, &st) != 0 ? errno : RefusalOf(st);
    if (err == 0 && !append && ftruncate(fd, 0) != 0)
        err = errno;
    if (err == 0 && !nonBlocking && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    if (err != 0) {
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string WriteFailureReason(const std::string& path, int err)
{
    struct stat st {};
    switch (err) {
    case EISDIR:
    case ENOTSUP:
    case ENXIO:  // a FIFO without a reader, a socket, a device without its hardware
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        break;
    case ELOOP:
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0)
            return "it is a symbolic link, which is not followed";
        return std::string("its symbolic links loop (") + ErrorText(err) + ")";
    case EACCES:
    case EPERM:
    case EROFS:
        if (const std::string folder = FolderOf(path); access(folder.c_str(), W_OK) != 0)
            return "the folder " + folder + " may not be written (" + ErrorText(err) + ")";
        break;
    default:
        break;
    }
    return ErrorText(err);
}

std::string WriteFailureText(const std::string& path, int err)
{
    return path + ": " + WriteFailureReason(path, err);
}
