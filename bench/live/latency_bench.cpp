// Glass-to-glass latency of RTSP reception: the peer's flip mounts turn the picture black and white
// and print the moment each new colour leaves the source; a watcher reading the X framebuffer over
// the picture notes when the screen shows it.
//
// Contenders, in the same run from the same peer, in rotated order each round: the program with
// GStreamer receiving the stream, the program with libmpv reading it itself, and the floor, a bare
// GStreamer receiver (rtspsrc latency=0 ! rtph264depay ! avdec_h264 ! videoconvert ! ximagesink
// sync=false); besides, mpv reading the same Matroska stream from gst-launch with the program's
// video output and with X11's, to show where the rest of the program's time goes. Printed: each round's medians and the
// program's ratios to that round's floor, then the medians over the rounds.
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_latency [--rounds=N]
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "bench/support/processes.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/rtspreception.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

extern char** environ;

using zelto::test::Component;

namespace {

using zelto::bench::Median;

const int kFlipsPerTurn = 6;
const double kSettleSeconds = 3;

double MonotonicNow()
{
    timespec cNow{};
    clock_gettime(CLOCK_MONOTONIC, &cNow);
    return static_cast<double>(cNow.tv_sec) + static_cast<double>(cNow.tv_nsec) / 1e9;
}

void Pump(double fSeconds)
{
    const double fEnd = MonotonicNow() + fSeconds;
    while (MonotonicNow() < fEnd)
        QTest::qWait(5);
}

// Reads a small square of the root window, on its own X connection, as fast as the server answers,
// and keeps the times at which the square turned wholly white or wholly black.
class FramebufferWatch {
public:
    FramebufferWatch(int nX, int nY) : m_nX(nX), m_nY(nY), m_cThread([this] { Loop(); }) { }
    ~FramebufferWatch()
    {
        m_bDone = true;
        m_cThread.join();
    }
    // When the square first showed bWhite at or after fSince; NAN when it has not.
    double Shown(bool bWhite, double fSince)
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        for (const auto& [fAt, bWasWhite] : m_yTurns)
            if (fAt >= fSince && bWasWhite == bWhite)
                return fAt;
        return NAN;
    }

private:
    static constexpr int kSide = 4;

    void Loop()
    {
        Display* pDisplay = XOpenDisplay(nullptr);
        if (!pDisplay)
            return;
        int nShade = -1; // 0 black, 1 white, -1 neither
        while (!m_bDone) {
            XImage* pImage =
                XGetImage(pDisplay, DefaultRootWindow(pDisplay), m_nX, m_nY, kSide, kSide, AllPlanes, ZPixmap);
            const double fAt = MonotonicNow();
            if (pImage) {
                int nWhite = 0;
                int nBlack = 0;
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        const unsigned long nPixel = XGetPixel(pImage, x, y);
                        const int nLow =
                            std::min({int(nPixel >> 16 & 0xff), int(nPixel >> 8 & 0xff), int(nPixel & 0xff)});
                        const int nHigh =
                            std::max({int(nPixel >> 16 & 0xff), int(nPixel >> 8 & 0xff), int(nPixel & 0xff)});
                        nWhite += nLow > 200;
                        nBlack += nHigh < 50;
                    }
                XDestroyImage(pImage);
                const int nNow = nWhite == kSide * kSide ? 1 : nBlack == kSide * kSide ? 0 : -1;
                if (nNow != nShade && nNow >= 0) {
                    std::lock_guard<std::mutex> cGuard(m_cLock);
                    m_yTurns.emplace_back(fAt, nNow == 1);
                }
                nShade = nNow;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        XCloseDisplay(pDisplay);
    }

    const int m_nX;
    const int m_nY;
    std::atomic<bool> m_bDone{false};
    std::mutex m_cLock;
    std::vector<std::pair<double, bool>> m_yTurns;
    std::thread m_cThread;
};

// An outside receiver in a process group of its own, its window at the top-left corner.
class OutsideProcess : public zelto::bench::External {
public:
    explicit OutsideProcess(std::vector<std::string> yArgs) : External(std::move(yArgs), true) { }
};

struct Contender {
    const char* sName;
    // Starts playing sUrl; gives the screen point over the picture and what ends the play when freed.
    std::function<std::shared_ptr<void>(const std::string& sUrl, int nWidth, int nHeight, int& nX, int& nY)> fnPlay;
};

std::shared_ptr<void> PlayInTab(Tfrmzeltoplayer& w, bool bGStreamer, const std::string& sUrl, int& nX, int& nY)
{
    TRtspReception::UseGStreamer(bGStreamer);
    w.PlayFile(QString::fromStdString(sUrl), QStringLiteral("Камера"));
    QWidget* panel = qobject_cast<TTabSheet*>(Component<QTabWidget>(&w, "cxPageVideo")->currentWidget())->VideoPanel();
    const QPoint centre = panel->mapToGlobal(panel->rect().center());
    nX = centre.x();
    nY = centre.y();
    QAction* closeAll = Component<QAction>(&w, "Close1");
    return std::shared_ptr<void>(nullptr, [closeAll](void*) {
        closeAll->trigger();
        TRtspReception::UseGStreamer(true);
    });
}

// The median time from a flip of the peer to the screen showing it, over kFlipsPerTurn flips.
double MeasureTurn(Contender& cContender, RtspTestServer& cPeer, const char* sMount, int nWidth, int nHeight)
{
    int nX = 0;
    int nY = 0;
    std::shared_ptr<void> cPlay = cContender.fnPlay(cPeer.url(sMount), nWidth, nHeight, nX, nY);
    FramebufferWatch cWatch(nX, nY);
    Pump(kSettleSeconds);
    std::string sLine;
    while (cPeer.NextLine(sLine, 0)) { } // flips from before the watch began
    std::vector<std::pair<double, bool>> yFlips;
    const double fGiveUp = MonotonicNow() + kFlipsPerTurn * 2.5 + 5;
    while (static_cast<int>(yFlips.size()) < kFlipsPerTurn && MonotonicNow() < fGiveUp) {
        Pump(0.005);
        char sColour[16] = {};
        double fAt = 0;
        if (cPeer.NextLine(sLine, 5) && std::sscanf(sLine.c_str(), "%15s %lf", sColour, &fAt) == 2)
            yFlips.emplace_back(fAt, std::string(sColour) == "WHITE");
    }
    Pump(0.8);
    std::vector<double> yDelays;
    for (const auto& [fAt, bWhite] : yFlips) {
        const double fShown = cWatch.Shown(bWhite, fAt);
        if (!std::isnan(fShown) && fShown - fAt < 1.5)
            yDelays.push_back(fShown - fAt);
    }
    cPlay.reset();
    Pump(0.5);
    return yDelays.empty() ? NAN : Median(yDelays);
}

auto OutsideMpv(const std::string& sVo)
{
    return [sVo](const std::string& sUrl, int nWidth, int nHeight, int& nX, int& nY) {
        nX = nWidth / 2;
        nY = nHeight / 2;
        const std::string sLine = "gst-launch-1.0 -q rtspsrc location=" + sUrl +
            " latency=0 ! rtph264depay ! h264parse ! matroskamux streamable=true ! fdsink fd=1 | "
            "mpv --no-config --profile=low-latency --untimed --cache=no --geometry=+0+0 --no-border --no-osc "
            "--osd-level=0 --ao=null --gpu-sw --gpu-context=x11egl --vo=" +
            sVo + " -";
        return std::static_pointer_cast<void>(
            std::make_shared<OutsideProcess>(std::vector<std::string>{"/bin/sh", "-c", sLine}));
    };
}

} // namespace

int main(int argc, char* argv[])
{
    int nRounds = 3;
    for (int i = 1; i < argc; ++i)
        std::sscanf(argv[i], "--rounds=%d", &nRounds);
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> peer = zelto::bench::StartPeer();
    if (!peer)
        return 1;
    Tfrmzeltoplayer w;
    w.setGeometry(0, 0, 1600, 1000);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);

    std::vector<Contender> yContenders = {
        {"program, GStreamer reception",
            [&w](const std::string& sUrl, int, int, int& nX, int& nY) { return PlayInTab(w, true, sUrl, nX, nY); }},
        {"program, libmpv's own reading",
            [&w](const std::string& sUrl, int, int, int& nX, int& nY) { return PlayInTab(w, false, sUrl, nX, nY); }},
        // Where the rest of the program's time goes: the same Matroska stream read by mpv itself,
        // drawn by the program's video output and by X11 shared memory.
        {"mpv reading GStreamer, vo=gpu", OutsideMpv("gpu")},
        {"mpv reading GStreamer, vo=x11", OutsideMpv("x11")},
        {"GStreamer floor",
            [](const std::string& sUrl, int nWidth, int nHeight, int& nX, int& nY) {
                nX = nWidth / 2;
                nY = nHeight / 2;
                return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(
                    std::vector<std::string>{"gst-launch-1.0", "-q", "rtspsrc", "location=" + sUrl, "latency=0", "!",
                        "rtph264depay", "!", "avdec_h264", "!", "videoconvert", "!", "ximagesink", "sync=false"}));
            }},
    };
    const std::size_t nCount = yContenders.size();
    const std::size_t nFloor = nCount - 1;
    const struct {
        const char* sLabel;
        const char* sMount;
        int nWidth;
        int nHeight;
    } yResolutions[] = {{"720p", "flip720", 1280, 720}, {"1080p", "flip1080", 1920, 1080}};
    for (const auto& res : yResolutions) {
        std::printf("%s, glass to glass (median of %d flips per turn, %d rounds in rotated order)\n", res.sLabel,
            kFlipsPerTurn, nRounds);
        std::vector<std::vector<double>> yLatency(nCount);
        std::vector<std::vector<double>> yRatio(nCount);
        for (int r = 0; r < nRounds; ++r) {
            std::vector<double> yRound(nCount, NAN);
            for (std::size_t i = 0; i < nCount; ++i) {
                const std::size_t n = (i + static_cast<std::size_t>(r)) % nCount;
                yRound[n] = MeasureTurn(yContenders[n], *peer, res.sMount, res.nWidth, res.nHeight);
            }
            std::printf("  round %d:", r + 1);
            for (std::size_t n = 0; n < nCount; ++n) {
                std::printf("  %s %.1f ms", yContenders[n].sName, yRound[n] * 1000);
                if (!std::isnan(yRound[n]))
                    yLatency[n].push_back(yRound[n]);
                if (n != nFloor && !std::isnan(yRound[n]) && !std::isnan(yRound[nFloor]))
                    yRatio[n].push_back(yRound[n] / yRound[nFloor]);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        for (std::size_t n = 0; n < nCount; ++n) {
            std::printf("  %-30s median %6.1f ms", yContenders[n].sName, Median(yLatency[n]) * 1000);
            if (n != nFloor)
                std::printf("   ratio to the floor %.2f%s", Median(yRatio[n]), n == 0 ? " (goal <= 1.2)" : "");
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    w.close();
    return 0;
}
