// qvx-bench-ports: one `qvx` command over a bench of 1, 4, 16 and 32
// simulated gateways at once (each simulator pacing its replies at 19200
// baud, on a thread of this process), for upload, download and three
// monitoring cycles: the command's wall time, how it compares with one
// port's, and the program's CPU time per port (user + system of the qvx
// process, which runs every port).
//
//   qvx-bench-ports [RUNS] [--ports 1,4,16,32]   (no display needed)
//
// Each figure is the median of RUNS runs (default 1). The target: 32 ports
// within 1.1 x one port's wall time.
#include "bench/BenchHome.h"
#include "config/CQVXConfigurationRecord.h"
#include "sim/QvxSimulator.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Starts enough simulators in this process for the largest port count, writes one configuration
// file to download, then runs each command at each port count by spawning qvx and waiting for it.
// The wall and CPU times of the runs are reduced to medians and printed as one table row per
// command and count. The one-port median of a command is kept as the base for its later rows, so
// count 1 has to come before the counts compared with it. The simulators stay up throughout, and
// their folder is removed only after they are gone.
extern char** environ;

namespace {

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;   // the qvx process's user + system time
    // Stays -1 when the spawn or the wait fails, and is -1 too when a signal ended the process.
    int status = -1;
};

// Runs qvx with `args`, its output into a file of the bench's folder.
Figures RunQvx(const std::vector<std::string>& args, const std::string& outFile)
{
    std::vector<std::string> words = {QVX_EXE};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers refer to the strings in words, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Figures figures;
    // Taken before the spawn, so the wall time includes creating and loading the process.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, QVX_EXE, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 gives the usage of this child, where getrusage(RUSAGE_CHILDREN) would add up the
        // runs already waited for.
        if (wait4(pid, &status, 0, &usage) == pid) {
            figures.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            figures.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
            figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return figures;
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper of the two
// middle values: 10, 20, 30, 40 gives 30.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 1;
    std::vector<unsigned> counts = {1, 4, 16, 32};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ports" && i + 1 < argc) {
            counts.clear();
            for (std::string list = argv[++i]; !list.empty();) {
                const auto comma = list.find(',');
                counts.push_back(static_cast<unsigned>(std::stoul(list.substr(0, comma))));
                // Drops the number just read: "4,16" becomes "16", and with no comma left the
                // empty list ends the loop.
                list = comma == std::string::npos ? "" : list.substr(comma + 1);
            }
        } else if (a == "--help") {
            std::printf("Usage: qvx-bench-ports [RUNS] [--ports 1,4,16,32]\n");
            return 0;
        } else {
            // Text that is not a number reads as 0 and is raised to 1 run.
            runs = std::max(1, std::atoi(a.c_str()));
        }
    }
    const std::string dir = MakeBenchHome("ports-bench");
    if (dir.empty()) {
        std::fprintf(stderr, "qvx-bench-ports: could not make the bench's folder\n");
        return 1;
    }
    // One set of simulators serves every count, since a run with n ports uses COM 1 to n.
    const unsigned most = *std::max_element(counts.begin(), counts.end());
    std::vector<std::unique_ptr<qvxsim::Simulator>> sims;
    for (unsigned com = 1; com <= most; ++com) {
        qvxsim::Options options;
        options.comNumber = static_cast<int>(com);
        options.portsDir = dir + "/ports";
        options.paceBaud = 19200;
        options.keepFrames = false;
        sims.push_back(std::make_unique<qvxsim::Simulator>(options));
        if (!sims.back()->Start())
            return 1;
    }
    const std::string file = dir + "/tank.cfg";
    CQVXConfigurationRecord record;
    if (!record.WriteFile(file))
        return 1;

    struct Operation {
        const char* name;
        std::vector<std::string> args;
    };
    // The command word must stay first, because the port option is inserted right behind it.
    // {port} is handed to qvx as written.
    const Operation operations[] = {
        {"upload", {"upload", "-o", dir + "/up-{port}.cfg", "--quiet"}},
        {"download", {"download", file, "--yes", "--quiet"}},
        {"monitor 3 cycles", {"monitor", "--cycles", "3", "--csv", dir + "/mon-{port}.csv", "--quiet"}},
    };
    std::printf("%-17s %5s %10s %9s %13s %7s\n", "command", "ports", "wall ms", "x 1 port", "CPU ms/port", "status");
    bool met = true;
    for (const Operation& op : operations) {
        double onePort = 0;
        for (const unsigned n : counts) {
            std::vector<double> walls;
            std::vector<double> cpus;
            int worst = 0;
            for (int run = 0; run < runs; ++run) {
                std::vector<std::string> args = op.args;
                // For 4 ports the upload becomes: upload --port 1-4 -o and so on.
                args.insert(args.begin() + 1, {"--port", n == 1 ? "1" : "1-" + std::to_string(n)});
                const Figures f = RunQvx(args, dir + "/out.txt");
                walls.push_back(f.wallMs);
                // One process serves all n ports, so 64 ms of CPU over 32 ports counts as 2 ms.
                cpus.push_back(f.cpuMs / n);
                worst = std::max(worst, f.status);
            }
            const double wall = Median(walls);
            if (n == 1)
                onePort = wall;
            const double ratio = onePort > 0 ? wall / onePort : 0;
            // A single command over the limit at 32 ports settles the verdict; other counts don't
            // affect it.
            if (n == 32 && ratio > 1.1)
                met = false;
            std::printf("%-17s %5u %10.0f %9.3f %13.1f %7d\n", op.name, n, wall, ratio, Median(cpus), worst);
            std::fflush(stdout);
        }
    }
    std::printf("target (32 ports within 1.1 x one port's wall time): %s\n", met ? "met" : "NOT met");
    // The simulators go first, as their ports directory lies inside the folder removed next.
    sims.clear();
    std::filesystem::remove_all(dir);
    return 0;
}
