// A serial line carried over the network by a serial device server (ser2net,
// an industrial device server), behind the Line interface: one TCP connection
// per open, by RFC 2217 (telnet with the COM-PORT option, which also sets the
// remote line) or as the raw byte stream with the line left to the server.
// The transport only: the telnet bytes are Telnet's.
#pragma once

#include "link/Line.h"
#include "link/NetworkAddress.h"
#include "link/Telnet.h"

#include <memory>

namespace monotonic {
class Deadline;
}

class NetworkLine final : public Line, private serial::ByteSource {
public:
    // What a connection may take to be made and, for RFC 2217, to have the
    // server agree and set the line: resolving, connecting, negotiating.
    static constexpr int kConnectTimeoutMs = 3000;

    // Connects to the address (`text` as the ports folder names it) and sets
    // the remote line to `baud` 8N1 without flow control where the protocol
    // can. nullptr with *err: ECONNREFUSED, ETIMEDOUT (no answer within
    // kConnectTimeoutMs), ECONNRESET (the server closed it), EHOSTUNREACH,
    // ENXIO (the host name is not known), EPROTO (the server would not do
    // RFC 2217), EINVAL (not an address) or another errno.
    static std::unique_ptr<NetworkLine> Open(const std::string& text, uint32_t baud, int* err);
    ~NetworkLine() override;
    NetworkLine(const NetworkLine&) = delete;
    NetworkLine& operator=(const NetworkLine&) = delete;

    bool Alive() const override { return fd_ >= 0; }
    bool Connected() const override;
    void DiscardInput() override;
    int Write(const std::vector<uint8_t>& frame, const serial::Timeouts& timeouts) override;
    void Drain() override {}  // the server's line is out of sight; the response delay covers it
    int Read(uint8_t* buffer, size_t count, const serial::Timeouts& timeouts, size_t* got) override;
    std::string Address() const override { return text_; }

    // What the server has said so far (RFC 2217 only).
    const telnet::ServerState& Server() const { return decoder_.State(); }

private:
    NetworkLine(int fd, const NetworkAddress& address, std::string text);
    int Negotiate(uint32_t baud, const monotonic::Deadline& deadline);
    // Sends all of `bytes` by the deadline; 0 or an errno.
    int SendAll(const std::vector<uint8_t>& bytes, const monotonic::Deadline& deadline);
    // One recv() through the decoder, the data it carried kept in pending_:
    // the bytes received, or -1 with errno (ECONNRESET at the end of stream).
    ssize_t Receive();

    // serial::ByteSource
    ssize_t ReadSome(uint8_t* buffer, size_t count) override;
    int Fd() const override { return fd_; }

    int fd_;
    bool telnet_;
    std::string text_;
    telnet::Decoder decoder_;
    std::vector<uint8_t> pending_;  // received data not handed out yet
    bool shortRead_ = false;        // a read since the last request ended without all it asked for
    bool purge_ = false;            // the next write starts with a purge of the server's buffers
};

// The network address a port's device path names: the target of a
// ports-folder entry that is a link to an address; empty for a link to a
// device file and for a path that is no link.
std::string NetworkAddressAt(const std::string& portPath);
