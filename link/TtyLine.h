// The local serial line behind the Line interface: a termios descriptor that
// serial:: has opened and set; one write call per byte, as the channel always
// wrote, and the transmit-empty wait by tcdrain.
#pragma once

#include "link/Line.h"

class TtyLine final : public Line {
public:
    explicit TtyLine(int fd) : fd_(fd) {}
    ~TtyLine() override { serial::Close(fd_); }
    TtyLine(const TtyLine&) = delete;
    TtyLine& operator=(const TtyLine&) = delete;

    bool Alive() const override { return serial::IsOpen(fd_); }
    void DiscardInput() override { serial::DiscardInput(fd_); }
    int Write(const std::vector<uint8_t>& frame, const serial::Timeouts& timeouts) override;
    void Drain() override { serial::Drain(fd_); }
    int Read(uint8_t* buffer, size_t count, const serial::Timeouts& timeouts, size_t* got) override;

private:
    int fd_;
};
