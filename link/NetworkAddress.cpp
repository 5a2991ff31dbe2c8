#include "link/NetworkAddress.h"

#include <arpa/inet.h>

namespace {

bool HostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

bool HasAddressScheme(const std::string& text)
{
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'))
            return false;
    }
    return true;
}

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text)
{
    NetworkAddress address;
    std::string rest;
    if (text.rfind("rfc2217://", 0) == 0) {
        address.protocol = NetworkAddress::Protocol::Rfc2217;
        rest = text.substr(10);
    } else if (text.rfind("tcp://", 0) == 0) {
        address.protocol = NetworkAddress::Protocol::Tcp;
        rest = text.substr(6);
    } else {
        return std::nullopt;
    }

    size_t portStart = 0;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        // The size test comes first, so that "[::1]" with nothing after the bracket is refused
        // before the character behind it is read.
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        address.host = rest.substr(1, close - 1);
        in6_addr six{};
        if (inet_pton(AF_INET6, address.host.c_str(), &six) != 1)
            return std::nullopt;
        portStart = close + 2;
    } else {
        // The first colon ends the host, so "fe80::1:4000" leaves ":1:4000" as the port, which the
        // length check below refuses.
        const size_t colon = rest.find(':');
        if (colon == std::string::npos || colon == 0)
            return std::nullopt;
        address.host = rest.substr(0, colon);
        // An IPv6 address without brackets cannot be told from its port.
        if (address.host.size() > 253)
            return std::nullopt;
        for (char c : address.host)
            if (!HostNameChar(c))
                return std::nullopt;
        if (address.host.front() == '-' || address.host.front() == '.')
            return std::nullopt;
        portStart = colon + 1;
    }

    const std::string port = rest.substr(portStart);
    // At most five digits keep the sum at 99999 or less, so it cannot overflow before the range
    // check. Leading zeros pass: "00080" is 80.
    if (port.empty() || port.size() > 5)
        return std::nullopt;
    unsigned number = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + unsigned(c - '0');
    }
    if (number == 0 || number > 65535)
        return std::nullopt;
    address.port = static_cast<uint16_t>(number);
    return address;
}
