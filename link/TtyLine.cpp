/*
 * Passes writes and reads on to the serial functions for fd_.
 */
#include "link/TtyLine.h"

#include "link/ContextWait.h"

int TtyLine::Write(const std::vector<uint8_t>& frame, const serial::Timeouts& timeouts)
{
    for (uint8_t byte : frame) {
        // The first error ends the frame; bytes before it have already been written.
        if (int err = serial::WriteByte(fd_, byte, timeouts); err != 0)
            return err;
    }
    return 0;
}

int TtyLine::Read(uint8_t* buffer, size_t count, const serial::Timeouts& timeouts, size_t* got)
{
    return serial::Read(fd_, buffer, count, timeouts, got, serial::ContextPoll);
}
