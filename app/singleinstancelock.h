#pragma once

#include <string>

namespace zelto {

// The per-user lock that keeps the program to one running copy. It is an flock on a file in
// $XDG_RUNTIME_DIR (else the user's configuration folder), so the kernel drops it when the
// process ends in any way: a crash never leaves it held.
class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock; false when another process of the
    // same user holds it or the lock file cannot be made.
    bool acquire();
    bool held() const { return m_nFd >= 0; }

    static std::string lockFilePath();

private:
    int m_nFd = -1;
};

} // namespace zelto
