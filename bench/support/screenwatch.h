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

// One flip of the peer's flip mounts: when the new colour left the peer and when cWatch saw it (NAN
// if it did not before the same colour's next flip could be mistaken for it).
struct Flip {
    double fAt;
    EShade eShade;
    double fShown;
};

// The flips of the peer's mount sMount (any of its flip mounts when empty), up to nFlips or until
// fGiveUp; only flips after the watch began count. A stream whose session the peer still keeps
// after its player ended goes on flipping; naming the mount leaves it out.
std::vector<Flip> WatchFlips(
    RtspTestServer& cPeer, ScreenWatch& cWatch, int nFlips, double fGiveUp, const std::string& sMount = {});

// Seconds from each flip to cWatch seeing it, as WatchFlips finds them; a flip not seen within 1.5 s
// is left out.
std::vector<double> FlipDelays(
    RtspTestServer& cPeer, ScreenWatch& cWatch, int nFlips, double fGiveUp, const std::string& sMount = {});

// An outside program in a process group of its own (a shell pipeline ends as a whole), its output
// thrown away; ended when this object goes.
class OutsideProcess : public External {
public:
    explicit OutsideProcess(std::vector<std::string> yArgs) : External(std::move(yArgs), true) { }
};

// The floor: a bare GStreamer receiver of sUrl drawing with X11 as soon as a frame is decoded.
std::vector<std::string> FloorCommand(const std::string& sUrl);

} // namespace zelto::bench
