// Reads under Windows-style time-outs, on a pipe.
#include "link/SerialLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A total time-out beyond what poll() takes in an int is a very long wait,
// not one cut to whatever the low 32 bits of it say (here 50 ms).
TEST(SerialLine, LongTotalTimeoutWaitsForTheByte)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    std::thread writer([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const uint8_t byte = 0x5A;
        (void)write(fd, &byte, 1);
    });
    // Total = multiplier x 1 byte + constant = 2^32 + 50 ms.
    const serial::Timeouts timeouts{0, serial::kMaxDword, 51, 0, 0};
    uint8_t byte = 0;
    size_t got = 0;
    EXPECT_EQ(serial::Read(fds[0], &byte, 1, timeouts, &got), 0);
    writer.join();
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 0x5A);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
