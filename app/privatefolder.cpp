#include "app/privatefolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto {

namespace {

std::string envOrEmpty(const char* sName)
{
    const char* sValue = std::getenv(sName);
    return sValue ? std::string(sValue) : std::string();
}

bool isAbsolute(const std::string& sPath)
{
    return !sPath.empty() && sPath[0] == '/';
}

// mkdir -p with the given mode for every folder it makes.
void makeParents(const std::string& sPath)
{
    for (std::size_t nPos = sPath.find('/', 1); nPos != std::string::npos; nPos = sPath.find('/', nPos + 1))
        ::mkdir(sPath.substr(0, nPos).c_str(), 0700);
}

} // namespace

std::string PrivateFolder::runtimeCandidate()
{
    const std::string sRuntime = envOrEmpty("XDG_RUNTIME_DIR");
    return isAbsolute(sRuntime) ? sRuntime + "/zelto" : std::string();
}

std::string PrivateFolder::configCandidate()
{
    std::string sConfig = envOrEmpty("XDG_CONFIG_HOME");
    if (!isAbsolute(sConfig))
        sConfig = envOrEmpty("HOME") + "/.config";
    return sConfig + "/zelto";
}

bool PrivateFolder::Open(const std::string& sPath, bool bMakeParents, std::string& sProblem)
{
    if (bMakeParents)
        makeParents(sPath);
    if (::mkdir(sPath.c_str(), 0700) != 0 && errno != EEXIST) {
        sProblem = "cannot make the folder " + sPath + ": " + std::strerror(errno);
        return false;
    }
    // Checked through a descriptor, so the folder judged is the folder used.
    const int nFd = ::open(sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) {
        sProblem = "cannot open the folder " + sPath + ": " +
                   (errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
        return false;
    }
    struct stat st {};
    bool bOk = ::fstat(nFd, &st) == 0;
    if (bOk && st.st_uid != ::geteuid()) {
        sProblem = "the folder " + sPath + " belongs to another user";
        bOk = false;
    } else if (bOk && (st.st_mode & 077) != 0 && ::fchmod(nFd, 0700) != 0) {
        sProblem = "cannot make the folder " + sPath + " private: " + std::strerror(errno);
        bOk = false;
    }
    ::close(nFd);
    return bOk;
}

} // namespace zelto
