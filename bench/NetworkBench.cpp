// qvx-network-bench: the same Upload by `qvx upload` on the simulator's local
// pseudo-terminal and through the real ser2net on loopback (RFC 2217 and raw
// TCP), in one run, the simulator pacing its replies at 19200 baud. Rounds
// alternate the three so that the machine's load falls on all alike; the
// medians are compared. Target: each network upload within 1.05 x the local
// one. Then, for information, one Upload through a relay that delays every
// segment by 50 ms each way. Exit status 1 when a target is missed or an
// upload fails.
#include "bench/BenchHome.h"
#include "sim/QvxSimulator.h"
#include "tests/cli/QvxProcess.h"
#include "tests/cli/Ser2net.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string home = MakeBenchHome("network-bench");
    if (home.empty()) {
        std::fprintf(stderr, "qvx-network-bench: cannot make the bench folder\n");
        return 1;
    }
    setenv("HOME", home.c_str(), 1);
    qvxsim::Options options;
    options.comNumber = 3;
    options.portsDir = home + "/ports";
    options.paceBaud = 19200;
    options.keepFrames = false;
    qvxsim::Simulator sim(options);
    nettest::Ser2net server;
    if (!sim.Start() || !server.Start(home, sim.TerminalPath(), "19200n81")) {
        std::fprintf(stderr, "qvx-network-bench: the simulator or ser2net did not start\n%s",
                     ReadAll(home + "/ser2net.log").c_str());
        return 1;
    }
    sim.FreezeChannels(true);
    std::filesystem::create_symlink(server.Rfc2217(), home + "/ports/com5");
    std::filesystem::create_symlink(server.Raw(), home + "/ports/com6");

    struct Line {
        const char* name;
        const char* port;
        std::vector<double> ms;
        std::string file;
    };
    Line lines[] = {{"local pty", "3", {}, {}}, {"ser2net RFC 2217", "5", {}, {}}, {"ser2net raw TCP", "6", {}, {}}};
    auto upload = [&](const char* port, std::string* file) {
        const std::string path = home + "/upload-" + port + ".cfg";
        const auto start = std::chrono::steady_clock::now();
        const QvxResult r = RunQvx({"upload", "--port", port, "-o", path, "--quiet"});
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (r.status != 0) {
            std::fprintf(stderr, "qvx upload --port %s: exit status %d\n%s", port, r.status, r.err.c_str());
            return -1.0;
        }
        *file = ReadAll(path);
        return ms;
    };
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (size_t i = 0; i < std::size(lines); ++i) {
            Line& line = lines[(i + size_t(round)) % std::size(lines)];
            const double ms = upload(line.port, &line.file);
            ok = ok && ms >= 0;
            line.ms.push_back(ms);
        }
    }
    if (!ok)
        return 1;
    const double local = Median(lines[0].ms);
    std::printf("qvx upload, median of %d rounds, replies paced at 19200 baud\n", rounds);
    for (const Line& line : lines) {
        const double ratio = Median(line.ms) / local;
        const bool same = line.file == lines[0].file;
        std::printf("  %-18s %8.1f ms  %.3f x local%s%s\n", line.name, Median(line.ms), ratio,
                    &line == &lines[0] ? "" : ratio <= 1.05 ? "  (target <= 1.05: met)" : "  (target <= 1.05: MISSED)",
                    same ? "" : "  FILE DIFFERS");
        if (&line != &lines[0] && (ratio > 1.05 || !same))
            ok = false;
    }

    nettest::LoopbackRelay slow;
    if (slow.Start({server.rfcPort, 50, -1})) {
        std::filesystem::remove(home + "/ports/com7");
        std::filesystem::create_symlink("rfc2217://127.0.0.1:" + std::to_string(slow.port), home + "/ports/com7");
        std::string file;
        const double ms = upload("7", &file);
        std::printf("  %-18s %8.1f ms  %.3f x local  (50 ms each way, for information)%s\n", "RFC 2217 delayed", ms,
                    ms / local, file == lines[0].file ? "" : "  FILE DIFFERS");
    }
    server.Stop();
    sim.Stop();
    std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}
