// Network lines kept open for a moment between transactions. The channel
// closes its port after every transaction unless it is held exclusively; for
// a serial device server that would mean a new connection per frame, and the
// server opening and closing its serial device each time (ser2net takes some
// 10 ms to let go of it). A closed network line is parked here instead and
// taken up again by the next open of the same address at the same rate; one
// left unused for kIdleMs is closed, so that the server is free for others.
#pragma once

#include "link/Line.h"

#include <cstdint>
#include <memory>
#include <string>

namespace network_pool {

constexpr unsigned kIdleMs = 2000;

// Keeps `line` (an open connection to `address` set to `baud`).
void Park(std::unique_ptr<Line> line, const std::string& address, uint32_t baud);

// The parked line of that address and rate, when one is there and still
// connected; nullptr otherwise.
std::unique_ptr<Line> Take(const std::string& address, uint32_t baud);

// Closes every parked line now.
void CloseAll();

}  // namespace network_pool
