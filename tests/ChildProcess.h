// A program of ours run as a separate process with an environment of the
// test's choosing, optionally in another folder and as another user (an
// account the password database does not know stands for a user with no
// home). Standard output and error go to one unnamed file, read at the end.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

struct ChildOptions {
    std::vector<std::string> env;   // the child's whole environment
    std::optional<uid_t> uid;       // run as this user (and its group of the same number)
    std::string cwd;                // "" keeps the test's folder
};

class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, const ChildOptions& options)
    {
        char pattern[] = "/tmp/qvx-child-output-XXXXXX";
        m_output = mkstemp(pattern);
        if (m_output < 0)
            return;
        unlink(pattern);
        std::vector<std::string> env = options.env;
        std::vector<char*> args, vars;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& v : env)
            vars.push_back(v.data());
        vars.push_back(nullptr);
        const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
        m_pid = fork();
        if (m_pid != 0)
            return;
        // The child: only calls that are safe between fork and exec.
        dup2(m_output, 1);
        dup2(m_output, 2);
        if (cwd && chdir(cwd) != 0)
            _exit(126);
        if (options.uid && (setgroups(0, nullptr) != 0 || setgid(*options.uid) != 0 || setuid(*options.uid) != 0))
            _exit(126);
        execve(args[0], args.data(), vars.data());
        _exit(127);
    }
    ~ChildProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_output >= 0)
            close(m_output);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    void Signal(int sig) const
    {
        if (m_pid > 0)
            kill(m_pid, sig);
    }
    // The exit status, or -1 when it did not exit normally.
    int Wait()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // What the child wrote so far on standard output and error.
    std::string Output() const
    {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = pread(m_output, buffer, sizeof buffer, at);
            if (n <= 0)
                return text;
            text.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

struct ChildResult {
    int status;
    std::string output;
};

inline ChildResult RunChild(std::vector<std::string> argv, const ChildOptions& options)
{
    ChildProcess child(std::move(argv), options);
    const int status = child.Wait();
    return {status, child.Output()};
}

// The test's own environment without the named variables, plus `extra`.
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> names,
                                                   std::vector<std::string> extra = {})
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string item = *entry;
        bool drop = false;
        for (const char* name : names)
            drop = drop || item.rfind(std::string(name) + "=", 0) == 0;
        if (!drop)
            env.push_back(item);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A user id the password database does not know (a user with no home), or
// nothing when the test cannot become another user (it does not run as root).
inline std::optional<uid_t> UidWithoutAccount()
{
    if (geteuid() != 0)
        return std::nullopt;
    for (uid_t uid = 61000; uid < 62000; ++uid)
        if (!getpwuid(uid) && !getgrgid(uid))
            return uid;
    return std::nullopt;
}
