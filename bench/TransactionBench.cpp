// One point transaction against the simulated gateway pacing its replies at
// 19200 baud: wall time per transaction against the line's floor, and the
// client process's CPU time as a share of wall time. The simulator runs as a
// separate process so that only the component's own work is counted.
//
// The pty carries the request at once (there is no line to drain), so the
// run is repeated with the simulator answering only after the response delay:
// then the reply's own line time shows in full after the wait. Each run
// measures TRANSACTIONS without a trace file and as many with VESK_TRACE.
//
//   vesk-transaction-bench [TRANSACTIONS] [REPLY_LATENCY_MS]
#include "link/vesk_com.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const std::string latency = argc > 2 ? argv[2] : "0";
    char templ[] = "/tmp/vesk-bench-XXXXXX";
    if (!mkdtemp(templ)) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = templ;
    const std::string ports = dir + "/ports";
    setenv("VESK_COM_REGISTRY", (dir + "/classes.reg").c_str(), 1);
    setenv("VESK_PORTS_DIR", ports.c_str(), 1);
    if (system((std::string(VESK_REGSVR) + " " VESK_COM_LIBRARY " > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "registration failed\n");
        return 1;
    }

    const pid_t sim = fork();
    if (sim == 0) {
        freopen("/dev/null", "w", stdout);
        execl(QVX_SIM, QVX_SIM, "--com", "1", "--ports-dir", ports.c_str(), "--pace", "19200", "--latency",
              latency.c_str(), (char*)nullptr);
        _exit(127);
    }
    struct stat st {};
    for (int i = 0; i < 500 && lstat((ports + "/com1").c_str(), &st) != 0; ++i)
        usleep(10000);

    CoInitialize(nullptr);
    CLSID clsid{};
    ICoVesk* link = nullptr;
    if (CLSIDFromProgID("vesk_com.CoVesk", &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ICoVesk, reinterpret_cast<void**>(&link)) != S_OK) {
        std::fprintf(stderr, "cannot create vesk_com.CoVesk\n");
        kill(sim, SIGTERM);
        return 1;
    }
    link->put_port(1);
    link->put_baud(19200);
    link->put_responseDelay(20);
    link->put_retries(3);

    // Read of the device type: a 4-byte request and a 6-byte reply.
    constexpr double kBytes = 4 + 6;
    const double floorMs = kBytes * 10.0 / 19200.0 * 1000.0 + 20.0;
    USHORT value = 0;
    BYTE code = 0;
    for (int i = 0; i < 5; ++i)  // warm up: first open, page faults
        link->ReadU16(0x0061, &value, &code);

    // Blocks of 25 transactions alternate between no trace file and VESK_TRACE
    // naming one, so that both halves see the same drift of the machine. The
    // trace ring is on in both.
    struct Half {
        const char* name;
        std::vector<double> times;
        double wall = 0;
        double cpu = 0;
        int failures = 0;
    };
    Half halves[2] = {{"without VESK_TRACE", {}}, {"with VESK_TRACE", {}}};
    const std::string traceFile = dir + "/trace.txt";
    constexpr int kBlock = 25;
    for (int done = 0, block = 0; done < 2 * count; ++block) {
        Half& half = halves[block % 2];
        if (block % 2)
            setenv("VESK_TRACE", traceFile.c_str(), 1);
        else
            unsetenv("VESK_TRACE");
        const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wall0 = Seconds(CLOCK_MONOTONIC);
        for (int i = 0; i < kBlock && done < 2 * count; ++i, ++done) {
            const double t0 = Seconds(CLOCK_MONOTONIC);
            if (link->ReadU16(0x0061, &value, &code) != S_OK || code != 0 || value != 58)
                ++half.failures;
            half.times.push_back((Seconds(CLOCK_MONOTONIC) - t0) * 1000.0);
        }
        half.wall += Seconds(CLOCK_MONOTONIC) - wall0;
        half.cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    }
    unsetenv("VESK_TRACE");
    link->Release();
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    size_t traceLines = 0;
    if (FILE* f = std::fopen(traceFile.c_str(), "r")) {
        for (int c; (c = std::fgetc(f)) != EOF;)
            traceLines += c == '\n';
        std::fclose(f);
    }
    std::filesystem::remove_all(dir);

    std::printf("floor:               %.2f ms  (10 bytes x 10 bits / 19200 + 20 ms response delay)\n", floorMs);
    std::printf("simulator reply latency %s ms; trace file: %zu lines\n", latency.c_str(), traceLines);
    int failures = 0;
    for (Half& half : halves) {
        std::vector<double>& times = half.times;
        std::sort(times.begin(), times.end());
        const double mean = half.wall * 1000.0 / double(times.size());
        std::printf("%s:\n", half.name);
        std::printf("  transactions:        %zu (%d failed)\n", times.size(), half.failures);
        std::printf("  wall per transaction: mean %.2f ms, median %.2f ms, p99 %.2f ms, max %.2f ms\n", mean,
                    times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)],
                    times.back());
        std::printf("  mean - floor:        %+.2f ms\n", mean - floorMs);
        std::printf("  CPU time:            %.1f ms = %.2f %% of wall time\n", half.cpu * 1000.0,
                    100.0 * half.cpu / half.wall);
        failures += half.failures;
    }
    return failures == 0 ? 0 : 1;
}
