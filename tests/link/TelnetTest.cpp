// The telnet layer of RFC 2217 lines and the address form of network ports,
// byte for byte: what goes out for the negotiation and the line settings, and
// how the server's stream is split into data and commands.
#include "link/NetworkAddress.h"
#include "link/Telnet.h"

#include <gtest/gtest.h>

namespace {

using telnet::Bytes;

// A refused text must give an empty optional, not a partly filled address. The scheme, host and
// port of an accepted one are compared field by field, and the brackets around an IPv6 host are
// gone from the result: [::1] gives ::1.
TEST(NetworkAddress, AcceptsBothSchemesWithAnyHostFormAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool valid;
        NetworkAddress::Protocol protocol;
        const char* host;
        uint16_t port;
    };
    using P = NetworkAddress::Protocol;
    // The refused rows pin the edges of the grammar: a zone after an IPv6 address, IPv6 without
    // brackets, no colon after the bracket, an empty port, port 0, a sign before the digits, a
    // host starting with a hyphen, a scheme in capitals and a plain device path. Port 65535 is the
    // upper end that still passes.
    const Case cases[] = {
        {"rfc2217://gw7.site.example:4001", true, P::Rfc2217, "gw7.site.example", 4001},
        {"tcp://127.0.0.1:2000", true, P::Tcp, "127.0.0.1", 2000},
        {"tcp://[::1]:65535", true, P::Tcp, "::1", 65535},
        {"rfc2217://[fe80::1%eth0]:1", false, P::Tcp, "", 0},
        {"tcp://::1:2000", false, P::Tcp, "", 0},
        {"tcp://[::1]2000", false, P::Tcp, "", 0},
        {"tcp://host:", false, P::Tcp, "", 0},
        {"tcp://host:0", false, P::Tcp, "", 0},
        {"tcp://host:+12", false, P::Tcp, "", 0},
        {"tcp://-host:12", false, P::Tcp, "", 0},
        {"TCP://host:12", false, P::Tcp, "", 0},
        {"/dev/ttyUSB0", false, P::Tcp, "", 0},
    };
    for (const Case& c : cases) {
        const auto address = ParseNetworkAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        // A refused text leaves nothing to dereference below. The ASSERT above has already ended
        // the test if validity differs from the table.
        if (!c.valid)
            continue;
        EXPECT_EQ(address->protocol, c.protocol) << c.text;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
    // The scheme check is wider than the two protocols in the table: it takes telnet too, but
    // wants a name before the "://".
    EXPECT_TRUE(HasAddressScheme("telnet://x:1"));
    EXPECT_FALSE(HasAddressScheme("/dev/serial/by-id/usb-x"));
    EXPECT_FALSE(HasAddressScheme("://x"));
}

TEST(Telnet, DataBytes0xFFAreDoubledOutAndUndoubledIn)
{
    // Three 0xFF bytes in a row become six, so 7 bytes go out as 10. An odd run shows that the
    // decoder pairs them from the left and loses none.
    const Bytes frame = {0x06, 0x00, 0x6A, 0xFF, 0xFF, 0xFF, 0x94};
    const Bytes wire = telnet::Escape(frame.data(), frame.size());
    EXPECT_EQ(wire, (Bytes{0x06, 0x00, 0x6A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x94}));

    // Fed back one byte at a time, so that every escape is cut in two.
    telnet::Decoder decoder;
    // Feed appends to both buffers and does not clear them, so the data gathers over the ten
    // calls. The decoder itself has to remember a lone 0xFF from one call to the next.
    Bytes data, reply;
    for (uint8_t b : wire)
        decoder.Feed(&b, 1, &data, &reply);
    EXPECT_EQ(data, frame);
    EXPECT_TRUE(reply.empty());
}

TEST(Telnet, LineSettingsAre8N1WithoutFlowControlAndEndWithTheStopSize)
{
    const Bytes settings = telnet::LineSettings(19200);
    // 255 250 44 opens a subnegotiation and 255 240 closes it. The baud rate is four bytes, high
    // byte first: 19200 is 0x4B00, hence 0, 0, 0x4B, 0. Command 5 comes three times because flow
    // control, DTR and RTS share it and differ in the value. The whole vector is compared, so the
    // order counts as well.
    const Bytes expected = {255, 250, 44, 1, 0, 0, 0x4B, 0, 255, 240,  // baud 19200
                            255, 250, 44, 2, 8, 255, 240,              // 8 data bits
                            255, 250, 44, 3, 1, 255, 240,              // no parity
                            255, 250, 44, 5, 1, 255, 240,              // no flow control
                            255, 250, 44, 5, 9, 255, 240,              // DTR low
                            255, 250, 44, 5, 11, 255, 240,             // RTS high
                            255, 250, 44, 4, 1, 255, 240};             // one stop bit
    EXPECT_EQ(settings, expected);
    // A rate whose bytes hold 0xFF has them doubled inside the subnegotiation.
    EXPECT_EQ(telnet::ComPortCommand(telnet::kSetBaudRate, {0, 0, 0xFF, 0}),
              (Bytes{255, 250, 44, 1, 0, 0, 255, 255, 0, 255, 240}));
    // After 255, 251 is WILL and 253 is DO. Option 44 is offered for our side only, binary (0) and
    // suppress go-ahead (3) for both directions.
    EXPECT_EQ(telnet::Offer(), (Bytes{255, 251, 44, 255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3}));
}

TEST(Telnet, ServerCommandsAreAnsweredOrNotedAndNeverPassedOnAsData)
{
    struct Case {
        const char* what;
        Bytes in;
        Bytes data;
        Bytes reply;
    };
    // Agreement to something we offered gets no reply, since answering an answer could go on for
    // ever. An unknown option is refused in kind: DO gets WONT (252), WILL gets DONT (254). In the
    // last row the doubled 255 inside the subnegotiation is a value, not its end, so only 0x22
    // after 255 240 is data.
    const Case cases[] = {
        {"answers to our offer", {255, 253, 44, 255, 251, 0, 255, 253, 3, 0x41}, {0x41}, {}},
        {"an option we do not do", {0x01, 255, 253, 1, 0x02}, {0x01, 0x02}, {255, 252, 1}},
        {"a server option we do not want", {255, 251, 1}, {}, {255, 254, 1}},
        {"binary withdrawn after it was on", {255, 251, 0, 255, 252, 0}, {}, {255, 254, 0}},
        {"line and modem notifications", {0x05, 255, 250, 44, 106, 0x60, 255, 240, 255, 250, 44, 107, 0xB0, 255, 240, 0x06},
         {0x05, 0x06}, {}},
        {"purge and control answers", {255, 250, 44, 112, 3, 255, 240, 255, 250, 44, 105, 11, 255, 240}, {}, {}},
        {"no-operation and go-ahead", {0x10, 255, 241, 255, 249, 0x11}, {0x10, 0x11}, {}},
        {"another option's subnegotiation", {255, 250, 24, 1, 255, 255, 2, 255, 240, 0x22}, {0x22}, {}},
    };
    for (const Case& c : cases) {
        // A new decoder for each row, as option state is kept between calls: the withdrawal row
        // gets its reply only because binary was switched on just before.
        telnet::Decoder decoder;
        Bytes data, reply;
        decoder.Feed(c.in.data(), c.in.size(), &data, &reply);
        EXPECT_EQ(data, c.data) << c.what;
        EXPECT_EQ(reply, c.reply) << c.what;
    }
}

TEST(Telnet, ServerStateFollowsAgreementSettingsAndNotificationsAcrossPieces)
{
    telnet::Decoder decoder;
    // Shared by all the cuts and checked once after the loop, so a stray byte from any cut still
    // shows.
    Bytes data, reply;
    const Bytes stream = {255, 253, 44, 255, 250, 44, 101, 0, 0, 0x4B, 0, 255, 240, 255, 250, 44, 102, 8, 255, 240,
                          255, 250, 44, 103, 1, 255, 240, 255, 250, 44, 107, 0x30, 255, 240,
                          255, 250, 44, 104, 1, 255, 240};
    // Split at every place: the state must not depend on where pieces end.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        // The first and last cuts feed one empty piece, which must change nothing. A cut at 4
        // parts a 255 from the 250 that gives it its meaning.
        telnet::Decoder split;
        split.Feed(stream.data(), cut, &data, &reply);
        split.Feed(stream.data() + cut, stream.size() - cut, &data, &reply);
        const telnet::ServerState& s = split.State();
        EXPECT_TRUE(s.comPortAccepted && s.settingsAnswered) << cut;
        EXPECT_EQ(s.baud, 19200u) << cut;
        EXPECT_EQ(s.dataSize, 8) << cut;
        EXPECT_EQ(s.parity, 1) << cut;
        EXPECT_EQ(s.stopSize, 1) << cut;
        EXPECT_EQ(s.modemState, 0x30) << cut;
        // Only the modem state (107) counts as a notification; the answers to settings (101 to
        // 104) do not.
        EXPECT_EQ(s.notifications, 1u) << cut;
    }
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(reply.empty());

    const Bytes refused = {255, 254, 44};
    // This decoder was not fed the stream above, so option 44 is still off when DONT arrives.
    decoder.Feed(refused.data(), refused.size(), &data, &reply);
    EXPECT_TRUE(decoder.State().comPortRefused);
    EXPECT_TRUE(reply.empty());  // it was never on: nothing to withdraw
}

}  // namespace
