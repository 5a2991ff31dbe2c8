// The two process-wide values the operation engine shares with the rest of
// the program.
#pragma once

#include <cstdint>

// The current COM port number: 0 until start-up reads the stored one. Written
// by the application (read at start-up, default 1) and by the main frame's
// Communications menu; the view hands its low eight bits to the link at its
// creation, and the transfer steps before every transfer.
extern std::uint32_t g_nCommPort;

// The channel counter of the channel loops, shared by all operations. Written
// only by the operation engine, which sets it to 0 before every loop.
extern int g_nChannel;
