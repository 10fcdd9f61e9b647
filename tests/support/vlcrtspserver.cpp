#include "tests/support/vlcrtspserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kReadyTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kStartTries = 3;
constexpr const char* kNobody = "65534";

int Spawn(const std::vector<std::string>& yArgs, const std::vector<std::string>& yEnv, pid_t& nPid)
{
    std::vector<char*> yArgv;
    for (const std::string& sArg : yArgs)
        yArgv.push_back(const_cast<char*>(sArg.c_str()));
    yArgv.push_back(nullptr);
    std::vector<char*> yEnvp;
    for (const std::string& sVar : yEnv)
        yEnvp.push_back(const_cast<char*>(sVar.c_str()));
    for (char** p = environ; *p; ++p)
        yEnvp.push_back(*p);
    yEnvp.push_back(nullptr);
    return posix_spawnp(&nPid, yArgv[0], nullptr, nullptr, yArgv.data(), yEnvp.data());
}

bool Exited(pid_t nPid)
{
    const pid_t nDone = waitpid(nPid, nullptr, WNOHANG);
    return nDone == nPid || (nDone < 0 && errno == ECHILD);
}

bool RunAndWait(const std::vector<std::string>& yArgs)
{
    pid_t nPid = -1;
    int nStatus = 0;
    return Spawn(yArgs, {}, nPid) == 0 && waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus) &&
        WEXITSTATUS(nStatus) == 0;
}

sockaddr_in Loopback(int nPort)
{
    sockaddr_in cAddress{};
    cAddress.sin_family = AF_INET;
    cAddress.sin_port = htons(static_cast<uint16_t>(nPort));
    cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return cAddress;
}

// A port nobody listens on now; VLC may still lose it to another process, so a start that fails
// tries another.
int FreePort()
{
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in cAddress = Loopback(0);
    socklen_t nLength = sizeof(cAddress);
    int nPort = 0;
    if (nSocket >= 0 && bind(nSocket, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)) == 0 &&
        getsockname(nSocket, reinterpret_cast<sockaddr*>(&cAddress), &nLength) == 0)
        nPort = ntohs(cAddress.sin_port);
    if (nSocket >= 0)
        close(nSocket);
    return nPort;
}

bool Listening(int nPort)
{
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in cAddress = Loopback(nPort);
    const bool bConnected =
        nSocket >= 0 && connect(nSocket, reinterpret_cast<const sockaddr*>(&cAddress), sizeof(cAddress)) == 0;
    if (nSocket >= 0)
        close(nSocket);
    return bConnected;
}

} // namespace

VlcRtspServer::VlcRtspServer(const std::string& sMount, ESound eSound) : m_sMount(sMount)
{
    if (!MakeClip(eSound)) {
        std::fprintf(stderr, "VlcRtspServer: ffmpeg could not make the clip\n");
        return;
    }
    for (int nTry = 0; nTry < kStartTries && m_nPort == 0; ++nTry) {
        const int nPort = FreePort();
        if (nPort > 0 && Start(nPort))
            m_nPort = nPort;
        else
            Stop();
    }
    if (m_nPort == 0)
        std::fprintf(stderr, "VlcRtspServer: VLC's RTSP server did not start\n");
}

VlcRtspServer::~VlcRtspServer()
{
    Stop();
}

std::string VlcRtspServer::url() const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_nPort) + "/" + m_sMount;
}

bool VlcRtspServer::MakeClip(ESound eSound)
{
    // Read by the user nobody when the tests run as root.
    chmod(m_cDir.path().c_str(), 0755);
    m_sClip = m_cDir.file("clip.mkv");
    std::vector<std::string> yArgs = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "testsrc=duration=120:size=640x480:rate=25"};
    if (eSound == kWithAlaw)
        yArgs.insert(yArgs.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=120"});
    yArgs.insert(yArgs.end(),
        {"-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "baseline", "-g", "25", "-pix_fmt", "yuv420p"});
    if (eSound == kWithAlaw)
        yArgs.insert(yArgs.end(), {"-c:a", "pcm_alaw", "-ar", "8000", "-ac", "1"});
    yArgs.push_back(m_sClip);
    return RunAndWait(yArgs) && chmod(m_sClip.c_str(), 0644) == 0;
}

bool VlcRtspServer::Start(int nPort)
{
    const std::string sHome = m_cDir.file("home");
    mkdir(sHome.c_str(), 0777);
    chmod(sHome.c_str(), 0777);
    // setpriv ends VLC with this process, and makes it the user nobody where the tests run as root.
    std::vector<std::string> yArgs = {"setpriv", "--pdeathsig", "SIGTERM"};
    if (geteuid() == 0)
        yArgs.insert(
            yArgs.end(), {std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody, "--clear-groups"});
    yArgs.insert(yArgs.end(),
        {"vlc", "-I", "dummy", "-q", "--no-media-library", "--loop", m_sClip, "--sout",
            "#rtp{sdp=rtsp://127.0.0.1:" + std::to_string(nPort) + "/" + m_sMount + "}", "--sout-keep"});
    if (Spawn(yArgs, {"HOME=" + sHome}, m_nPid) != 0) {
        m_nPid = -1;
        return false;
    }
    return WaitUntilListening(nPort);
}

bool VlcRtspServer::WaitUntilListening(int nPort)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    while (std::chrono::steady_clock::now() < tEnd) {
        if (Exited(m_nPid)) {
            m_nPid = -1;
            return false;
        }
        if (Listening(nPort))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void VlcRtspServer::Stop()
{
    if (m_nPid <= 0)
        return;
    kill(m_nPid, SIGTERM);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopTimeoutMs);
    while (!Exited(m_nPid) && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Exited(m_nPid)) {
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, nullptr, 0);
    }
    m_nPid = -1;
    m_nPort = 0;
}
