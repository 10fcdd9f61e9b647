#include "bench/support/soundwatch.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/screenwatch.h"

extern char** environ;

namespace zelto::bench {

namespace {

const char* const kSink = "zelto_bench";
const int kRate = 8000;
// The monitor is read in blocks of 5 ms; a block counts as sound when a sample passes this.
const int kBlockSamples = kRate / 200;
const int kLoud = 2000;
const double kSilenceBefore = 0.1;

bool WaitForServer()
{
    for (int i = 0; i < 50; ++i) {
        if (std::system("pactl info >/dev/null 2>&1") == 0)
            return true;
        usleep(100000);
    }
    return false;
}

} // namespace

SoundWatch::SoundWatch()
{
    m_cServer = std::make_unique<External>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=true",
            "--load=module-native-protocol-unix", std::string("--load=module-null-sink sink_name=") + kSink});
    if (!WaitForServer())
        return;
    std::system((std::string("pactl set-default-sink ") + kSink + " >/dev/null 2>&1").c_str());
    int aPipe[2];
    if (pipe(aPipe) != 0)
        return;
    posix_spawn_file_actions_t cActions;
    posix_spawn_file_actions_init(&cActions);
    posix_spawn_file_actions_adddup2(&cActions, aPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&cActions, aPipe[0]);
    std::string sDevice = std::string("--device=") + kSink + ".monitor";
    std::string sRate = "--rate=" + std::to_string(kRate);
    std::vector<std::string> yArgs = {
        "parec", sDevice, "--raw", "--format=s16le", sRate, "--channels=1", "--latency-msec=5"};
    std::vector<char*> yArgv;
    for (std::string& sArg : yArgs)
        yArgv.push_back(sArg.data());
    yArgv.push_back(nullptr);
    if (posix_spawnp(&m_nReader, yArgv[0], &cActions, nullptr, yArgv.data(), environ) != 0)
        m_nReader = -1;
    posix_spawn_file_actions_destroy(&cActions);
    close(aPipe[1]);
    m_nFd = aPipe[0];
    if (m_nReader > 0)
        m_cThread = std::thread([this] { Run(); });
}

SoundWatch::~SoundWatch()
{
    m_bStop = true;
    if (m_cThread.joinable())
        m_cThread.join();
    if (m_nReader > 0) {
        kill(m_nReader, SIGTERM);
        waitpid(m_nReader, nullptr, 0);
    }
    if (m_nFd >= 0)
        close(m_nFd);
}

double SoundWatch::OnsetAfter(double fSince)
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    for (double fAt : m_yOnsets)
        if (fAt >= fSince)
            return fAt;
    return NAN;
}

std::size_t SoundWatch::OnsetsSince(double fSince)
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return static_cast<std::size_t>(
        std::count_if(m_yOnsets.begin(), m_yOnsets.end(), [fSince](double fAt) { return fAt >= fSince; }));
}

void SoundWatch::Run()
{
    std::vector<std::int16_t> yBlock(kBlockSamples);
    std::size_t nFilled = 0;
    double fLastLoud = -1e9;
    while (!m_bStop) {
        pollfd cPoll{m_nFd, POLLIN, 0};
        if (poll(&cPoll, 1, 100) <= 0)
            continue;
        auto* pInto = reinterpret_cast<char*>(yBlock.data()) + nFilled;
        const ssize_t nRead = read(m_nFd, pInto, yBlock.size() * sizeof(std::int16_t) - nFilled);
        if (nRead <= 0)
            break;
        nFilled += static_cast<std::size_t>(nRead);
        if (nFilled < yBlock.size() * sizeof(std::int16_t))
            continue;
        nFilled = 0;
        // The block's end came with this read: where in it the sound began is not known, so its
        // start is taken.
        const double fStart = Now() - static_cast<double>(kBlockSamples) / kRate;
        bool bLoud = false;
        for (std::int16_t nSample : yBlock)
            bLoud = bLoud || std::abs(static_cast<int>(nSample)) > kLoud;
        if (bLoud) {
            if (fStart - fLastLoud > kSilenceBefore) {
                std::lock_guard<std::mutex> cGuard(m_cMutex);
                m_yOnsets.push_back(fStart);
            }
            fLastLoud = fStart;
        }
    }
}

} // namespace zelto::bench
