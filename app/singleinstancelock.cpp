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
        Release();
}

namespace {

struct Place {
    std::string sFolder;
    bool bMakeParents;
};

// Every start looks in the same places in the same order. Without XDG_RUNTIME_DIR (a session
// without a login manager) the fall-back is the normal place.
std::vector<Place> lockPlaces()
{
    std::vector<Place> yPlaces;
    const std::string sRuntime = PrivateFolder::runtimeCandidate();
    if (!sRuntime.empty())
        yPlaces.push_back({sRuntime, false});
    yPlaces.push_back({PrivateFolder::configCandidate(), true});
    return yPlaces;
}

// 0, or the errno of a lock that could not be had at once.
int lockAtOnce(int nFd, int nOperation)
{
    int nRes;
    do {
        nRes = ::flock(nFd, nOperation | LOCK_NB);
    } while (nRes != 0 && errno == EINTR);
    return nRes == 0 ? 0 : errno;
}

// Looks without making or keeping anything: only a lock file of our own, locked, counts.
bool heldIn(const std::string& sFolder)
{
    const std::string sPath = sFolder + "/" + SingleInstanceLock::kFileName;
    const int nFd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (nFd < 0)
        return false;
    struct stat st { };
    const bool bHeld = ::fstat(nFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        lockAtOnce(nFd, LOCK_SH) == EWOULDBLOCK;
    ::close(nFd);
    return bHeld;
}

} // namespace

SingleInstanceLock::Outcome SingleInstanceLock::acquire()
{
    if (m_nFd >= 0)
        return Outcome::Acquired;
    m_yProblems.clear();
    const std::vector<Place> yPlaces = lockPlaces();
    for (auto place = yPlaces.begin(); place != yPlaces.end(); ++place) {
        const Attempt eAttempt = TryFolder(place->sFolder, place->bMakeParents);
        if (eAttempt == Attempt::Failed)
            continue;
        m_sFolder = place->sFolder;
        if (eAttempt == Attempt::Held)
            return Outcome::HeldByAnother;
        // A copy started while this place was not yet usable holds its lock further down the list.
        for (auto later = place + 1; later != yPlaces.end(); ++later) {
            if (heldIn(later->sFolder)) {
                Release();
                m_sFolder = later->sFolder;
                return Outcome::HeldByAnother;
            }
        }
        return Outcome::Acquired;
    }
    return Outcome::Unavailable;
}

bool SingleInstanceLock::FindRunningCopy()
{
    for (const Place& place : lockPlaces()) {
        if (heldIn(place.sFolder)) {
            m_sFolder = place.sFolder;
            return true;
        }
    }
    return false;
}

void SingleInstanceLock::Release()
{
    ::close(m_nFd); // closing the last descriptor releases the flock
    m_nFd = -1;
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
    if (const Result<void> opened = PrivateFolder::Open(sFolder, bMakeParents); !opened.ok()) {
        m_yProblems.push_back(opened.error().toStdString());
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
    struct stat st { };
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
    const int nErr = lockAtOnce(nFd, LOCK_EX);
    if (nErr == 0) {
        m_nFd = nFd;
        return Attempt::Taken;
    }
    ::close(nFd);
    if (nErr == EWOULDBLOCK)
        return Attempt::Held;
    m_yProblems.push_back("cannot lock " + sPath + ": " + std::strerror(nErr));
    return Attempt::Failed;
}

} // namespace zelto
