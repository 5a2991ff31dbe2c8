#include "link/Trace.h"

#include "link/TraceFile.h"
#include "link/TraceRing.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstring>

namespace trace {
namespace {

void Record(uint8_t kind, uint8_t port, const std::string& address, const Bytes& bytes, unsigned attempt, HRESULT hr, uint8_t code)
{
    VeskTraceFrame frame{};
    frame.timeUs = monotonic::NowUs();
    frame.hr = hr;
    frame.port = port;
    // Cut to what the field holds, always ended.
    address.copy(frame.address, sizeof frame.address - 1);
    frame.kind = kind;
    frame.vesk_code = code;
    frame.attempt = static_cast<BYTE>(std::min(attempt, 255u));
    frame.size = static_cast<BYTE>(std::min<size_t>(bytes.size(), VESK_TRACE_MAX_BYTES));
    if (frame.size)
        std::memcpy(frame.data, bytes.data(), frame.size);
    TraceRing::Process().Add(&frame);
    TraceFile::Process().Append(frame);
}

}  // namespace

void Sent(uint8_t port, const std::string& address, const Bytes& frame, unsigned attempt, HRESULT hr)
{
    if (hr == S_OK)
        Record(VESK_TRACE_TX, port, address, frame, attempt, hr, 0);
    else
        Record(VESK_TRACE_FAIL, port, address, frame, attempt, hr, 0);
}

void Received(uint8_t port, const std::string& address, const Bytes& reply, unsigned attempt, HRESULT hr, uint8_t code)
{
    if (hr != S_OK)
        Record(VESK_TRACE_FAIL, port, address, reply, attempt, hr, code);
    else if (reply.empty() && code == VESK_RC_NO_DATA)
        Record(VESK_TRACE_TIMEOUT, port, address, reply, attempt, hr, code);
    else
        Record(VESK_TRACE_RX, port, address, reply, attempt, hr, code);
}

void Late(uint8_t port, const std::string& address, const Bytes& reply)
{
    Record(VESK_TRACE_LATE, port, address, reply, 0, S_OK, 0);
}

}  // namespace trace
