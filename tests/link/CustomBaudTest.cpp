// Rates without a B-constant, set through termios2 on a pseudo-terminal. A
// pty takes any rate exactly; a UART or USB adapter reports the rate its
// divisor achieves. This file stands in for such a driver: its ioctl passes
// every request to the kernel and, when told to, reports another rate on
// TCGETS2. Only the kernel's headers here, as in the code under test.
#include "link/SerialLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>

namespace {
uint32_t g_reportedRate = 0;  // 0: report what the kernel holds
}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    const long r = syscall(SYS_ioctl, fd, request, arg);
    if (r == 0 && request == TCGETS2 && g_reportedRate != 0) {
        static_cast<struct termios2*>(arg)->c_ospeed = g_reportedRate;
        static_cast<struct termios2*>(arg)->c_ispeed = g_reportedRate;
    }
    return static_cast<int>(r);
}

namespace {

// A read-back within 2 % of the rate asked for is what a UART's divisor
// gives (for example 56074 for 56000); further off, the line would not work.
TEST(CustomBaud, ReadBackWithinTheToleranceOfAUartIsAccepted)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int fd = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    struct Case {
        uint32_t asked;
        uint32_t reported;  // 0: as the pty holds it
        int expected;
    };
    const Case cases[] = {
        {56000, 0, 0},           {56000, 56074, 0},       {14400, 14688, 0},      {14400, 14112, 0},
        {256000, 250000, EINVAL}, {128000, 125000, EINVAL}, {56000, 57600, EINVAL}, {14400, 14689, EINVAL},
    };
    for (const Case& c : cases) {
        g_reportedRate = c.reported;
        EXPECT_EQ(serial::SetCustomRate(fd, c.asked), c.expected) << c.asked << " read back as " << c.reported;
    }
    g_reportedRate = 0;
    close(fd);
    close(master);
}

}  // namespace
