#pragma once
// A PulseAudio server of the benchmark's own with one null sink: the players' sound goes there
// instead of to anyone's speakers, and its monitor gives back what the sink took, to time it.
#include <memory>
#include <string>

#include "bench/support/processes.h"

namespace zelto::bench {

// What PulseAudio says of the delays around the sink while a player plays into it, in milliseconds;
// NAN where it said nothing.
struct SinkLatencies {
    double fStreamMs; // sound the player has handed to PulseAudio that the sink has not taken yet
    double fSinkMs;   // the null sink's own latency, what a sound card would add after the sink took it
};

// Started in this process's own runtime folder (the benchmark's isolated one), so the server is
// private to the run; the process's environment then leads every PulseAudio client, libmpv's
// included, to it and its null sink. Ended when this object goes.
class PulseSink {
public:
    PulseSink();
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    // False, with the reason on stderr, when the server did not answer.
    bool ok() const { return m_bReady; }
    // The source that gives back what the sink takes.
    static std::string Monitor();
    // The delays PulseAudio reports for the first stream playing into the sink now.
    static SinkLatencies Latencies();

private:
    std::unique_ptr<External> m_cServer;
    bool m_bReady = false;
};

} // namespace zelto::bench
