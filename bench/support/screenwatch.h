#pragma once
// What the live benchmarks share to time a picture on the screen: the clock the RTSP peer prints
// its flips in, a watcher reading the X framebuffer, and outside receivers started as processes.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/processes.h"

class RtspTestServer;

namespace zelto::bench {

// Seconds on CLOCK_MONOTONIC, the clock of the peer's times.
double Now();

// Lets the program's windows live while the benchmark waits.
void Pump(double fSeconds);

// The peer's flip mounts show black and white; its test pattern has a green middle bar.
enum class EShade { Other, Black, White, Pattern };

// Reads a square of nSide pixels of the screen on its own X connection, as fast as the server
// answers, and keeps every change of shade (a shade counts when the whole square shows it). At
// kAnywhere it reads a few rows across the whole screen instead and sees the test pattern wherever a
// window shows it.
class ScreenWatch {
public:
    static constexpr int kAnywhere = -1;
    ScreenWatch(int nX, int nY, int nSide = 1);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // The first time at or after fSince the screen showed eShade; NAN if never.
    double FirstAfter(EShade eShade, double fSince);

private:
    void Run();

    const int m_nX;
    const int m_nY;
    const int m_nSide;
    std::atomic<bool> m_bStop{false};
    std::mutex m_cMutex;
    std::vector<std::pair<double, EShade>> m_yChanges;
    std::thread m_cThread;
};

// The flips of the peer's flip mounts from now on, each its time and the shade it turned to, for up
// to nFlips flips or until fGiveUp.
std::vector<std::pair<double, EShade>> NextFlips(RtspTestServer& cPeer, int nFlips, double fGiveUp);

// Seconds from each flip of the peer's flip mounts to cWatch seeing it, for up to nFlips flips or
// until fGiveUp; only flips after the watch began count, and a flip never seen is left out.
std::vector<double> FlipDelays(RtspTestServer& cPeer, ScreenWatch& cWatch, int nFlips, double fGiveUp);

// An outside program in a process group of its own (a shell pipeline ends as a whole), its output
// thrown away; ended when this object goes.
class OutsideProcess : public External {
public:
    explicit OutsideProcess(std::vector<std::string> yArgs) : External(std::move(yArgs), true) { }
};

// The floor: a bare GStreamer receiver of sUrl drawing with X11 as soon as a frame is decoded.
std::vector<std::string> FloorCommand(const std::string& sUrl);

} // namespace zelto::bench
