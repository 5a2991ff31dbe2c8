// The two values the operation engine shares with the rest of the program.
// Each thread has its own: the window's thread holds the program's, and a
// thread that runs an engine on a port of its own (the command line's bench
// of ports) holds that port's.
#pragma once

#include <cstdint>

// The current COM port number: 0 until start-up reads the stored one. Written
// by the application (read at start-up, default 1) and by the main frame's
// Communications menu; the view hands its low eight bits to the link at its
// creation, and the transfer steps before every transfer.
extern thread_local constinit std::uint32_t g_nCommPort;

// The channel counter of the channel loops, shared by all operations. Written
// only by the operation engine, which sets it to 0 before every loop.
extern thread_local constinit int g_nChannel;
