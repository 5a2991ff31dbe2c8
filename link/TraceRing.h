// The bounded ring of trace frames, one for the whole process: a fresh
// component object is made for every call, so the ring cannot live in one.
// When it is full the oldest frame makes room.
#pragma once

#include "link/vesk_com.h"

#include <cstddef>
#include <mutex>
#include <vector>

class TraceRing {
public:
    static constexpr size_t kCapacity = 4096;

    static TraceRing& Process();

    // Numbers the frame (sequence) and keeps a copy.
    void Add(VeskTraceFrame* frame);
    // The frames numbered above `after`, oldest first, at most `capacity`.
    size_t Read(uint64_t after, size_t capacity, VeskTraceFrame* out) const;
    uint64_t LastSequence() const;

private:
    mutable std::mutex m_lock;
    std::vector<VeskTraceFrame> m_frames;  // slot (sequence - 1) % kCapacity
    uint64_t m_last = 0;
};
