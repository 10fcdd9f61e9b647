/*
 * Starts a private PulseAudio server as a child process, points this process's environment at it,
 * and polls until it answers. Latency queries run pactl as a child that inherits that environment,
 * so they are meaningful only after a PulseSink has been constructed.
 */
#include "bench/support/pulsesink.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace zelto::bench {

namespace {

const char* const kSink = "zelto_bench";

bool ServerAnswers()
{
    return std::system("pactl info >/dev/null 2>&1") == 0;
}

// The first "<sKey> N usec" in sText, in milliseconds; NAN without one.
double MillisecondsAfter(const std::string& sText, const std::string& sKey)
{
    const std::size_t nAt = sText.find(sKey);
    if (nAt == std::string::npos)
        return NAN;
    // strtod skips the blanks after the key and stops at the unit: "Buffer Latency: 25000 usec"
    // gives 25000 / 1000 = 25.
    return std::strtod(sText.c_str() + nAt + sKey.size(), nullptr) / 1000;
}

} // namespace

PulseSink::PulseSink()
{
    const char* sRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (!sRuntime) {
        std::fprintf(stderr, "no runtime folder for a PulseAudio server of the benchmark's own\n");
        return;
    }
    m_cServer = std::make_unique<External>(std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no",
        "--exit-idle-time=-1", "--disable-shm=true", "--realtime=no", "--high-priority=no", "--use-pid-file=no", "-L",
        "module-native-protocol-unix", "-L", std::string("module-null-sink sink_name=") + kSink});
    ::setenv("PULSE_SERVER", (std::string("unix:") + sRuntime + "/pulse/native").c_str(), 1);
    ::setenv("PULSE_SINK", kSink, 1);
    // The server starts asynchronously, so up to 100 tries with 100 ms pauses give it at least ten
    // seconds. The environment must be set first, since the pactl child finds the socket through
    // it.
    for (int i = 0; i < 100 && !m_bReady; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_bReady = ServerAnswers();
    }
    if (!m_bReady)
        std::fprintf(stderr, "the benchmark's PulseAudio server did not answer (are pulseaudio and pactl there?)\n");
}

std::string PulseSink::Monitor()
{
    return std::string(kSink) + ".monitor";
}

SinkLatencies PulseSink::Latencies()
{
    std::string sText;
    if (FILE* pList = ::popen("pactl list sink-inputs 2>/dev/null", "r")) {
        char sChunk[4096];
        while (const std::size_t nRead = std::fread(sChunk, 1, sizeof sChunk, pList))
            sText.append(sChunk, nRead);
        ::pclose(pList);
    }
    // If popen fails or no stream is listed, the text lacks the keys and both fields become NAN.
    return {MillisecondsAfter(sText, "Buffer Latency:"), MillisecondsAfter(sText, "Sink Latency:")};
}

} // namespace zelto::bench
