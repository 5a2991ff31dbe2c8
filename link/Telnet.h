// The telnet side of an RFC 2217 line: the option negotiation the link needs
// (COM-PORT-OPTION, BINARY both ways, SUPPRESS-GO-AHEAD), the COM-PORT
// commands that set the remote line, and 0xFF doubling. Pure bytes in and out,
// no socket: NetworkLine moves what this makes and hands in what it receives.
// Our own rather than libgensio's: gensio waits through its own os-funcs
// waiters, and its GLib binding wants those used instead of the context's
// own iteration and lets one thread at a time wait on the context, where the
// link's every wait is one poll in the calling thread's own context with the
// channel's deadlines. The link needs only this much of telnet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telnet {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kOptBinary = 0;
constexpr uint8_t kOptSuppressGoAhead = 3;
constexpr uint8_t kOptComPort = 44;

// COM-PORT commands as the client sends them; the server answers each with
// the same number plus 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerOffset = 100;

constexpr uint8_t kParityNone = 1;
constexpr uint8_t kStopOne = 1;
constexpr uint8_t kControlNoFlow = 1;
constexpr uint8_t kControlDtrOff = 9;
constexpr uint8_t kControlRtsOn = 11;
constexpr uint8_t kPurgeBoth = 3;

// Data bytes with every 0xFF doubled, as they go on the wire.
Bytes Escape(const uint8_t* data, size_t size);

// One COM-PORT subnegotiation: IAC SB COM-PORT command value IAC SE, with the
// value's 0xFF bytes doubled.
Bytes ComPortCommand(uint8_t command, const Bytes& value);

// What the client sends first: it will do COM-PORT, and BINARY and
// SUPPRESS-GO-AHEAD both ways.
Bytes Offer();

// The remote line as the local one is set: the rate, 8 data bits, no parity,
// one stop bit, no flow control, DTR low, RTS high.
Bytes LineSettings(uint32_t baud);

// What the server has said about the link, as far as it was read.
struct ServerState {
    bool comPortAccepted = false;  // DO COM-PORT came
    bool comPortRefused = false;   // DONT COM-PORT came
    bool settingsAnswered = false; // the answer to the last line setting sent (stop size)
    uint32_t baud = 0;             // the rate the server reports, 0 until it does
    uint8_t dataSize = 0;
    uint8_t parity = 0;
    uint8_t stopSize = 0;
    uint8_t lineState = 0;         // last NOTIFY-LINESTATE
    uint8_t modemState = 0;        // last NOTIFY-MODEMSTATE
    unsigned notifications = 0;    // how many line or modem state notifications came
};

// Reads the server's stream: data bytes (undoubled) go to `data`, commands are
// answered in `reply` and noted in the state, never passed on as data. A
// command cut off at the end of one piece is finished by the next.
class Decoder {
public:
    // The client has sent Offer() first, so a server's DO or WILL for an
    // option offered is the answer to it and is not answered again.
    void Feed(const uint8_t* bytes, size_t size, Bytes* data, Bytes* reply);
    const ServerState& State() const { return state_; }

private:
    enum class Phase { Data, Iac, Option, Sub, SubIac };
    void Negotiate(uint8_t verb, uint8_t option, Bytes* reply);
    void Subnegotiation();

    Phase phase_ = Phase::Data;
    uint8_t verb_ = 0;
    Bytes sub_;
    // Options this side does (WILL acknowledged) and the server does (DO sent).
    bool localOn_[256] = {};
    bool remoteOn_[256] = {};
    ServerState state_;
};

}  // namespace telnet
