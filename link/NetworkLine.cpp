#include "link/NetworkLine.h"

#include "link/ContextWait.h"
#include "platform/MonotonicClock.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A host name looked up on a thread of its own: getaddrinfo() blocks and
// cannot be cancelled, so the caller waits for the thread's eventfd in the
// context wait (the window stays alive) and may give up on it; whichever of
// the two ends last frees the lookup.
struct Lookup {
    std::string host;
    std::string port;
    int done = -1;  // eventfd, readable once `result` is set
    int rc = 0;
    int err = 0;  // errno of the lookup's thread, for EAI_SYSTEM
    addrinfo* result = nullptr;
    ~Lookup()
    {
        if (result)
            freeaddrinfo(result);
        if (done >= 0)
            close(done);
    }
};

addrinfo Hints(int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

// The addresses of host:port, by the deadline. 0 and *out set (the caller
// frees it), or an errno.
int Resolve(const NetworkAddress& address, const monotonic::Deadline& deadline, addrinfo** out)
{
    const std::string port = std::to_string(address.port);
    // A literal address needs no lookup and never blocks.
    addrinfo hints = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
    if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, out) == 0)
        return 0;

    auto lookup = std::make_shared<Lookup>();
    lookup->host = address.host;
    lookup->port = port;
    lookup->done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookup->done < 0)
        return errno;
    std::thread([lookup] {
        addrinfo hints = Hints(AI_NUMERICSERV | AI_ADDRCONFIG);
        lookup->rc = getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &lookup->result);
        lookup->err = errno;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(lookup->done, &one, sizeof one);
    }).detach();

    for (;;) {
        pollfd p{lookup->done, POLLIN, 0};
        const int r = serial::ContextPoll(&p, deadline.RemainingMs());
        if (r > 0)
            break;
        if (r == 0)
            return ETIMEDOUT;
        if (errno != EINTR)
            return errno;
    }
    if (lookup->rc != 0)
        return lookup->rc == EAI_SYSTEM && lookup->err != 0 ? lookup->err : ENXIO;
    *out = lookup->result;
    lookup->result = nullptr;
    return 0;
}

void SetSocketOptions(int fd)
{
    // Frames are small and each waits for its reply: no Nagle delay.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A server that vanished without a word (cable, power) is found by the
    // keep-alive probes within half a minute instead of the system's hours.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    const int idle = 10, interval = 5, count = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// One non-blocking connection to one address, by the deadline: the socket,
// or -errno.
int Connect(const addrinfo& to, const monotonic::Deadline& deadline)
{
    const int fd = socket(to.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    SetSocketOptions(fd);
    int err = 0;
    if (connect(fd, to.ai_addr, to.ai_addrlen) != 0) {
        err = errno;
        while (err == EINPROGRESS || err == EINTR) {
            pollfd p{fd, POLLOUT, 0};
            const int r = serial::ContextPoll(&p, deadline.RemainingMs());
            if (r == 0) {
                err = ETIMEDOUT;
                break;
            }
            if (r < 0) {
                err = errno;
                continue;
            }
            socklen_t size = sizeof err;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0)
                err = errno;
            break;
        }
    }
    if (err != 0) {
        close(fd);
        return -err;
    }
    return fd;
}

}  // namespace

std::string NetworkAddressAt(const std::string& portPath)
{
    // readlink itself answers whether the path is a link (EINVAL when not).
    char text[512];
    const ssize_t n = readlink(portPath.c_str(), text, sizeof text - 1);
    if (n <= 0)
        return {};
    text[n] = '\0';
    return HasAddressScheme(text) ? std::string(text) : std::string();
}

NetworkLine::NetworkLine(int fd, const NetworkAddress& address, std::string text)
    : fd_(fd), telnet_(address.protocol == NetworkAddress::Protocol::Rfc2217), text_(std::move(text))
{
}

NetworkLine::~NetworkLine() { close(fd_); }

std::unique_ptr<NetworkLine> NetworkLine::Open(const std::string& text, uint32_t baud, int* err)
{
    const std::optional<NetworkAddress> address = ParseNetworkAddress(text);
    if (!address) {
        *err = EINVAL;
        return nullptr;
    }
    const monotonic::Deadline deadline(kConnectTimeoutMs);
    addrinfo* list = nullptr;
    if ((*err = Resolve(*address, deadline, &list)) != 0)
        return nullptr;
    int fd = -EHOSTUNREACH;
    // Each address of the name in turn (IPv6 and IPv4 of one host, say)
    // while time is left: the first that takes the connection is used.
    for (const addrinfo* to = list; to; to = to->ai_next) {
        fd = Connect(*to, deadline);
        if (fd >= 0 || fd == -ETIMEDOUT)
            break;
    }
    freeaddrinfo(list);
    if (fd < 0) {
        *err = -fd;
        return nullptr;
    }
    std::unique_ptr<NetworkLine> line(new NetworkLine(fd, *address, text));
    if (line->telnet_ && (*err = line->Negotiate(baud, deadline)) != 0)
        return nullptr;
    *err = 0;
    return line;
}

int NetworkLine::Negotiate(uint32_t baud, const monotonic::Deadline& deadline)
{
    // The offer and the settings go in one piece: the server reads them in
    // order, so the settings meet the option already agreed, and one round
    // trip sets the line.
    std::vector<uint8_t> opening = telnet::Offer();
    const std::vector<uint8_t> settings = telnet::LineSettings(baud);
    opening.insert(opening.end(), settings.begin(), settings.end());
    if (int err = SendAll(opening, deadline); err != 0)
        return err;
    for (;;) {
        const telnet::ServerState& server = decoder_.State();
        if (server.comPortRefused)
            return EPROTO;
        if (server.comPortAccepted && server.settingsAnswered)
            return 0;
        pollfd p{fd_, POLLIN, 0};
        const int r = serial::ContextPoll(&p, deadline.RemainingMs());
        if (r == 0)
            return ETIMEDOUT;
        if (r < 0 && errno != EINTR)
            return errno;
        if (Receive() < 0 && errno != EAGAIN && errno != EINTR)
            return errno;
    }
}

int NetworkLine::SendAll(const std::vector<uint8_t>& bytes, const monotonic::Deadline& deadline)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EPIPE)
            return ECONNRESET;  // the server closed its side
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errno;
        pollfd p{fd_, POLLOUT, 0};
        const int r = serial::ContextPoll(&p, deadline.RemainingMs());
        if (r == 0)
            return ETIMEDOUT;
        if (r < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

ssize_t NetworkLine::Receive()
{
    uint8_t raw[1024];
    const ssize_t n = recv(fd_, raw, sizeof raw, 0);
    if (n == 0) {
        errno = ECONNRESET;  // end of stream: the server closed the connection
        return -1;
    }
    if (n < 0)
        return -1;
    if (!telnet_) {
        pending_.insert(pending_.end(), raw, raw + n);
        return n;
    }
    std::vector<uint8_t> reply;
    decoder_.Feed(raw, static_cast<size_t>(n), &pending_, &reply);
    // Answers to the server's own requests are a few bytes on a socket that
    // has room; one that does not take them now will fail the next write.
    if (!reply.empty())
        send(fd_, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n;
}

ssize_t NetworkLine::ReadSome(uint8_t* buffer, size_t count)
{
    if (pending_.empty()) {
        if (Receive() < 0)
            return -1;
        if (pending_.empty()) {
            errno = EAGAIN;  // only telnet commands came: nothing for the reader yet
            return -1;
        }
    }
    const size_t n = std::min(count, pending_.size());
    std::memcpy(buffer, pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(n));
    return static_cast<ssize_t>(n);
}

bool NetworkLine::Connected() const
{
    // Still connected unless the server has ended the stream or reset it;
    // bytes that wait to be read are looked at, not taken. A look, not a
    // wait: poll() with no time at all.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0)
        return false;
    if (p.revents & (POLLERR | POLLNVAL))
        return false;
    if (p.revents & (POLLIN | POLLHUP)) {
        uint8_t byte = 0;
        const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    }
    return true;
}

void NetworkLine::DiscardInput()
{
    // What is in already goes through the decoder (the server's notifications
    // count) and its data are dropped. When there were stale bytes, or the
    // last read ran out of time (the rest of a late reply may still be on its
    // way), what the server still holds for us goes by the purge of both its
    // buffers, ahead of the request. Not otherwise: a purge costs the server
    // a flush of its serial device, some 25 ms with ser2net.
    while (Receive() > 0) {
    }
    if (telnet_ && (!pending_.empty() || shortRead_))
        purge_ = true;
    pending_.clear();
    shortRead_ = false;
}

int NetworkLine::Write(const std::vector<uint8_t>& frame, const serial::Timeouts&)
{
    std::vector<uint8_t> wire;
    if (telnet_) {
        if (purge_)
            wire = telnet::ComPortCommand(telnet::kPurgeData, {telnet::kPurgeBoth});
        purge_ = false;
        const std::vector<uint8_t> data = telnet::Escape(frame.data(), frame.size());
        wire.insert(wire.end(), data.begin(), data.end());
    } else {
        wire = frame;
    }
    // The serial write time-outs are a UART's; a socket that will not take a
    // few bytes within the connect time means a server that stopped reading.
    return SendAll(wire, monotonic::Deadline(kConnectTimeoutMs));
}

int NetworkLine::Read(uint8_t* buffer, size_t count, const serial::Timeouts& timeouts, size_t* got)
{
    const int err = serial::Read(*this, buffer, count, timeouts, got, serial::ContextPoll);
    if (*got < count)
        shortRead_ = true;
    // A hang-up seen by the wait before any read: the server is gone.
    return err == EIO ? ECONNRESET : err;
}
