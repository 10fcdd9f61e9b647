#include "bench/support/processes.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "player/liveprofile.h"

extern char** environ;

namespace zelto::bench {

pid_t Spawn(std::vector<std::string> yArgs, int nStdout, bool bOwnGroup)
{
    std::vector<char*> yArgv;
    for (std::string& sArg : yArgs)
        yArgv.push_back(sArg.data());
    yArgv.push_back(nullptr);
    posix_spawn_file_actions_t cActions;
    posix_spawn_file_actions_init(&cActions);
    if (nStdout < 0)
        posix_spawn_file_actions_addopen(&cActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&cActions, nStdout, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&cActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t cAttr;
    posix_spawnattr_init(&cAttr);
    if (bOwnGroup)
        posix_spawnattr_setflags(&cAttr, POSIX_SPAWN_SETPGROUP);
    pid_t nPid = -1;
    if (posix_spawnp(&nPid, yArgv[0], &cActions, &cAttr, yArgv.data(), environ) != 0)
        nPid = -1;
    posix_spawnattr_destroy(&cAttr);
    posix_spawn_file_actions_destroy(&cActions);
    return nPid;
}

External::External(std::vector<std::string> yArgs, bool bOwnGroup)
    : m_nPid(Spawn(std::move(yArgs), -1, bOwnGroup)), m_bOwnGroup(bOwnGroup)
{
}

External::~External()
{
    if (m_nPid > 0) {
        kill(m_bOwnGroup ? -m_nPid : m_nPid, SIGTERM);
        waitpid(m_nPid, nullptr, 0);
    }
}

double ResidentMiB(pid_t nPid)
{
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    std::string sKey;
    while (status >> sKey) {
        if (sKey == "VmRSS:") {
            double fKiB = 0;
            status >> fKiB;
            return fKiB / 1024;
        }
    }
    return 0;
}

double ProcessCpuSeconds(pid_t nPid)
{
    std::ifstream stat("/proc/" + std::to_string(nPid) + "/stat");
    std::string sLine;
    std::getline(stat, sLine);
    const std::size_t nEnd = sLine.rfind(')');
    if (nEnd == std::string::npos)
        return 0;
    std::istringstream fields(sLine.substr(nEnd + 2));
    std::string sField;
    double fUser = 0, fSystem = 0;
    for (int i = 3; i <= 15 && fields >> sField; ++i) {
        if (i == 14)
            fUser = std::stod(sField);
        if (i == 15)
            fSystem = std::stod(sField);
    }
    return (fUser + fSystem) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<std::string> LiveOptionsAsArguments(const std::string& url)
{
    std::vector<std::string> yArgs;
    // The brackets quote a value inside a file's option list, commas and all; the command line takes it bare.
    std::string sOption;
    bool bQuoted = false;
    for (const char c : TLiveProfile::FileOptions(url) + ",") {
        if (c == '[' || c == ']') {
            bQuoted = c == '[';
        } else if (c == ',' && !bQuoted) {
            yArgs.push_back("--" + sOption);
            sOption.clear();
        } else {
            sOption += c;
        }
    }
    return yArgs;
}

} // namespace zelto::bench
