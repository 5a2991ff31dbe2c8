// Fuzz target: what an RFC 2217 server sends, split into data and commands by
// the link's telnet decoder (the bytes of a network line before any frame
// function sees them).
//
// Input: byte 0 chooses where the stream is cut in two pieces; the rest is
// the stream. Checked: the pieces give what the whole gives (data, answers
// and the server's state); data never outgrow the stream; the answers are
// only refusals; and the same bytes, doubled as the link sends data, come
// back unchanged.
#include "fuzz/FuzzSupport.h"
#include "link/Telnet.h"

#include <cstring>

namespace {

bool SameState(const telnet::ServerState& a, const telnet::ServerState& b)
{
    return a.comPortAccepted == b.comPortAccepted && a.comPortRefused == b.comPortRefused &&
           a.settingsAnswered == b.settingsAnswered && a.baud == b.baud && a.dataSize == b.dataSize &&
           a.parity == b.parity && a.stopSize == b.stopSize && a.lineState == b.lineState &&
           a.modemState == b.modemState && a.notifications == b.notifications;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    const size_t cut = length ? data[0] % (length + 1) : 0;

    telnet::Decoder whole;
    telnet::Bytes wholeData, wholeReply;
    whole.Feed(stream, length, &wholeData, &wholeReply);

    telnet::Decoder split;
    telnet::Bytes splitData, splitReply;
    split.Feed(stream, cut, &splitData, &splitReply);
    split.Feed(stream + cut, length - cut, &splitData, &splitReply);

    FUZZ_CHECK(splitData == wholeData, "where the stream is cut does not change its data");
    FUZZ_CHECK(splitReply == wholeReply, "where the stream is cut does not change the answers");
    FUZZ_CHECK(SameState(split.State(), whole.State()), "where the stream is cut does not change the state");
    FUZZ_CHECK(wholeData.size() <= length, "data never outgrow the stream");
    FUZZ_CHECK(wholeReply.size() % 3 == 0, "answers are whole commands");
    for (size_t i = 0; i < wholeReply.size(); i += 3)
        FUZZ_CHECK(wholeReply[i] == telnet::kIac &&
                       (wholeReply[i + 1] == telnet::kWont || wholeReply[i + 1] == telnet::kDont),
                   "the link only refuses or withdraws");

    const telnet::Bytes wire = telnet::Escape(stream, length);
    telnet::Decoder back;
    telnet::Bytes backData, backReply;
    back.Feed(wire.data(), wire.size(), &backData, &backReply);
    FUZZ_CHECK(backData.size() == length && (length == 0 || std::memcmp(backData.data(), stream, length) == 0),
               "doubled data come back as they were");
    FUZZ_CHECK(backReply.empty(), "doubled data hold no command");
    return 0;
}
