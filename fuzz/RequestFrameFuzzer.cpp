// Fuzz target: the bytes that reach the simulator on its line, framed and
// answered by the code its serving thread runs (Simulator::Feed), with the
// tunnel on or off and a fault on one point. Every reply must be a whole
// frame with a correct checksum, except the one a fault spoils on purpose;
// a fault on the inner point of a tunnelled request spoils only the inner
// reply, never the frame around it.
//
// Input: byte 0 bit 0 switches the tunnel on, bytes 1-2 are its point; byte 3
// is where the line is cut into two deliveries; bytes 4-5 are the faulty
// point, byte 6 the fault (0: none) and byte 7 its code or count; the rest is
// the line.
#include "fuzz/FuzzSupport.h"
#include "sim/QvxSimulator.h"

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using qvxsim::FaultKind;

constexpr size_t kHeader = 8;

// Fault kinds in the order byte 6 picks them (modulo their number).
constexpr FaultKind kFaults[] = {
    FaultKind::None,      FaultKind::Silence, FaultKind::ErrorCode, FaultKind::BadChecksum, FaultKind::Truncated,
    FaultKind::Overlong,  FaultKind::Garbage, FaultKind::Delay,     FaultKind::WrongLength, FaultKind::ClosePty,
};

uint16_t PointOf(const Bytes& f) { return static_cast<uint16_t>(f[1] << 8 | f[2]); }

// The checks of a frame, made independently of the simulator's own code.
bool WholeFrame(const Bytes& f)
{
    unsigned sum = 0;
    for (uint8_t b : f)
        sum += b;
    return f.size() >= 4 && f.size() <= 128 && size_t(f[0] & 0x7F) + 1 == f.size() && (sum & 0xFF) == 0;
}

// Whether the simulator serves the request as a tunnel: a write with a good
// checksum to the tunnel point whose data are a frame as long as its count.
bool Tunnelled(const Bytes& frame, uint16_t tunnel)
{
    unsigned sum = 0;
    for (uint8_t b : frame)
        sum += b;
    const size_t inner = frame.size() - 4;
    return tunnel != 0 && PointOf(frame) == tunnel && (frame[0] & 0x80) && (sum & 0xFF) == 0 && inner >= 4 &&
           (frame[3] & 0x7F) >= 3 && size_t(frame[3] & 0x7F) + 1 == inner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    qvxsim::Simulator sim;
    sim.FreezeChannels(true);  // replies must not depend on the time of day
    const uint16_t tunnel = (data[0] & 1) ? static_cast<uint16_t>(data[1] << 8 | data[2]) : 0;
    sim.SetTunnelPoint(tunnel);
    const uint16_t faulty = static_cast<uint16_t>(data[4] << 8 | data[5]);
    qvxsim::Fault fault;
    fault.kind = kFaults[data[6] % std::size(kFaults)];
    fault.code = data[7];
    fault.count = data[7] % 125u;  // as qvx-sim's --fault takes it: 0 to 124
    if (fault.kind != FaultKind::None)
        sim.SetFault(faulty, fault);

    const Bytes line(data + kHeader, data + size);
    const size_t cut = data[3] % (line.size() + 1);
    std::vector<Bytes> replies = sim.Feed(Bytes(line.begin(), line.begin() + static_cast<long>(cut)));
    for (Bytes& reply : sim.Feed(Bytes(line.begin() + static_cast<long>(cut), line.end())))
        replies.push_back(std::move(reply));

    const std::vector<Bytes> frames = sim.ReceivedFrames();
    FUZZ_CHECK(frames.size() == replies.size(), "every whole frame received is answered");
    size_t taken = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Bytes& frame = frames[i];
        FUZZ_CHECK(frame.size() >= 4 && size_t(frame[0] & 0x7F) + 1 == frame.size(),
                   "a frame received is as long as its count byte says");
        taken += frame.size();
        const Bytes& reply = replies[i];
        const bool tunnelled = Tunnelled(frame, tunnel);
        const Bytes request = tunnelled ? Bytes(frame.begin() + 3, frame.end() - 1) : frame;
        const bool innerFault = fault.kind != FaultKind::None && tunnelled && PointOf(request) == faulty;
        const bool outerFault = fault.kind != FaultKind::None && PointOf(frame) == faulty && !innerFault;
        if (fault.kind == FaultKind::Silence || fault.kind == FaultKind::ClosePty) {
            if (innerFault || outerFault) {
                FUZZ_CHECK(reply.empty(), "a silenced request gets no reply");
                continue;
            }
        }
        if (outerFault && fault.kind != FaultKind::None && fault.kind != FaultKind::ErrorCode &&
            fault.kind != FaultKind::Delay && fault.kind != FaultKind::WrongLength)
            continue;  // spoilt on purpose
        FUZZ_CHECK(WholeFrame(reply), "a reply is a whole frame");
        FUZZ_CHECK(PointOf(reply) == PointOf(frame), "a reply answers the request's point");
        // A fault on the tunnel point itself may replace the inner frame.
        if (!tunnelled || innerFault || outerFault)
            continue;
        const Bytes inner(reply.begin() + 3, reply.end() - 1);
        FUZZ_CHECK(WholeFrame(inner), "a tunnelled reply carries a whole frame");
        FUZZ_CHECK(PointOf(inner) == PointOf(request), "the inner reply answers the inner point");
    }
    FUZZ_CHECK(taken <= line.size(), "frames are cut from the bytes received");
    return 0;
}
