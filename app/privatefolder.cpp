/*
 * Works out where the private folder may live and makes a chosen path fit for use. The candidate
 * methods only build strings from the environment and leave the disk alone. Open creates the
 * folder when missing, then checks its type and owner and narrows its mode, handing back either
 * success or a reason that names the path.
 */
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

Failure problem(const std::string& sText)
{
    return Failure{QString::fromStdString(sText)};
}

// mkdir -p with the given mode for every folder it makes.
void makeParents(const std::string& sPath)
{
    // The search starts after the leading slash and leaves out the last part: "/a/b/c" makes "/a"
    // and "/a/b". Results are ignored because existing parents fail harmlessly, and a real problem
    // shows up in Open's own mkdir.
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

Result<void> PrivateFolder::Open(const std::string& sPath, bool bMakeParents)
{
    if (bMakeParents)
        makeParents(sPath);
    // An existing entry of any kind passes here; the open and fstat below decide whether it will
    // do.
    if (::mkdir(sPath.c_str(), 0700) != 0 && errno != EEXIST)
        return problem("cannot make the folder " + sPath + ": " + std::strerror(errno));
    // Checked through a descriptor, so the folder judged is the folder used.
    const int nFd = ::open(sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        return problem("cannot open the folder " + sPath + ": " +
            (errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno)));
    struct stat st { };
    // Starts as success and is replaced only by a failure, so every outcome passes the close. Mode
    // 0755, for example, leaves 055 after the mask and is narrowed to 0700.
    Result<void> opened;
    if (::fstat(nFd, &st) != 0)
        opened = problem("cannot look at the folder " + sPath + ": " + std::strerror(errno));
    else if (st.st_uid != ::geteuid())
        opened = problem("the folder " + sPath + " belongs to another user");
    else if ((st.st_mode & 077) != 0 && ::fchmod(nFd, 0700) != 0)
        opened = problem("cannot make the folder " + sPath + " private: " + std::strerror(errno));
    ::close(nFd);
    return opened;
}

} // namespace zelto
