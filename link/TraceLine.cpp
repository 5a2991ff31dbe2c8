/*
 * Formats one trace frame as a line of text. FormatTraceLine puts time, port and kind into a
 * padded head, then appends the hex bytes and the outcome where there are any.
 */
#include "link/TraceLine.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

const char* TraceKindName(uint8_t kind)
{
    switch (kind) {
    case VESK_TRACE_TX: return "TX";
    case VESK_TRACE_RX: return "RX";
    case VESK_TRACE_TIMEOUT: return "TIMEOUT";
    case VESK_TRACE_LATE: return "LATE";
    case VESK_TRACE_FAIL: return "FAIL";
    default: return "?";
    }
}

std::string TracePortName(const VeskTraceFrame& frame)
{
    // strnlen keeps the read inside the field even when the address fills it without a NUL.
    if (frame.address[0] != '\0')
        return std::string(frame.address, strnlen(frame.address, sizeof frame.address));
    return "COM" + std::to_string(unsigned(frame.port));
}

std::string TraceHex(const VeskTraceFrame& frame)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(frame.size * 3);
    // The size is a byte and could say up to 255, so the second test keeps the index within data.
    for (unsigned i = 0; i < frame.size && i < VESK_TRACE_MAX_BYTES; ++i) {
        if (i)
            hex += ' ';
        hex += kDigits[frame.data[i] >> 4];
        hex += kDigits[frame.data[i] & 0x0F];
    }
    return hex;
}

std::string TraceOutcome(const VeskTraceFrame& frame)
{
    // Starts empty, so a kind without a case, such as a late reply, gives an empty string.
    char text[64] = "";
    switch (frame.kind) {
    case VESK_TRACE_TX: std::snprintf(text, sizeof text, "attempt %u", unsigned(frame.attempt)); break;
    case VESK_TRACE_RX:
    case VESK_TRACE_TIMEOUT:
        std::snprintf(text, sizeof text, "code %u, attempt %u", unsigned(frame.vesk_code), unsigned(frame.attempt));
        break;
    case VESK_TRACE_FAIL:
        std::snprintf(text, sizeof text, "error 0x%08X, attempt %u", unsigned(frame.hr), unsigned(frame.attempt));
        break;
    default: break;
    }
    return text;
}

std::string FormatTraceLine(const VeskTraceFrame& frame)
{
    char head[160];
    // Seconds, then the remainder zero-filled to six digits: 5000042 microseconds print as
    // 5.000042 after padding. The kind is padded to seven characters, the length of TIMEOUT.
    std::snprintf(head, sizeof head, "%6" PRId64 ".%06" PRId64 "  %s  %-7s", frame.timeUs / 1000000,
                  frame.timeUs % 1000000, TracePortName(frame).c_str(), TraceKindName(frame.kind));
    std::string line = head;
    const std::string hex = TraceHex(frame);
    if (!hex.empty())
        line += "  " + hex;
    const std::string outcome = TraceOutcome(frame);
    if (!outcome.empty())
        line += "  " + outcome;
    return line;
}
