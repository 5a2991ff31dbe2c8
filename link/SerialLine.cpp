/*
 * Opens, configures and drives a tty through termios, ioctl and poll. A descriptor from
 * OpenExclusive goes through SetLine before Read, because Read tells silence from a hang-up by the
 * non-blocking mode of the one and the VMIN setting of the other. Nothing is remembered here
 * between calls: locks and line settings live in the kernel. Where a function reports failure as
 * an int it is an errno, negated only by OpenExclusive, whose other results are descriptors.
 */
#include "link/SerialLine.h"

#include "platform/MonotonicClock.h"
#include "platform/UserFolders.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace serial {

namespace {

speed_t SpeedConstant(uint32_t baud)
{
    // 0 marks a rate without a constant. It is also the value of B0, which asks for a hang-up, so
    // SetLine must not pass it on as a speed.
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

}  // namespace

std::string PortPath(unsigned number)
{
    const std::string entry = folders::Below(folders::PortsFolder(), "com" + std::to_string(number));
    struct stat st {};
    if (!entry.empty() && lstat(entry.c_str(), &st) == 0)
        return entry;
    return "/dev/ttyS" + std::to_string(number - 1);
}

int OpenExclusive(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and stays set for the read and write
    // loops below.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    // flock holds against every other open, root's included; TIOCEXCL keeps
    // other programs that do not use flock from opening the tty at all.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return -err;
    }
    // A descriptor that does not know this request is still accepted, held by flock alone.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        const int err = errno;
        flock(fd, LOCK_UN);
        close(fd);
        return -err;
    }
    return fd;
}

void Close(int fd)
{
    if (fd < 0)
        return;
    // Exclusive mode belongs to the tty, not the descriptor: left set, it would last as long as
    // anyone else has the tty open.
    ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    close(fd);
}

int GetLine(int fd, void* termiosOut)
{
    return tcgetattr(fd, static_cast<termios*>(termiosOut)) == 0 ? 0 : errno;
}

int SetLine(int fd, const void* termiosIn, uint32_t baud)
{
    termios tio = *static_cast<const termios*>(termiosIn);
    tio.c_iflag &= ~(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Without HUPCL the last close does not drop the modem lines; CLOCAL below makes the line
    // ignore carrier detect.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN 0 a read of an empty tty returns 0 even on a non-blocking
    // descriptor; with VMIN 1 it answers EAGAIN, so 0 can only mean hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(baud);
    if (speed != 0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return errno;
    if (speed == 0)
        return SetCustomRate(fd, baud);
    // tcsetattr succeeds when any one of the changes took effect, so the rate is read back to find
    // a refused one.
    termios check{};
    if (tcgetattr(fd, &check) != 0)
        return errno;
    return cfgetospeed(&check) == speed ? 0 : EINVAL;
}

void ClearDtr(int fd)
{
    int bits = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &bits);
}

void RaiseRts(int fd)
{
    int bits = TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &bits);
}

void RequestLowLatency(int fd)
{
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) == 0 && !(info.flags & ASYNC_LOW_LATENCY)) {
        info.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &info);
    }
}

void DiscardInput(int fd) { tcflush(fd, TCIFLUSH); }

void Drain(int fd)
{
    while (tcdrain(fd) != 0 && errno == EINTR) {
    }
}

int WriteByte(int fd, uint8_t byte, const Timeouts& timeouts)
{
    // Added in 64 bits so that two large values cannot wrap. The multiplier counts once, for one
    // byte: 10 and 50 give 60 ms. A sum of 0 means no limit.
    const uint64_t total = uint64_t(timeouts.writeTotalMultiplier) + timeouts.writeTotalConstant;
    const monotonic::Deadline deadline(total == 0 ? -1 : int64_t(total));
    for (;;) {
        const ssize_t n = write(fd, &byte, 1);
        if (n == 1)
            return 0;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errno;
        pollfd p{fd, POLLOUT, 0};
        const int wait = deadline.RemainingMs();
        if (wait == 0)
            return 0;  // write time-out: the byte is dropped unnoticed
        const int r = poll(&p, 1, wait);
        if (r < 0 && errno != EINTR)
            return errno;
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL)))
            return EIO;
        if (r > 0 && (p.revents & POLLHUP) && !(p.revents & POLLOUT))
            return EIO;
    }
}

int Read(int fd, uint8_t* buffer, size_t count, const Timeouts& t, size_t* got, WaitFn waitFor)
{
    *got = 0;
    if (count == 0)
        return 0;
    // In this mode the first read that brings data ends the call, however few bytes came, and
    // readTotalConstant alone limits the wait. The immediate mode below takes what is already
    // there and never waits.
    const bool firstByteMode =
        t.readInterval == kMaxDword && t.readTotalMultiplier == kMaxDword && t.readTotalConstant != 0 &&
        t.readTotalConstant != kMaxDword;
    const bool immediate = t.readInterval == kMaxDword && t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    monotonic::Deadline totalDeadline(-1);
    if (firstByteMode) {
        totalDeadline = monotonic::Deadline(t.readTotalConstant);
    } else if (!immediate) {
        // With a multiplier of 2, a constant of 100 and 8 bytes wanted, the whole read gets 116
        // ms. A total of 0 leaves the deadline unlimited.
        const uint64_t total = uint64_t(t.readTotalMultiplier) * count + t.readTotalConstant;
        if (total != 0)
            totalDeadline = monotonic::Deadline(int64_t(total));
    }
    const bool useInterval = !firstByteMode && !immediate && t.readInterval != 0;
    monotonic::Deadline intervalDeadline(-1);

    for (;;) {
        const ssize_t n = read(fd, buffer + *got, count - *got);
        if (n > 0) {
            *got += static_cast<size_t>(n);
            if (*got == count || firstByteMode)
                return 0;
            // The interval starts only once data has come and restarts with each further piece, so
            // silence before the first byte is bounded by the total alone.
            if (useInterval)
                intervalDeadline = monotonic::Deadline(t.readInterval);
            continue;
        }
        if (n == 0)
            return EIO;  // end of file: the other side of the line is gone
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return errno;
        if (immediate)
            return 0;
        int wait = totalDeadline.RemainingMs();
        const int interval = intervalDeadline.RemainingMs();
        // The shorter limit wins, a negative one meaning none: 80 ms of total and 20 of interval
        // wait 20. Running out returns 0 with *got below count, so a caller has to compare the
        // two.
        if (interval >= 0 && (wait < 0 || interval < wait))
            wait = interval;
        if (wait == 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        const int r = waitFor ? waitFor(&p, wait) : poll(&p, 1, wait);
        if (r < 0 && errno != EINTR)
            return errno;
        // While POLLIN is set, a hang-up is not reported yet: the loop first reads the bytes that
        // arrived before it.
        if (r > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return EIO;
    }
}

// Asks only whether the descriptor number is in use, so it stays true after the device has hung
// up.
bool IsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// The cast keeps the low 32 bits, which wrap after about 49.7 days; unsigned differences stay
// right across one wrap.
uint32_t TickCount() { return static_cast<uint32_t>(monotonic::NowMs()); }

}  // namespace serial
