// The termios side of the serial channel: opening a port exclusively, line
// settings, modem lines, and reads and writes under Windows-style time-outs
// (interval, total multiplier, total constant) emulated with poll() and
// monotonic deadlines. Every function answers 0 or an errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct pollfd;

namespace serial {

constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

struct Timeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

// The device for COMn: the entry comN of the ports folder (folders::PortsFolder)
// when that entry exists, else /dev/ttyS(n-1); only the latter when there is
// no ports folder.
std::string PortPath(unsigned number);

// Opens read/write, non-blocking, without becoming the controlling terminal,
// and takes the port for this open file alone (flock, then TIOCEXCL where the
// driver has it). Returns the descriptor or -errno.
int OpenExclusive(const std::string& path);
// Gives up the exclusive hold and closes.
void Close(int fd);

// Raw 8N1 at the given rate, receiver on, modem-status lines ignored, no
// hardware or software flow control, no hang-up on close.
int GetLine(int fd, void* termiosOut);  // termiosOut: struct termios
int SetLine(int fd, const void* termiosIn, uint32_t baud);
// Rates without a B-constant, through termios2 (its header clashes with
// <termios.h>). The rate read back may be off by up to 2 %, as a UART's is.
int SetCustomRate(int fd, uint32_t baud);

// DTR low, RTS high. A pty has no modem lines; that is not an error.
void ClearDtr(int fd);
void RaiseRts(int fd);
// Asks the driver to hand over bytes at once (USB adapters otherwise batch them).
void RequestLowLatency(int fd);

// Discards input that arrived unasked.
void DiscardInput(int fd);
// Waits until the last byte written has left the port.
void Drain(int fd);

// Writes one byte under the write time-outs. A write that times out counts as
// done (nothing is noticed), as on the original platform.
int WriteByte(int fd, uint8_t byte, const Timeouts& timeouts);

// How a read waits for its descriptor, with poll()'s contract for one descriptor.
using WaitFn = int (*)(pollfd* p, int timeoutMs);

// Reads up to `count` bytes under the read time-outs; *got is how many came.
// A port that hung up (adapter unplugged, pty closed) gives EIO. The waits
// between bytes go through `wait` (nullptr: poll()); the deadlines are the same.
int Read(int fd, uint8_t* buffer, size_t count, const Timeouts& timeouts, size_t* got, WaitFn wait = nullptr);

// Whether the descriptor is still an open file.
bool IsOpen(int fd);

// Milliseconds of a monotonic clock, wrapping at 32 bits.
uint32_t TickCount();

}  // namespace serial
