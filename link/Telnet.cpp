/*
 * Builds the client's half of a telnet COM-PORT conversation and takes the server's half apart.
 * Escape doubles 0xFF, ComPortCommand frames one setting with its help, and LineSettings strings
 * several such commands together. Decoder::Feed is a state machine that moves one byte at a time:
 * plain data goes to the caller, negotiation verbs go through Negotiate, which may append an
 * answer, and collected subnegotiations are noted in state_. The phase, the verb and the partial
 * subnegotiation outlive a call, so one Decoder has to see a single connection's bytes in order.
 */
#include "link/Telnet.h"

namespace telnet {

namespace {

// Options this side does, and options it wants the server to do.
bool WantLocal(uint8_t option)
{
    return option == kOptComPort || option == kOptBinary || option == kOptSuppressGoAhead;
}

// COM-PORT is absent because only this side offers it; a server's WILL COM-PORT is answered with
// DONT.
bool WantRemote(uint8_t option) { return option == kOptBinary || option == kOptSuppressGoAhead; }

void Append(Bytes* out, std::initializer_list<uint8_t> bytes) { out->insert(out->end(), bytes); }

}  // namespace

Bytes Escape(const uint8_t* data, size_t size)
{
    Bytes out;
    // Room for a few doubled bytes; more of them only cost a reallocation.
    out.reserve(size + 4);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        if (data[i] == kIac)
            out.push_back(kIac);
    }
    return out;
}

Bytes ComPortCommand(uint8_t command, const Bytes& value)
{
    Bytes out{kIac, kSb, kOptComPort, command};
    // Only the value is escaped, since the framing IACs must stay single. A rate of 255 has the
    // value 00 00 00 FF and goes out as 00 00 00 FF FF.
    const Bytes escaped = Escape(value.data(), value.size());
    out.insert(out.end(), escaped.begin(), escaped.end());
    Append(&out, {kIac, kSe});
    return out;
}

Bytes Offer()
{
    return {kIac, kWill, kOptComPort, kIac, kWill, kOptBinary,         kIac, kDo, kOptBinary,
            kIac, kWill, kOptSuppressGoAhead, kIac, kDo, kOptSuppressGoAhead};
}

Bytes LineSettings(uint32_t baud)
{
    Bytes out;
    auto add = [&out](uint8_t command, const Bytes& value) {
        const Bytes one = ComPortCommand(command, value);
        out.insert(out.end(), one.begin(), one.end());
    };
    // Most significant byte first: 9600 is 0x2580 and goes out as 00 00 25 80.
    add(kSetBaudRate, {uint8_t(baud >> 24), uint8_t(baud >> 16), uint8_t(baud >> 8), uint8_t(baud)});
    add(kSetDataSize, {8});
    add(kSetParity, {kParityNone});
    add(kSetControl, {kControlNoFlow});
    add(kSetControl, {kControlDtrOff});
    add(kSetControl, {kControlRtsOn});
    // Last: a server answers in order, so its answer to this one says that
    // all the settings before it are in force.
    add(kSetStopSize, {kStopOne});
    return out;
}

void Decoder::Feed(const uint8_t* bytes, size_t size, Bytes* data, Bytes* reply)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        switch (phase_) {
        case Phase::Data:
            if (b == kIac)
                phase_ = Phase::Iac;
            else
                data->push_back(b);
            break;
        case Phase::Iac:
            if (b == kIac) {
                // A doubled 0xFF is one data byte: 41 FF FF 42 is handed on as 41 FF 42.
                data->push_back(kIac);
                phase_ = Phase::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                // Kept in a member because the option byte may only come with the next Feed.
                verb_ = b;
                phase_ = Phase::Option;
            } else if (b == kSb) {
                sub_.clear();
                phase_ = Phase::Sub;
            } else {
                phase_ = Phase::Data;  // NOP, GA, break and the like carry nothing for the link
            }
            break;
        case Phase::Option:
            Negotiate(verb_, b, reply);
            phase_ = Phase::Data;
            break;
        case Phase::Sub:
            if (b == kIac)
                phase_ = Phase::SubIac;
            else if (sub_.size() < 64)  // longer ones are not ours; their tail is dropped
                sub_.push_back(b);
            break;
        case Phase::SubIac:
            if (b == kIac) {
                // The limit counts undoubled bytes. The phase goes back to Sub even when the byte
                // is dropped, so the end of an overlong command is still found.
                if (sub_.size() < 64)
                    sub_.push_back(kIac);
                phase_ = Phase::Sub;
            } else {
                // IAC SE ends it; any other command after IAC ends it as well.
                Subnegotiation();
                phase_ = Phase::Data;
            }
            break;
        }
    }
}

void Decoder::Negotiate(uint8_t verb, uint8_t option, Bytes* reply)
{
    // Answer only a change of state, so that two sides never loop.
    switch (verb) {
    case kDo:
        if (!WantLocal(option)) {
            Append(reply, {kIac, kWont, option});
        } else {
            // Nothing is sent back, because Offer already carried the WILL; a repeated DO changes
            // nothing.
            localOn_[option] = true;  // the answer to our WILL
            if (option == kOptComPort)
                state_.comPortAccepted = true;
        }
        break;
    case kDont:
        // Noted before the flag is looked at: a server that turns the offer down sends DONT while
        // localOn_ is still false, and that gets no answer.
        if (option == kOptComPort)
            state_.comPortRefused = true;
        if (localOn_[option]) {
            localOn_[option] = false;
            Append(reply, {kIac, kWont, option});
        }
        break;
    case kWill:
        if (!WantRemote(option))
            Append(reply, {kIac, kDont, option});
        else
            remoteOn_[option] = true;  // the answer to our DO
        break;
    case kWont:
        // A WONT for an option that was never on is the refusal of our DO and stays unanswered.
        if (remoteOn_[option]) {
            remoteOn_[option] = false;
            Append(reply, {kIac, kDont, option});
        }
        break;
    default: break;
    }
}

void Decoder::Subnegotiation()
{
    // The option and command bytes must both be there before sub_[1] is read and the value is
    // taken from offset 2.
    if (sub_.size() < 2 || sub_[0] != kOptComPort)
        return;
    const uint8_t command = sub_[1];
    const uint8_t* value = sub_.data() + 2;
    const size_t size = sub_.size() - 2;
    switch (command) {
    case kServerOffset + kSetBaudRate:
        // A shorter answer leaves the rate as it was. The bytes 00 01 C2 00 give 115200.
        if (size >= 4)
            state_.baud = uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 | uint32_t(value[2]) << 8 | value[3];
        break;
    case kServerOffset + kSetDataSize:
        if (size >= 1)
            state_.dataSize = value[0];
        break;
    case kServerOffset + kSetParity:
        if (size >= 1)
            state_.parity = value[0];
        break;
    case kServerOffset + kSetStopSize:
        if (size >= 1)
            state_.stopSize = value[0];
        // Set even when the answer carries no value, since its arrival alone marks the end of the
        // settings.
        state_.settingsAnswered = true;
        break;
    case kServerOffset + kNotifyLineState:
        if (size >= 1)
            state_.lineState = value[0];
        ++state_.notifications;
        break;
    case kServerOffset + kNotifyModemState:
        if (size >= 1)
            state_.modemState = value[0];
        ++state_.notifications;
        break;
    default: break;  // control and purge answers, signatures: nothing to keep
    }
}

}  // namespace telnet
