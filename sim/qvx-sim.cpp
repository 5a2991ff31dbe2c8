// qvx-sim: serves a simulated QVX gateway on a pseudo-terminal entered as comN
// in the ports directory, until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/StandardOutput.h"
#include "sim/QvxSimulator.h"

namespace {

// Turns the command line into simulator options, an optional device type and a list of faults,
// then serves one simulator until a stop signal comes. The whole command line is read before the
// simulator is made, and a word that cannot be used ends the program through Fail(), so a mistake
// leaves no port entry behind. Stop signals are blocked first, values and faults are set next, and
// Start() comes after both; main then sleeps in sigwait() while the simulator serves, and Stop()
// ends it.
const char kUsage[] =
    "usage: qvx-sim --com N [options]\n"
    "Serves a simulated QVX gateway on a pseudo-terminal entered as comN in the\n"
    "ports directory, until Ctrl+C (SIGINT) or SIGTERM.\n"
    "\n"
    "  --com N              port number (1..255) to enter the terminal as\n"
    "  --ports-dir DIR      ports directory (default $VESK_PORTS_DIR, else\n"
    "                       $XDG_CONFIG_HOME/vesk_com/ports, else\n"
    "                       ~/.config/vesk_com/ports)\n"
    "  --replace            stand in for COM N even when the user has mapped it to\n"
    "                       an adapter; the mapping is put back when the simulator\n"
    "                       stops (without it, such a COM N is refused)\n"
    "  --pace BAUD          send reply bytes at this line rate (10 bits per byte)\n"
    "  --latency MS         wait this long before each reply\n"
    "  --device-type V      value of point 0x0061 (default 58)\n"
    "  --fault POINT:KIND[:ARG[:TIMES]]\n"
    "                       inject a fault; POINT is a number (0x.. for hex) or\n"
    "                       'all'; KIND is one of silence, error (ARG = code),\n"
    "                       badchecksum, truncated, overlong, garbage, wronglength\n"
    "                       (ARG = byte count), delay (ARG = ms), closepty;\n"
    "                       TIMES limits it to the first TIMES requests\n"
    "  --verbose            print every request and reply on stderr\n"
    "  -h, --help           print this text\n"
    "  -V, --version        print the version\n";

// Ends the program with status 2. Because it does not return, callers need no else or break after
// it: Number() can read its result right after the check.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "qvx-sim: %s\nusage: qvx-sim --com N [options]\n(try qvx-sim --help)\n", message.c_str());
    std::exit(2);
}

// Counts, rates and times are decimal; point numbers, codes and values may
// also be written 0x.. in hex.
unsigned long Number(const std::string& option, const std::string& text, unsigned long max, bool hex = false) {
    // The result is empty for text that is not a whole number from 0 to max, so with max 255 the
    // text 256 ends in Fail(). Hex is accepted only where the caller asks for it.
    const std::optional<long long> v = cmdline::WholeNumber(text, 0, static_cast<long long>(max), hex);
    if (!v) Fail(option + ": '" + text + "' is not a number from 0 to " + std::to_string(max));
    return static_cast<unsigned long>(*v);
}

// Empty parts are kept, so the position of a part tells its meaning: all:silence::2 gives all,
// silence, an empty part and 2. Text without the separator comes back as one part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t i = s.find(sep, start);
        // For the last part i is npos, and substr() cuts the huge length off at the end of the
        // text.
        parts.push_back(s.substr(start, i - start));
        if (i == std::string::npos) return parts;
        start = i + 1;
    }
}

struct FaultArg {
    int point;
    qvxsim::Fault fault;
};

// For example 0x61:delay:2000:3 gives point 97, kind Delay, delayMs 2000 and times 3.
FaultArg ParseFault(const std::string& text) {
    using qvxsim::FaultKind;
    std::vector<std::string> f = Split(text, ':');
    if (f.size() < 2 || f.size() > 4) Fail("--fault: expected POINT:KIND[:ARG[:TIMES]], got '" + text + "'");
    FaultArg a{};
    a.point = f[0] == "all" ? qvxsim::kAllPoints : static_cast<int>(Number("--fault point", f[0], 0xFFFF, true));
    const std::string& kind = f[1];
    // Remembers which field the third part fills; kinds that leave it at None accept no argument.
    enum class Arg { None, Code, Count, Ms } arg = Arg::None;
    if (kind == "silence") a.fault.kind = FaultKind::Silence;
    else if (kind == "error") a.fault.kind = FaultKind::ErrorCode, arg = Arg::Code;
    else if (kind == "badchecksum") a.fault.kind = FaultKind::BadChecksum;
    else if (kind == "truncated") a.fault.kind = FaultKind::Truncated, arg = Arg::Count;
    else if (kind == "overlong") a.fault.kind = FaultKind::Overlong, arg = Arg::Count;
    else if (kind == "garbage") a.fault.kind = FaultKind::Garbage, arg = Arg::Count;
    else if (kind == "wronglength") a.fault.kind = FaultKind::WrongLength, arg = Arg::Count;
    else if (kind == "delay") a.fault.kind = FaultKind::Delay, arg = Arg::Ms;
    else if (kind == "closepty") a.fault.kind = FaultKind::ClosePty;
    else Fail("--fault: unknown kind '" + kind + "'");
    // Error and delay have to be given an argument; the kinds with a count may leave it out and
    // keep the Fault's initial count.
    if (arg == Arg::Code && f.size() < 3) Fail("--fault: 'error' needs a code, e.g. 0x61:error:3");
    if (arg == Arg::Ms && f.size() < 3) Fail("--fault: 'delay' needs milliseconds, e.g. 0x61:delay:2000");
    // An empty third part counts as not given, which lets TIMES follow directly, as in
    // all:silence::2.
    if (f.size() >= 3 && !f[2].empty()) {
        switch (arg) {
        case Arg::None: Fail("--fault: '" + kind + "' takes no argument");
        case Arg::Code: a.fault.code = static_cast<uint8_t>(Number("--fault code", f[2], 255, true)); break;
        case Arg::Count: a.fault.count = static_cast<unsigned>(Number("--fault count", f[2], 124)); break;
        case Arg::Ms: a.fault.delayMs = static_cast<unsigned>(Number("--fault delay", f[2], 3'600'000)); break;
        }
    }
    if (f.size() == 4) a.fault.times = static_cast<unsigned>(Number("--fault times", f[3], 1'000'000));
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    WatchStandardOutput("qvx-sim");
    // A terminal or pipe that goes away while it serves must not end it
    // before it has taken its entry out of the ports directory.
    signal(SIGPIPE, SIG_IGN);
    qvxsim::Options opts;
    // It serves until stopped, for as long as the program runs beside it.
    opts.keepFrames = false;
    // -1 stands for not given, since 0 is a value the option accepts.
    long deviceType = -1;
    std::vector<FaultArg> faults;
    // These match the rows of the table below by position, so a new option goes into both at the
    // same place.
    enum { kCom, kPortsDir, kReplace, kPace, kLatency, kDeviceType, kFault, kVerbose };
    const std::vector<cmdline::Option> table = {
        {"com", 0, true},   {"ports-dir", 0, true},   {"replace", 0, false}, {"pace", 0, true},
        {"latency", 0, true}, {"device-type", 0, true}, {"fault", 0, true},    {"verbose", 'v', false},
    };
    const cmdline::Reading reading = cmdline::Read(std::vector<std::string>(argv + 1, argv + argc), table);
    if (reading.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (reading.version) {
        std::printf("qvx-sim %s\n", QVX_VERSION);
        return 0;
    }
    if (reading.problem == cmdline::Reading::Problem::UnknownOption) Fail("unknown argument '" + reading.word + "'");
    if (!reading) Fail(reading.Message());
    // A repeated option overwrites its earlier value, except --fault, which adds to the list.
    for (const cmdline::Item& item : reading.items) {
        const std::string& a = item.spelling;
        switch (item.option) {
        case kCom:
            opts.comNumber = static_cast<int>(Number(a, item.value, 255));
            // Number() lets 0 through; refusing it here leaves 0 to mean, after the loop, that
            // --com was not given.
            if (opts.comNumber < 1) Fail("--com: the port number must be 1 or more");
            break;
        case kPortsDir:
            opts.portsDir = item.value;
            if (opts.portsDir.empty()) Fail("--ports-dir: empty directory name");
            break;
        case kReplace: opts.replaceUserEntry = true; break;
        case kPace: opts.paceBaud = static_cast<unsigned>(Number(a, item.value, 10'000'000)); break;
        case kLatency: opts.replyLatencyMs = static_cast<unsigned>(Number(a, item.value, 3'600'000)); break;
        case kDeviceType: deviceType = static_cast<long>(Number(a, item.value, 0xFFFF, true)); break;
        case kFault: faults.push_back(ParseFault(item.value)); break;
        case kVerbose: opts.verbose = true; break;
        default: Fail("unknown argument '" + item.value + "'");
        }
    }
    if (opts.comNumber == 0) Fail("--com N is required");

    // Block the stop signals before the serving thread starts, so only
    // sigwait() below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A closed terminal sends SIGHUP; waiting for it too lets the port entry be removed.
    sigaddset(&stopSignals, SIGHUP);
    // A new thread inherits the signal mask of its creator, so this has to come before Start().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qvxsim::Simulator sim(opts);
    if (deviceType >= 0) sim.SetValue(0x0061, static_cast<uint32_t>(deviceType));
    sim.SetValue(0x0A17, 0x0002);  // PLV2 channel 7 reports a broken wire
    for (const FaultArg& f : faults) sim.SetFault(f.point, f.fault);
    if (!sim.Start()) return 1;

    std::printf("qvx-sim: serving QVX on COM%d (%s, entry %s); press Ctrl+C to stop\n", opts.comNumber,
                sim.TerminalPath().c_str(), sim.PortEntryPath().c_str());
    // Into a pipe or file the line would otherwise stay in the buffer while main waits below.
    std::fflush(stdout);

    int sig = 0;
    // sigwait() returns an error number on failure, so sig is valid only once it returns 0.
    while (sigwait(&stopSignals, &sig) != 0) {
    }
    std::string entry = sim.PortEntryPath();
    sim.Stop();
    std::printf("qvx-sim: stopped (%s); removed %s\n", strsignal(sig), entry.c_str());
    return 0;
}
