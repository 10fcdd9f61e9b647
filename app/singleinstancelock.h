#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zelto {

// The per-user lock that keeps the program to one running copy. It is an flock on a file in the
// user's private runtime folder (else the private folder under the configuration folder), so the
// kernel drops it when the process ends in any way: a crash never leaves it held.
class SingleInstanceLock {
public:
    enum class Outcome {
        Acquired,      // this process now holds the lock
        HeldByAnother, // another running copy of this user holds it
        Unavailable,   // no place could hold it; problems() says why
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // A lock found held in any of the places wins over one taken in an earlier place: the running
    // copy may have started while that place was not usable.
    Outcome acquire();
    // For a start that will not run itself: finds the folder of a running copy's lock, if there is
    // one, without making or locking anything.
    bool FindRunningCopy();
    bool held() const { return m_nFd >= 0; }
    // The folder of the lock that was taken or found held; empty when Unavailable or not found.
    const std::string& folder() const { return m_sFolder; }
    // One line for each place that could not be used, in the order they were tried.
    const std::vector<std::string>& problems() const { return m_yProblems; }

    // Says every problem met, and what the start does about it, one line each.
    void Report(std::ostream& out, Outcome eOutcome) const;

    static constexpr const char* kFileName = "zelto.lock";

private:
    enum class Attempt { Taken, Held, Failed };
    Attempt TryFolder(const std::string& sFolder, bool bMakeParents);
    Attempt TryFile(const std::string& sPath);
    void Release();

    int m_nFd = -1;
    std::string m_sFolder;
    std::vector<std::string> m_yProblems;
};

} // namespace zelto
