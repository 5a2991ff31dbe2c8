// Cutting the bytes that arrive on the simulator's line into request frames.
// Pure data handling, no I/O, and the simulator's own: it shares nothing with
// the link component's framing code.
#pragma once

#include <cstdint>
#include <vector>

namespace qvxsim {

// Takes the next whole frame off the front of `pending`. A leading byte whose
// count (bits 0-6) is below 3 cannot start a frame and is dropped first, one
// byte at a time, each appended to `dropped` when given, so stray bytes never
// wedge the parser. Returns an empty frame while the frame at the front is
// still incomplete; its bytes stay in `pending`.
std::vector<uint8_t> TakeRequest(std::vector<uint8_t>& pending, std::vector<uint8_t>* dropped);

}  // namespace qvxsim
