#include "bench/support/soundwatch.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/processes.h"
#include "bench/support/screenwatch.h"

namespace zelto::bench {

namespace {

const int kRate = 48000;
// A sample this loud (of full scale) is sound; the peer's tone is far louder, the silence between
// its beeps digital zero, or nearly so after a lossy codec.
const int kLoud = 32768 / 100;
// Sound after this much silence is an onset.
const double kQuietSeconds = 0.2;

} // namespace

SoundWatch::SoundWatch(const std::string& sSource)
{
    int yPipe[2];
    // Close-on-exec: no other process started meanwhile keeps the pipe open, so its end is parec's.
    if (::pipe2(yPipe, O_CLOEXEC) != 0)
        return;
    m_nPid = Spawn({"parec", "--raw", "--format=s16le", "--rate=" + std::to_string(kRate), "--channels=1",
                       "--latency-msec=2", "--device=" + sSource},
        yPipe[1]);
    ::close(yPipe[1]);
    m_nFd = yPipe[0];
    m_cThread = std::thread([this] { Run(); });
}

SoundWatch::~SoundWatch()
{
    if (m_nPid > 0)
        ::kill(m_nPid, SIGTERM);
    if (m_cThread.joinable())
        m_cThread.join();
    ::close(m_nFd);
    if (m_nPid > 0)
        ::waitpid(m_nPid, nullptr, 0);
}

double SoundWatch::FirstOnsetAfter(double fSince)
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    for (const double fAt : m_yOnsets)
        if (fAt >= fSince)
            return fAt;
    return NAN;
}

void SoundWatch::Run()
{
    short ySamples[4096];
    std::size_t nHeld = 0; // bytes of a sample split between two reads
    while (true) {
        char* pInto = reinterpret_cast<char*>(ySamples) + nHeld;
        const ssize_t nRead = ::read(m_nFd, pInto, sizeof ySamples - nHeld);
        if (nRead <= 0)
            return;
        const double fCameAt = Now();
        const std::size_t nBytes = nHeld + static_cast<std::size_t>(nRead);
        const std::size_t nCount = nBytes / sizeof(short);
        Take(ySamples, nCount, fCameAt);
        nHeld = nBytes % sizeof(short);
        if (nHeld)
            reinterpret_cast<char*>(ySamples)[0] = reinterpret_cast<char*>(ySamples)[nBytes - 1];
    }
}

void SoundWatch::Take(const short* pSamples, std::size_t nCount, double fCameAt)
{
    for (std::size_t i = 0; i < nCount; ++i) {
        if (std::abs(pSamples[i]) < kLoud)
            continue;
        const double fAt = fCameAt - static_cast<double>(nCount - i) / kRate;
        if (fAt - m_fLoudAt > kQuietSeconds) {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            m_yOnsets.push_back(fAt);
        }
        m_fLoudAt = fAt;
    }
}

} // namespace zelto::bench
