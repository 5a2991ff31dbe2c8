// Rates with no B-constant (14400, 56000, 128000, 256000) are set through
// termios2 and BOTHER. <asm/termbits.h> clashes with <termios.h>, so this file
// includes only the kernel's header.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

namespace serial {

namespace {
constexpr uint64_t kRateTolerancePercent = 2;
}  // namespace

int SetCustomRate(int fd, uint32_t baud)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ospeed = baud;
    tio.c_ispeed = baud;
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    // Read back: a driver may refuse the rate without failing the call, or
    // report the rate its divisor achieves (56074 for 56000). Within 2 % of
    // the rate asked for, the tolerance of a UART, the line works.
    struct termios2 check {};
    if (ioctl(fd, TCGETS2, &check) != 0)
        return errno;
    const uint64_t off = check.c_ospeed > baud ? check.c_ospeed - baud : baud - check.c_ospeed;
    if (off * 100 > uint64_t(baud) * kRateTolerancePercent)
        return EINVAL;
    return 0;
}

}  // namespace serial
