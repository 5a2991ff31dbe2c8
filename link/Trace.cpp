/*
 * Turns the channel's transfers into trace frames. Sent, Received and Late choose the kind from
 * the outcome and pass it to Record, which fills one frame and gives it to the process ring, then
 * to the trace file.
 */
#include "link/Trace.h"

#include "link/TraceFile.h"
#include "link/TraceRing.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstring>

namespace trace {
namespace {

void Record(uint8_t kind, uint8_t port, const Bytes& bytes, unsigned attempt, HRESULT hr, uint8_t code)
{
    VeskTraceFrame frame{};
    frame.timeUs = monotonic::NowUs();
    frame.hr = hr;
    frame.port = port;
    frame.kind = kind;
    frame.vesk_code = code;
    // Capped so that it cannot wrap: attempt 300 is recorded as 255, not 44.
    frame.attempt = static_cast<BYTE>(std::min(attempt, 255u));
    frame.size = static_cast<BYTE>(std::min<size_t>(bytes.size(), VESK_TRACE_MAX_BYTES));
    if (frame.size)
        std::memcpy(frame.data, bytes.data(), frame.size);
    // The ring comes first because Add numbers the frame in place, so Append gets it with its
    // sequence set.
    TraceRing::Process().Add(&frame);
    TraceFile::Process().Append(frame);
}

}  // namespace

void Sent(uint8_t port, const Bytes& frame, unsigned attempt, HRESULT hr)
{
    if (hr == S_OK)
        Record(VESK_TRACE_TX, port, frame, attempt, hr, 0);
    else
        Record(VESK_TRACE_FAIL, port, frame, attempt, hr, 0);
}

void Received(uint8_t port, const Bytes& reply, unsigned attempt, HRESULT hr, uint8_t code)
{
    // A failure outranks the bytes: whatever came before it is kept under FAIL.
    if (hr != S_OK)
        Record(VESK_TRACE_FAIL, port, reply, attempt, hr, code);
    else if (reply.empty() && code == VESK_RC_NO_DATA)
        Record(VESK_TRACE_TIMEOUT, port, reply, attempt, hr, code);
    else
        Record(VESK_TRACE_RX, port, reply, attempt, hr, code);
}

void Late(uint8_t port, const Bytes& reply) { Record(VESK_TRACE_LATE, port, reply, 0, S_OK, 0); }

}  // namespace trace
