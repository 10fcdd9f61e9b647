#pragma once
// Where the sound a program plays can be heard by a benchmark: a PulseAudio server of the
// benchmark's own with one null sink, the default for every program started after it, and a
// reader of that sink's monitor that notes when sound begins after silence.
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/support/processes.h"

namespace zelto::bench {

class SoundWatch {
public:
    // Starts the server (in $XDG_RUNTIME_DIR) and the reader; ok() tells whether both run.
    SoundWatch();
    ~SoundWatch();
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    bool ok() const { return m_nReader > 0; }
    // The first time at or after fSince sound began after at least a tenth of a second of
    // silence (on CLOCK_MONOTONIC, as Now()); NAN if never.
    double OnsetAfter(double fSince);
    // How many times sound began so since fSince.
    std::size_t OnsetsSince(double fSince);

private:
    void Run();

    std::unique_ptr<External> m_cServer;
    pid_t m_nReader = -1;
    int m_nFd = -1;
    std::atomic<bool> m_bStop{false};
    std::mutex m_cMutex;
    std::vector<double> m_yOnsets;
    std::thread m_cThread;
};

} // namespace zelto::bench
