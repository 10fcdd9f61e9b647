#pragma once
// What the X screen shows, read straight from its framebuffer on a connection of its own, so the
// benchmarks time the picture a user sees rather than a player's own report of it.
#include <QPoint>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zelto::bench {

// Seconds on CLOCK_MONOTONIC, the clock the RTSP peer reports its flips on.
double Now();

enum EColour { clOther, clBlack, clWhite, clPattern };

// Black, white, the green middle bar of the peer's test pattern, or something else.
EColour Classify(unsigned long nPixel);

// Polls pixels of the screen every half millisecond and keeps every change of colour of each. With
// the single point (kAnywhere, y) it polls a few rows across the whole screen instead and sees the
// test pattern wherever a window shows it.
class Watcher {
public:
    static constexpr int kAnywhere = -1;
    Watcher(int nX, int nY);
    explicit Watcher(std::vector<QPoint> yPoints);
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // The first time at or after fSince point nPoint showed eColour; NAN if never.
    double FirstAfter(EColour eColour, double fSince, int nPoint = 0);
    // How many times point nPoint turned to eColour between fFrom and fTo.
    int TurnsTo(EColour eColour, double fFrom, double fTo, int nPoint = 0);

private:
    void Run();

    std::vector<QPoint> m_yPoints;
    std::atomic<bool> m_bStop{false};
    std::mutex m_cMutex;
    std::vector<std::vector<std::pair<double, EColour>>> m_yChanges; // per point
    std::thread m_cThread;
};

// Seconds from fStart until point 0 of the watcher shows the test pattern, the program's windows
// living meanwhile; NAN when it did not within fTimeout.
double WaitForPattern(Watcher& watcher, double fStart, double fTimeout = 20);

} // namespace zelto::bench
