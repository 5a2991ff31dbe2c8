// The PC's end of the simulator's pseudo-terminal, for tests: opens the
// terminal side raw and exchanges frames built here, independent of the
// simulator's own framing code.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline Bytes WithChecksum(Bytes b) {
    uint8_t sum = 0;
    for (uint8_t x : b) sum = static_cast<uint8_t>(sum + x);
    b.push_back(static_cast<uint8_t>(-sum));
    return b;
}

inline Bytes Frame(bool write, uint16_t point, const Bytes& data) {
    Bytes b{static_cast<uint8_t>((write ? 0x80 : 0) | (data.size() + 3)), static_cast<uint8_t>(point >> 8),
            static_cast<uint8_t>(point)};
    b.insert(b.end(), data.begin(), data.end());
    return WithChecksum(b);
}

inline Bytes ReadRequest(uint16_t point) { return Frame(false, point, {}); }
inline Bytes WriteRequest(uint16_t point, const Bytes& data) { return Frame(true, point, data); }
inline Bytes ReadReply(uint16_t point, const Bytes& data) { return Frame(false, point, data); }
inline Bytes ErrorReply(uint16_t point, uint8_t code) { return WithChecksum({0x84, uint8_t(point >> 8), uint8_t(point), code}); }

class Port {
public:
    explicit Port(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios t{};
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Port() {
        if (fd_ >= 0) close(fd_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    void Send(const Bytes& b) {
        size_t off = 0;
        while (off < b.size()) {
            ssize_t w = write(fd_, b.data() + off, b.size() - off);
            if (w <= 0) return;
            off += static_cast<size_t>(w);
        }
    }

    // One frame: the count byte and the bytes it announces; whatever arrived
    // when `timeoutMs` runs out.
    Bytes ReadFrame(int timeoutMs = 2000) {
        Bytes b;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (b.empty() || b.size() < size_t(b[0] & 0x7F) + 1) {
            if (!ReadSome(b, deadline, b.empty() ? 1 : size_t(b[0] & 0x7F) + 1 - b.size())) break;
        }
        return b;
    }

    // Everything that arrives until the line stays quiet for `quietMs`
    // (waiting up to `firstMs` for the first byte).
    Bytes ReadAll(int firstMs = 1000, int quietMs = 150) {
        Bytes b;
        if (!ReadSome(b, Clock::now() + std::chrono::milliseconds(firstMs), 512)) return b;
        while (ReadSome(b, Clock::now() + std::chrono::milliseconds(quietMs), 512)) {
        }
        return b;
    }

    // What the PC does: drop stale input, send the request, read one frame.
    Bytes Transact(const Bytes& request) {
        tcflush(fd_, TCIFLUSH);
        Send(request);
        return ReadFrame();
    }

private:
    using Clock = std::chrono::steady_clock;

    bool ReadSome(Bytes& b, Clock::time_point deadline, size_t max) {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            uint8_t tmp[512];
            ssize_t r = read(fd_, tmp, std::min(max, sizeof tmp));
            if (r > 0) {
                b.insert(b.end(), tmp, tmp + r);
                return true;
            }
            if (r == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        }
    }

    int fd_ = -1;
};

}  // namespace simtest
