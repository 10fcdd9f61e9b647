#include "app/singleinstancelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/privatefolder.h"

namespace zelto {

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_nFd >= 0)
        ::close(m_nFd); // closing the last descriptor releases the flock
}

SingleInstanceLock::Outcome SingleInstanceLock::acquire()
{
    if (m_nFd >= 0)
        return Outcome::Acquired;
    m_yProblems.clear();
    // Without XDG_RUNTIME_DIR (a session without a login manager) the fall-back is the normal place.
    const std::string sRuntime = PrivateFolder::runtimeCandidate();
    const struct {
        std::string sFolder;
        bool bMakeParents;
    } yPlaces[] = {{sRuntime, false}, {PrivateFolder::configCandidate(), true}};
    for (const auto& place : yPlaces) {
        if (place.sFolder.empty())
            continue;
        const Attempt eAttempt = TryFolder(place.sFolder, place.bMakeParents);
        if (eAttempt == Attempt::Failed)
            continue;
        m_sFolder = place.sFolder;
        return eAttempt == Attempt::Taken ? Outcome::Acquired : Outcome::HeldByAnother;
    }
    return Outcome::Unavailable;
}

void SingleInstanceLock::Report(std::ostream& out, Outcome eOutcome) const
{
    for (const std::string& sProblem : m_yProblems)
        out << "zelto: " << sProblem << "\n";
    if (eOutcome == Outcome::Unavailable)
        out << "zelto: running without the single-instance lock\n";
    else if (eOutcome == Outcome::Acquired && !m_yProblems.empty())
        out << "zelto: the single-instance lock is kept in " << m_sFolder << " instead\n";
}

SingleInstanceLock::Attempt SingleInstanceLock::TryFolder(const std::string& sFolder, bool bMakeParents)
{
    std::string sProblem;
    if (!PrivateFolder::Open(sFolder, bMakeParents, sProblem)) {
        m_yProblems.push_back(sProblem);
        return Attempt::Failed;
    }
    return TryFile(sFolder + "/" + kFileName);
}

SingleInstanceLock::Attempt SingleInstanceLock::TryFile(const std::string& sPath)
{
    // O_CLOEXEC: a child process (a browser opened from the About box) must not keep the lock alive.
    const int nFd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (nFd < 0) {
        m_yProblems.push_back("cannot open the lock file " + sPath + ": " +
                              (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno)));
        return Attempt::Failed;
    }
    // Only a lock file of our own counts: another user's file held open would keep us out forever.
    struct stat st {};
    std::string sProblem;
    if (::fstat(nFd, &st) != 0)
        sProblem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        sProblem = "it is not a regular file";
    else if (st.st_uid != ::geteuid())
        sProblem = "it belongs to another user";
    if (!sProblem.empty()) {
        ::close(nFd);
        m_yProblems.push_back("cannot use the lock file " + sPath + ": " + sProblem);
        return Attempt::Failed;
    }
    int nRes;
    do {
        nRes = ::flock(nFd, LOCK_EX | LOCK_NB);
    } while (nRes != 0 && errno == EINTR);
    if (nRes == 0) {
        m_nFd = nFd;
        return Attempt::Taken;
    }
    const int nErr = errno;
    ::close(nFd);
    if (nErr == EWOULDBLOCK)
        return Attempt::Held;
    m_yProblems.push_back("cannot lock " + sPath + ": " + std::strerror(nErr));
    return Attempt::Failed;
}

} // namespace zelto
