// A lock that lets one copy of a program run per user: an exclusive flock on
// a file named after the lock in a folder of the user's. The kernel drops it
// when the process ends, so a crashed copy never locks the user out.
#pragma once

#include <string>
#include <vector>

class CInstanceLock {
public:
    // Names the lock; nothing is taken yet.
    explicit CInstanceLock(std::string name);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock, retrying until it is free or the time is up. False
    // either when another copy holds it (Error() is 0) or when no lock file
    // could be made at all (Error() is the errno of the first place tried).
    bool Lock(int timeoutMs);
    void Unlock();

    // The lock file: the first of $XDG_RUNTIME_DIR/<name>, the per-user cache
    // folder's <name> ($XDG_CACHE_HOME, else ~/.cache) and <temp dir>/<name>-<uid>
    // that can be opened as a plain file; a folder that is missing, or a
    // lock path that is a folder, passes on to the next place.
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    std::vector<std::string> m_candidates;
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};
