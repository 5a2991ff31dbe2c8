// The real ser2net for tests and benches, on loopback ports chosen free at run
// time, bridging to a pseudo-terminal (the simulator's): one RFC 2217
// accepter and one raw TCP accepter, with a configuration of its own in the
// caller's folder. Killed when the object goes, and with the test process
// should that die first. Plus LoopbackRelay, a small relay of the test's own
// that can delay every segment, close in the middle, or accept and say nothing.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using Clock = std::chrono::steady_clock;

// A loopback TCP port that nothing listens on at this moment.
inline uint16_t FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Whether something listens on the loopback TCP port, as the kernel's table
// says. Asked there rather than by connecting: a connection would make
// ser2net open the terminal and, closing it again a moment later, put back
// the line settings it found, under the test's own connection.
inline bool Listening(uint16_t port)
{
    std::ifstream table("/proc/net/tcp");
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    std::string line;
    while (std::getline(table, line)) {
        // "  0: 0100007F:1F90 00000000:0000 0A ...": local address, remote, state (0A listen).
        const size_t colon = line.find(':', line.find(':') + 1);
        if (colon != std::string::npos && line.compare(colon, 5, wanted) == 0 && line.size() > colon + 22 &&
            line.compare(colon + 20, 2, "0A") == 0)
            return true;
    }
    return false;
}

// A listener on 127.0.0.1, or on ::1, at a port the system picks.
inline int Listen(uint16_t* port, bool ipv6 = false)
{
    const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage any{};
    socklen_t size = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&any);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        size = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&any);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof *a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), size) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&any), &size) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&any)->sin6_port : reinterpret_cast<sockaddr_in*>(&any)->sin_port);
    return fd;
}

class Ser2net {
public:
    // The RFC 2217 accepter opens the terminal at `rfcDefault` (so that what
    // the client sets shows), the raw one at 19200 8N1, as a server for raw
    // TCP is set up for its device; the raw one hands the port to a new
    // client, dropping the one it had.
    bool Start(const std::string& folder, const std::string& terminal, const std::string& rfcDefault = "9600e72")
    {
        rfcPort = FreePort();
        rawPort = FreePort();
        const std::string config = folder + "/ser2net.yaml";
        std::ofstream(config) << "connection: &rfc2217\n"
                              << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfcPort << "\n"
                              << "  connector: serialdev," << terminal << "," << rfcDefault << ",local\n"
                              << "connection: &raw\n"
                              << "  accepter: tcp,127.0.0.1," << rawPort << "\n"
                              << "  connector: serialdev," << terminal << ",19200n81,local\n"
                              << "  options:\n"
                              << "    kickolduser: true\n";
        const std::string log = folder + "/ser2net.log";
        const std::string pidFile = folder + "/ser2net.pid";
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // -n: stay in the foreground; -u: no UUCP lock files.
            execlp("ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0)
            return false;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;  // ser2net is missing or refused its configuration
            }
            if (Listening(rawPort) && Listening(rfcPort))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

    ~Ser2net() { Stop(); }

    std::string Rfc2217() const { return "rfc2217://127.0.0.1:" + std::to_string(rfcPort); }
    std::string Raw() const { return "tcp://127.0.0.1:" + std::to_string(rawPort); }

    uint16_t rfcPort = 0;
    uint16_t rawPort = 0;

private:
    pid_t pid_ = -1;
};

// A relay on 127.0.0.1 to another loopback port, on a thread of its own.
class LoopbackRelay {
public:
    struct Options {
        uint16_t upstream = 0;          // 0: accept and never answer
        int delayMs = 0;                // every segment waits this long, each way
        long closeAfterClientBytes = -1; // close everything once this many client bytes went up
        bool ipv6 = false;              // listen on ::1 instead of 127.0.0.1
    };

    bool Start(const Options& options)
    {
        options_ = options;
        listener_ = Listen(&port, options.ipv6);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (listener_ < 0 || wake_ < 0)
            return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    ~LoopbackRelay()
    {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
            thread_.join();
        }
        for (Pair& p : pairs_) {
            close(p.client);
            if (p.server >= 0)
                close(p.server);
        }
        if (listener_ >= 0)
            close(listener_);
        if (wake_ >= 0)
            close(wake_);
    }

    uint16_t port = 0;
    std::atomic<unsigned> connections{0};  // accepted so far
    std::atomic<unsigned> open{0};         // connected now

private:
    struct Segment {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    struct Pair {
        int client = -1;
        int server = -1;
        std::deque<Segment> up, down;
    };

    static int ConnectTo(uint16_t port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
        return fd;
    }

    void CloseAll()
    {
        for (Pair& p : pairs_) {
            close(p.client);
            if (p.server >= 0)
                close(p.server);
        }
        pairs_.clear();
        open = 0;
        close(listener_);
        listener_ = -1;
    }

    void Run()
    {
        long upBytes = 0;
        for (;;) {
            std::vector<pollfd> fds{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
            for (Pair& p : pairs_) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, static_cast<short>(p.server >= 0 ? POLLIN : 0), 0});
            }
            int timeout = 200;
            const auto now = Clock::now();
            for (Pair& p : pairs_)
                for (auto* queue : {&p.up, &p.down})
                    if (!queue->empty())
                        timeout = std::min<int>(timeout, std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                              queue->front().due - now).count())));
            poll(fds.data(), fds.size(), timeout);
            if (fds[0].revents)
                return;
            if (listener_ >= 0 && (fds[1].revents & POLLIN)) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ++connections;
                    Pair p;
                    p.client = client;
                    p.server = options_.upstream ? ConnectTo(options_.upstream) : -1;
                    pairs_.push_back(std::move(p));
                    open = unsigned(pairs_.size());
                    continue;
                }
            }
            bool closeNow = false;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                Pair& p = pairs_[i];
                const short clientEvents = fds[2 + 2 * i].revents;
                const short serverEvents = fds[3 + 2 * i].revents;
                uint8_t buffer[4096];
                if (clientEvents) {
                    const ssize_t n = read(p.client, buffer, sizeof buffer);
                    if (n <= 0) {
                        p.client = -p.client - 2;  // marked for removal below
                        continue;
                    }
                    if (options_.upstream)
                        p.up.push_back({Clock::now() + std::chrono::milliseconds(options_.delayMs), {buffer, buffer + n}});
                }
                if (serverEvents) {
                    const ssize_t n = read(p.server, buffer, sizeof buffer);
                    if (n <= 0) {
                        p.client = -p.client - 2;
                        continue;
                    }
                    p.down.push_back({Clock::now() + std::chrono::milliseconds(options_.delayMs), {buffer, buffer + n}});
                }
                const auto t = Clock::now();
                while (!p.up.empty() && p.up.front().due <= t) {
                    [[maybe_unused]] ssize_t w = write(p.server, p.up.front().bytes.data(), p.up.front().bytes.size());
                    upBytes += long(p.up.front().bytes.size());
                    p.up.pop_front();
                    if (options_.closeAfterClientBytes >= 0 && upBytes >= options_.closeAfterClientBytes)
                        closeNow = true;
                }
                while (!p.down.empty() && p.down.front().due <= t) {
                    [[maybe_unused]] ssize_t w = write(p.client, p.down.front().bytes.data(), p.down.front().bytes.size());
                    p.down.pop_front();
                }
            }
            for (size_t i = 0; i < pairs_.size();) {
                if (pairs_[i].client < -1) {
                    close(-pairs_[i].client - 2);
                    if (pairs_[i].server >= 0)
                        close(pairs_[i].server);
                    pairs_.erase(pairs_.begin() + long(i));
                } else {
                    ++i;
                }
            }
            open = unsigned(pairs_.size());
            if (closeNow) {
                // The request is on its way to the device; its reply never comes back.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                CloseAll();
            }
        }
    }

    Options options_;
    int listener_ = -1;
    int wake_ = -1;
    std::vector<Pair> pairs_;
    std::thread thread_;
};

}  // namespace nettest
