#include "app/singleinstancelock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto {

namespace {

const char* kLockName = "zelto.lock";

std::string envOrEmpty(const char* sName)
{
    const char* sValue = std::getenv(sName);
    return sValue ? std::string(sValue) : std::string();
}

// A private folder of the user; a fixed world-writable path would let anyone block the program.
std::string userLockFolder()
{
    std::string sRuntime = envOrEmpty("XDG_RUNTIME_DIR");
    if (!sRuntime.empty())
        return sRuntime;
    std::string sConfig = envOrEmpty("XDG_CONFIG_HOME");
    if (sConfig.empty())
        sConfig = envOrEmpty("HOME") + "/.config";
    ::mkdir(sConfig.c_str(), 0700);
    const std::string sFolder = sConfig + "/zelto";
    ::mkdir(sFolder.c_str(), 0700);
    return sFolder;
}

} // namespace

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_nFd >= 0)
        ::close(m_nFd); // closing the last descriptor releases the flock
}

std::string SingleInstanceLock::lockFilePath()
{
    return userLockFolder() + "/" + kLockName;
}

bool SingleInstanceLock::acquire()
{
    if (m_nFd >= 0)
        return true;
    // O_CLOEXEC: a child process (a browser opened from the About box) must not keep the lock alive.
    const int nFd = ::open(lockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (nFd < 0)
        return false;
    int nRes;
    do {
        nRes = ::flock(nFd, LOCK_EX | LOCK_NB);
    } while (nRes != 0 && errno == EINTR);
    if (nRes != 0) {
        ::close(nFd);
        return false;
    }
    m_nFd = nFd;
    return true;
}

} // namespace zelto
