// The network address a ports-folder entry may name instead of a device file:
// "rfc2217://HOST:PORT" (telnet with the COM-PORT option) or "tcp://HOST:PORT"
// (the raw byte stream), HOST an IPv4 address, an IPv6 address in brackets or
// a host name. Only the text: resolving and connecting are NetworkLine's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct NetworkAddress {
    enum class Protocol { Rfc2217, Tcp };
    Protocol protocol = Protocol::Tcp;
    std::string host;  // without the brackets of an IPv6 address
    uint16_t port = 0;
};

// The address in `text`, or nothing when it is not a well-formed one.
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text);

// Whether `text` is meant as a network address (it has a scheme, "name://"),
// well-formed or not; a device file never does.
bool HasAddressScheme(const std::string& text);
