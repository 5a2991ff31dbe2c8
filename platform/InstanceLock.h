// A lock that lets one copy of a program run per user: an exclusive flock on
// a file named after the lock in a folder of the user's. The kernel drops it
// when the process ends, so a crashed copy never locks the user out.
#pragma once

#include <string>

class CInstanceLock {
public:
    // Names the lock; nothing is taken yet.
    explicit CInstanceLock(std::string name);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock, retrying until it is free or the time is up. False
    // either when another copy holds it (Error() is 0) or when the lock file
    // could not be made or is not the user's (Error() is the errno).
    bool Lock(int timeoutMs);
    void Unlock();

    // The lock file, <folder>/<name>, the same for every copy the user starts
    // whatever their environment: the folder is $QVX_LOCK_DIR when set (a
    // test's or a staged run's own), else /run/user/<uid> when it is the
    // user's own folder, else /tmp/qvx-<uid>, made 0700 and refused unless it
    // is the user's. XDG_RUNTIME_DIR is not asked: a copy started by cron,
    // su or a remote shell often has none, or another.
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }
    // What went wrong, for a message: "" when another copy holds the lock.
    std::string Reason() const;

private:
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};
