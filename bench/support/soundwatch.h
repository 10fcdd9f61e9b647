#pragma once
// Times sound: reads a PulseAudio source (the benchmark's null sink's monitor) and keeps the
// moment, on CLOCK_MONOTONIC, of each onset of a sound after silence.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelto::bench {

// Reads the source through parec in small fragments. A sample's moment is the time its fragment
// came less the time the samples after it in the fragment take: when the sink took the sample,
// give or take a fragment.
class SoundWatch {
public:
    explicit SoundWatch(const std::string& sSource);
    ~SoundWatch();
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    // The first onset at or after fSince; NAN if none.
    double FirstOnsetAfter(double fSince);

private:
    void Run();
    void Take(const short* pSamples, std::size_t nCount, double fCameAt);

    pid_t m_nPid = -1;
    int m_nFd = -1;
    double m_fLoudAt = -1e9;
    std::mutex m_cMutex;
    std::vector<double> m_yOnsets;
    std::thread m_cThread;
};

} // namespace zelto::bench
