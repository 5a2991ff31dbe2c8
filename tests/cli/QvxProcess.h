// Runs the built qvx program as a process of its own, with no display, and
// collects its exit status and what it wrote. Standard input is /dev/null, so
// the program is not on a terminal. `started`, when given, is called with the
// process id as soon as it runs (from where a test may signal it).
// `standardOutput`, when given, is the descriptor the program writes its
// standard output to instead (`out` then stays empty).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

struct QvxResult {
    int status = -1;   // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline QvxResult RunQvx(std::vector<std::string> args, const std::function<void(pid_t)>& started = {},
                        int standardOutput = -1)
{
    args.insert(args.begin(), QVX_EXE);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program must need no X display.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    QvxResult result;
    if (pipe(out) != 0 || pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, standardOutput >= 0 ? standardOutput : out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, QVX_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }
    if (started)
        started(pid);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0)
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && fds[i].revents) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    into[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// A home of the test's own below a new temporary folder: the ports folder,
// the settings folder and a registration of the build's component, with the
// environment pointing at them. "" when it could not be made.
inline std::string MakeQvxHome(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return "";
    const std::string home = pattern;
    std::filesystem::create_directories(home + "/ports");
    std::filesystem::create_directories(home + "/config/Tarnwell");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("VESK_COM_REGISTRY", (home + "/classes.reg").c_str(), 1);
    setenv("VESK_PORTS_DIR", (home + "/ports").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    const std::string command =
        std::string("'") + VESK_REGSVR + "' '" + VESK_COM_LIBRARY + "' > '" + home + "/regsvr.log' 2>&1";
    return std::system(command.c_str()) == 0 ? home : "";
}
