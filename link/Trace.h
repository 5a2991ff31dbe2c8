// The trace hooks of the channel: each frame sent or received becomes one
// line in the process's trace ring and, when VESK_TRACE names a file, in that
// file. Nothing here can fail or hold up the transfer that calls it.
#pragma once

#include "link/VeskFrame.h"
#include "link/vesk_com.h"

#include <string>

namespace trace {

// Every hook names the port by its COM number and, for a port on the
// network, its address (empty for a local line).

// A request as it went out (hr S_OK), or the failure that stopped it.
void Sent(uint8_t port, const std::string& address, const Bytes& frame, unsigned attempt, HRESULT hr);

// What came back: a reply with its result code, a time-out (no bytes and code
// 135), or the failure of the read (hr not S_OK).
void Received(uint8_t port, const std::string& address, const Bytes& reply, unsigned attempt, HRESULT hr, uint8_t code);

// A reply to an earlier request, read past while waiting for this one's.
void Late(uint8_t port, const std::string& address, const Bytes& reply);

}  // namespace trace
