// A lock that lets one copy of a program run per user: an exclusive flock on
// a file named after the lock in the user's runtime folder. The kernel drops
// it when the process ends, so a crashed copy never locks the user out.
#pragma once

#include <string>

class CInstanceLock {
public:
    // Names the lock; nothing is taken yet.
    explicit CInstanceLock(std::string name);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock, retrying until it is free or the time is up.
    bool Lock(int timeoutMs);
    void Unlock();

    // $XDG_RUNTIME_DIR/<name>, else <temp dir>/<name>-<uid>.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};
