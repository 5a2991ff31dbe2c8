// A QVX gateway on a pseudo-terminal: serves the device's point map over the
// point protocol, with fault injection for tests. Written independently of the
// link component's framing code, so a framing fault cannot hide on both sides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvxsim {

// What the simulator does with a request it has received.
enum class FaultKind {
    None,          // answer normally
    Silence,       // send nothing
    ErrorCode,     // error reply (count byte 0x84) carrying `code`
    BadChecksum,   // the normal reply with its last byte changed
    Truncated,     // the normal reply with its last `count` bytes left off (default 1)
    Overlong,      // the normal reply followed by `count` extra bytes (default 1)
    Garbage,       // `count` random bytes (first byte non-zero) instead of a reply
    Delay,         // the normal reply after `delayMs` (may exceed the link's time-outs)
    WrongLength,   // a read reply carrying `count` data bytes of the value's
                   // pattern instead of the point's own size
    ClosePty,      // close the pseudo-terminal when the request arrives (port vanishes)
};

struct Fault {
    FaultKind kind = FaultKind::None;
    uint8_t code = 0;           // ErrorCode
    unsigned count = 1;         // Truncated, Overlong, Garbage, WrongLength
    unsigned delayMs = 0;       // Delay
    // Apply the fault only to the first `times` requests it matches, then answer
    // normally; 0 = every request. "Answer only from the Nth attempt" is
    // {Silence, times = N - 1}.
    unsigned times = 0;
};

constexpr int kAllPoints = -1;

struct Options {
    int comNumber = 0;          // > 0: enter the pty as comN in the ports directory
    std::string portsDir;       // empty: folders::PortsFolder() ($VESK_PORTS_DIR, else
                                // $XDG_CONFIG_HOME/vesk_com/ports, ~/.config by default)
    bool replaceUserEntry = false; // a comN the user mapped (not to a pseudo-terminal) is set aside
                                // while serving and put back at Stop(); without it Start() refuses
    unsigned paceBaud = 0;      // > 0: a request's and its reply's bytes take their line time at
                                // this rate (10 bits per byte) before and while the reply is sent
    unsigned replyLatencyMs = 0; // time between a complete request and the start of the reply
    bool verbose = false;       // print every request and reply on stderr
    bool keepFrames = true;     // keep every frame received for ReceivedFrames(); a simulator
                                // that serves for hours turns this off, as the log only grows
};

class Simulator {
public:
    explicit Simulator(Options options = {});
    ~Simulator();  // stops and removes the ports-directory entry
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Creates the pty (and the comN entry) and starts serving on a thread of
    // its own. False with a message on stderr when the pty or the entry
    // cannot be made, or comN is the user's mapping and replaceUserEntry is off.
    bool Start();
    void Stop();
    bool Running() const;

    // Path of the pty's terminal side (/dev/pts/N) and of the comN entry.
    std::string TerminalPath() const;
    std::string PortEntryPath() const;

    // A request to this point (0 = none) whose data is a whole frame is served
    // as a tunnel: the inner frame is answered and the reply wrapped the same way.
    void SetTunnelPoint(uint16_t point);

    // Fault injection; a fault on a point overrides the all-points fault.
    void SetFault(int point, Fault fault);
    void ClearFaults();

    // Point values. A point's kind and size are fixed by the point map; writes
    // over the protocol change them too.
    bool HasPoint(uint16_t point) const;
    uint32_t GetValue(uint16_t point) const;           // integer points
    void SetValue(uint16_t point, uint32_t value);
    float GetFloat(uint16_t point) const;              // float points
    void SetFloat(uint16_t point, float value);
    std::vector<uint8_t> GetBytes(uint16_t point) const;   // byte-string points
    void SetBytes(uint16_t point, const std::vector<uint8_t>& bytes);
    // Channel values drift over time unless frozen (tests freeze them).
    void FreezeChannels(bool frozen);

    // Every frame received, in order of arrival, as raw bytes (also frames
    // that were answered with a fault); none when keepFrames is off.
    std::vector<std::vector<uint8_t>> ReceivedFrames() const;
    void ClearReceivedFrames();
    // Number of requests received for one point (tunnelled or not).
    unsigned RequestCount(uint16_t point) const;

    // Closes the pseudo-terminal now, as if the adapter were unplugged.
    void ClosePty();

    // Serves bytes as if they had come in on the line, without the pty and
    // the serving thread: the same framing and answers, one reply per whole
    // frame handed back instead of sent (empty where none would be sent;
    // delays are not waited). A frame cut short waits for the next call.
    // For a simulator that is not started.
    std::vector<std::vector<uint8_t>> Feed(const std::vector<uint8_t>& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qvxsim
