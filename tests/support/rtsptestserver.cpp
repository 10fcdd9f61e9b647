#include "tests/support/rtsptestserver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kReadyTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 5000;

void CloseFd(int& nFd)
{
    if (nFd >= 0) {
        close(nFd);
        nFd = -1;
    }
}

bool WaitForExit(pid_t nPid, int nTimeoutMs)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (std::chrono::steady_clock::now() < tEnd) {
        const pid_t nDone = waitpid(nPid, nullptr, WNOHANG);
        if (nDone == nPid || (nDone < 0 && errno == ECHILD)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

RtspTestServer::RtspTestServer() : RtspTestServer(kUser, kPassword)
{
}

RtspTestServer::RtspTestServer(const std::string& user, const std::string& password)
{
    if (!Start(user, password)) {
        std::fprintf(stderr, "RtspTestServer: the RTSP peer %s did not start\n", ZELTO_RTSP_PEER_SCRIPT);
        StopProcess();
    }
}

RtspTestServer::RtspTestServer(int nCameras) : RtspTestServer(nCameras, "1280x720", "640x360")
{
}

RtspTestServer::RtspTestServer(
    int nCameras, const std::string& sMainSize, const std::string& sSubSize, bool bCameraNoise)
    : m_nCameras(nCameras), m_sMainSize(sMainSize), m_sSubSize(sSubSize), m_bCameraNoise(bCameraNoise)
{
    if (!Start(kUser, kPassword)) {
        std::fprintf(stderr, "RtspTestServer: the RTSP peer %s did not start\n", ZELTO_RTSP_PEER_SCRIPT);
        StopProcess();
    }
}

RtspTestServer::~RtspTestServer()
{
    StopProcess();
}

std::string RtspTestServer::url(const std::string& mount) const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_nPort) + "/" + mount;
}

std::string RtspTestServer::urlWithCredentials(
    const std::string& mount, const std::string& user, const std::string& password) const
{
    return "rtsp://" + user + ":" + password + "@127.0.0.1:" + std::to_string(m_nPort) + "/" + mount;
}

std::vector<std::string> RtspTestServer::requests() const
{
    std::vector<std::string> yLines;
    std::ifstream log(m_sLogPath);
    for (std::string sLine; std::getline(log, sLine);)
        yLines.push_back(sLine);
    return yLines;
}

bool RtspTestServer::Start(const std::string& user, const std::string& password)
{
    char sLogTemplate[] = "/tmp/zelto-rtsp-requests-XXXXXX";
    const int nLog = mkstemp(sLogTemplate);
    if (nLog < 0) {
        return false;
    }
    close(nLog);
    m_sLogPath = sLogTemplate;
    const std::string sLogArgument = "--log=" + m_sLogPath;

    int yIn[2];
    int yOut[2];
    // Close-on-exec, so no other child keeps the peer's stdin open after we close it.
    if (pipe2(yIn, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(yOut, O_CLOEXEC) != 0) {
        close(yIn[0]);
        close(yIn[1]);
        return false;
    }
    posix_spawn_file_actions_t cActions;
    posix_spawn_file_actions_init(&cActions);
    posix_spawn_file_actions_adddup2(&cActions, yIn[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&cActions, yOut[1], STDOUT_FILENO);
    m_sUser = user;
    m_sPassword = password;
    // Started again, the peer takes the port it had, as a camera that comes back does.
    const std::string sPort = "--port=" + std::to_string(m_nPort);
    const std::string sCameras = "--cameras=" + std::to_string(m_nCameras);
    const std::string sMain = "--main=" + m_sMainSize;
    const std::string sSub = "--sub=" + m_sSubSize;
    char* yArgv[] = {const_cast<char*>(kPython), const_cast<char*>(ZELTO_RTSP_PEER_SCRIPT),
        const_cast<char*>(sLogArgument.c_str()), const_cast<char*>(user.c_str()), const_cast<char*>(password.c_str()),
        const_cast<char*>(sPort.c_str()), const_cast<char*>(sCameras.c_str()), const_cast<char*>(sMain.c_str()),
        const_cast<char*>(sSub.c_str()), m_bCameraNoise ? const_cast<char*>("--camera-noise") : nullptr, nullptr};
    const int nErr = posix_spawn(&m_nPid, kPython, &cActions, nullptr, yArgv, environ);
    posix_spawn_file_actions_destroy(&cActions);
    close(yIn[0]);
    close(yOut[1]);
    m_nStdin = yIn[1];
    m_nStdout = yOut[0];
    if (nErr != 0) {
        m_nPid = -1;
        return false;
    }
    m_nPort = ReadReadyPort(kReadyTimeoutMs);
    return m_nPort > 0;
}

void RtspTestServer::Signal(int nSignal)
{
    if (m_nPid > 0) {
        kill(m_nPid, nSignal);
    }
}

void RtspTestServer::Suspend()
{
    Signal(SIGSTOP);
}
void RtspTestServer::Continue()
{
    Signal(SIGCONT);
}

void RtspTestServer::Kill()
{
    if (m_nPid > 0) {
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, nullptr, 0);
        m_nPid = -1;
    }
    CloseFd(m_nStdin);
    CloseFd(m_nStdout);
}

bool RtspTestServer::Restart()
{
    const int nPort = m_nPort;
    Kill();
    m_nPort = nPort;
    if (Start(m_sUser, m_sPassword) && m_nPort == nPort) {
        return true;
    }
    StopProcess();
    return false;
}

bool RtspTestServer::NextLine(std::string& sLine, int nTimeoutMs)
{
    sLine.clear();
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    // At least one look, so a time-out of 0 still takes what is there.
    for (bool bFirst = true; m_nStdout >= 0 && (bFirst || std::chrono::steady_clock::now() < tEnd); bFirst = false) {
        pollfd cPoll{m_nStdout, POLLIN, 0};
        if (poll(&cPoll, 1, nTimeoutMs > 0 ? 20 : 0) <= 0) {
            continue;
        }
        char c;
        if (read(m_nStdout, &c, 1) <= 0) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        sLine += c;
    }
    return false;
}

int RtspTestServer::ReadReadyPort(int nTimeoutMs)
{
    std::string sLine;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (std::chrono::steady_clock::now() < tEnd) {
        pollfd cPoll{m_nStdout, POLLIN, 0};
        if (poll(&cPoll, 1, 100) <= 0) {
            continue;
        }
        char c;
        const ssize_t nRead = read(m_nStdout, &c, 1);
        if (nRead <= 0) {
            return 0;
        }
        if (c != '\n') {
            sLine += c;
            continue;
        }
        int nPort = 0;
        if (std::sscanf(sLine.c_str(), "READY %d", &nPort) == 1) {
            return nPort;
        }
        sLine.clear();
    }
    return 0;
}

void RtspTestServer::StopProcess()
{
    CloseFd(m_nStdin);
    if (m_nPid > 0) {
        kill(m_nPid, SIGTERM);
        kill(m_nPid, SIGCONT); // a suspended peer must run to end
        if (!WaitForExit(m_nPid, kStopTimeoutMs)) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
        m_nPid = -1;
    }
    CloseFd(m_nStdout);
    m_nPort = 0;
    if (!m_sLogPath.empty()) {
        unlink(m_sLogPath.c_str());
        m_sLogPath.clear();
    }
}
