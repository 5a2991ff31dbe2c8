/*
 * Cuts one request per call off the front of a caller-owned buffer, using its first byte for the
 * length.
 */
#include "sim/RequestFrames.h"

#include <cstddef>

namespace qvxsim {

std::vector<uint8_t> TakeRequest(std::vector<uint8_t>& pending, std::vector<uint8_t>* dropped) {
    size_t skip = 0;
    while (skip < pending.size() && (pending[skip] & 0x7F) < 3) {
        if (dropped) dropped->push_back(pending[skip]);
        ++skip;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(skip));
    if (pending.empty()) return {};
    // The count excludes the count byte itself: 0x83 gives 3 + 1, a frame of 4 bytes.
    const size_t length = (pending[0] & 0x7Fu) + 1;
    if (pending.size() < length) return {};
    std::vector<uint8_t> frame(pending.begin(), pending.begin() + static_cast<long>(length));
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(length));
    return frame;
}

}  // namespace qvxsim
