/*
 * Keeps the newest frames in a fixed set of slots. A frame's slot follows from its sequence
 * number, so Read needs no head or tail index, and one lock guards numbering, storing and reading.
 */
#include "link/TraceRing.h"

#include <algorithm>

TraceRing& TraceRing::Process()
{
    static TraceRing ring;
    return ring;
}

void TraceRing::Add(VeskTraceFrame* frame)
{
    const std::lock_guard lock(m_lock);
    if (m_frames.empty())
        m_frames.resize(kCapacity);
    frame->sequence = ++m_last;
    m_frames[(frame->sequence - 1) % kCapacity] = *frame;
}

size_t TraceRing::Read(uint64_t after, size_t capacity, VeskTraceFrame* out) const
{
    const std::lock_guard lock(m_lock);
    // With m_last at 5000 the slots hold 905 to 5000, so a reader asking after 100 starts at 905.
    const uint64_t oldest = m_last > kCapacity ? m_last - kCapacity + 1 : 1;
    size_t n = 0;
    for (uint64_t seq = std::max(after + 1, oldest); seq <= m_last && n < capacity; ++seq)
        out[n++] = m_frames[(seq - 1) % kCapacity];
    return n;
}

uint64_t TraceRing::LastSequence() const
{
    const std::lock_guard lock(m_lock);
    return m_last;
}
