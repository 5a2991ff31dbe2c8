// What the channel asks of the line a COM number reaches, a local serial
// device (TtyLine) or a serial device server on the network (NetworkLine):
// the same reads and writes under the same time-outs, so that transactions,
// retries and the trace do not know which it is. Every function answers 0 or
// an errno, as serial:: does.
#pragma once

#include "link/SerialLine.h"

#include <cstdint>
#include <string>
#include <vector>

class Line {
public:
    virtual ~Line() = default;

    // Whether the line can still be used (a closed descriptor cannot).
    virtual bool Alive() const = 0;
    // Whether the other end is still there: a server may have closed its
    // side of a connection that is open on this one.
    virtual bool Connected() const { return Alive(); }
    // Drops what arrived unasked, before a request goes out.
    virtual void DiscardInput() = 0;
    // Writes a whole frame under the write time-outs.
    virtual int Write(const std::vector<uint8_t>& frame, const serial::Timeouts& timeouts) = 0;
    // Waits until the frame has left (as far as this side can know).
    virtual void Drain() = 0;
    // Reads up to `count` bytes under the read time-outs, with the waits in
    // the thread's context; *got is how many came.
    virtual int Read(uint8_t* buffer, size_t count, const serial::Timeouts& timeouts, size_t* got) = 0;
    // What the trace and the messages name the port by: empty for a local
    // line (its COM number says it), the address for a network line.
    virtual std::string Address() const { return {}; }
};
