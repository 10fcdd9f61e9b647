#include "tests/support/desktopsession.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kStartTimeoutMs = 20000;

// Starts sProgram with yArgs; the child's output goes to /dev/null. nKeepFd stays open in the child.
// The child ends with the test, even when the test dies without running its destructors (a crash, a
// sanitizer's abort, ctest's kill at the timeout). The signal follows the thread that forks, so a
// session is made on the thread that outlives it.
pid_t Spawn(const std::string& sProgram, const std::vector<std::string>& yArgs, int nKeepFd = -1)
{
    const pid_t nParent = getpid();
    const pid_t nPid = fork();
    if (nPid != 0)
        return nPid;
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != nParent)
        _exit(127);
    const int nNull = open("/dev/null", O_RDWR);
    dup2(nNull, 0);
    dup2(nNull, 1);
    dup2(nNull, 2);
    if (nKeepFd >= 0)
        fcntl(nKeepFd, F_SETFD, 0);
    std::vector<char*> yArgv;
    yArgv.push_back(const_cast<char*>(sProgram.c_str()));
    for (const std::string& sArg : yArgs)
        yArgv.push_back(const_cast<char*>(sArg.c_str()));
    yArgv.push_back(nullptr);
    execvp(sProgram.c_str(), yArgv.data());
    _exit(127);
}

void Stop(pid_t& nPid)
{
    if (nPid <= 0)
        return;
    kill(nPid, SIGTERM);
    waitpid(nPid, nullptr, 0);
    nPid = -1;
}

bool Exited(pid_t nPid)
{
    return waitpid(nPid, nullptr, WNOHANG) == nPid;
}

} // namespace

DesktopSession::DesktopSession(int nWidth, int nHeight, int nDpi) : m_cDir(std::make_unique<TempDir>("zelto-desktop"))
{
    if (StartServer(nWidth, nHeight, nDpi))
        StartWindowManager();
}

DesktopSession::~DesktopSession()
{
    Stop(m_nWindowManager);
    Stop(m_nServer);
}

bool DesktopSession::StartServer(int nWidth, int nHeight, int nDpi)
{
    int yPipe[2];
    if (pipe2(yPipe, O_CLOEXEC) != 0) {
        m_sError = "pipe failed";
        return false;
    }
    // The server picks a free display itself and writes its number to the pipe.
    m_nServer = Spawn("Xvfb",
        {"-displayfd", std::to_string(yPipe[1]), "-screen", "0",
            std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x24", "-dpi", std::to_string(nDpi), "-nolisten",
            "tcp"},
        yPipe[1]);
    close(yPipe[1]);
    std::string sDisplay;
    pollfd cPoll{yPipe[0], POLLIN, 0};
    char c = 0;
    while (poll(&cPoll, 1, kStartTimeoutMs) > 0 && read(yPipe[0], &c, 1) == 1 && c != '\n')
        sDisplay += c;
    close(yPipe[0]);
    if (sDisplay.empty()) {
        m_sError = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", (":" + sDisplay).c_str(), 1);
    return true;
}

bool DesktopSession::StartWindowManager()
{
    // openbox runs its start-up command once it manages the screen.
    const std::string sReady = m_cDir->file("ready");
    m_nWindowManager = Spawn("openbox", {"--sm-disable", "--startup", "touch " + sReady});
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (!std::filesystem::exists(sReady)) {
        if (Exited(m_nWindowManager))
            m_nWindowManager = -1;
        if (m_nWindowManager < 0 || std::chrono::steady_clock::now() > tEnd) {
            Stop(m_nWindowManager);
            m_sError = "openbox did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
