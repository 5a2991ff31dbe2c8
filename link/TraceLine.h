// One trace frame as a line of text: the form of the VESK_TRACE file and of
// the trace window's saved text. Pure formatting, no I/O.
#pragma once

#include "link/vesk_com.h"

#include <string>

// "  1234.567890  COM1  RX       04 00 61 12 34 55  code 0, attempt 1", no line end.
std::string FormatTraceLine(const VeskTraceFrame& frame);

// The port column: "COM1", or the address of a port on the network.
std::string TracePortName(const VeskTraceFrame& frame);

// The direction column: "TX", "RX", "TIMEOUT", "LATE" or "FAIL".
const char* TraceKindName(uint8_t kind);

// What the line says after the bytes: "attempt 1", "code 0, attempt 1",
// "error 0x28000005, attempt 2", or nothing for a late reply.
std::string TraceOutcome(const VeskTraceFrame& frame);

// The frame's bytes as two-digit upper-case hex, separated by spaces.
std::string TraceHex(const VeskTraceFrame& frame);
