// Glass-to-glass latency of RTSP reception: the peer's flip mounts turn the picture black and white
// and print the moment each new colour leaves the source; a watcher reading the X framebuffer over
// the picture notes when the screen shows it.
//
// Contenders, in the same run from the same peer, in rotated order each round: the program with
// GStreamer receiving the stream, the program with libmpv reading it itself, and the floor, a bare
// GStreamer receiver (rtspsrc latency=0 ! rtph264depay ! avdec_h264 ! videoconvert ! ximagesink
// sync=false); besides, mpv reading the same Matroska stream from gst-launch with the program's
// video output and with X11's, to show where the rest of the program's time goes. Printed: each round's medians and the
// program's ratios to that round's floor, then the medians over the rounds. Cameras with A-law and
// with AAC sound are measured against the floor of the same picture without sound (the floor does
// not take the sound).
//
// Every player plays its sound to a PulseAudio null sink of the benchmark's own; last, the lag of the
// sound behind the picture (the program, GStreamer reception, A-law and AAC) is heard on its monitor.
// With sound, libmpv shows a picture only as the sound output's delay allows, whatever video-sync or
// untimed say: the picture's lag follows audio-buffer and pulse-buffer above their defaults, and with
// ao=null it follows ao-null-buffer (0.01 s gives the floor, 0.2 s 5x it).
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_latency [--rounds=N]
//   [--only=WORD] (the rows whose label holds WORD, e.g. "sound") [--hold=SECONDS] (then the program keeps one stream
//   that long, 600 for the ten-minute goal)
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "bench/support/screenwatch.h"
#include "bench/support/soundwatch.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/rtspreception.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

using zelto::bench::EShade;
using zelto::bench::FlipDelays;
using zelto::bench::FloorCommand;
using zelto::bench::Median;
using zelto::bench::NextFlips;
using zelto::bench::Now;
using zelto::bench::OutsideProcess;
using zelto::bench::Pump;
using zelto::bench::ScreenWatch;
using zelto::bench::SoundWatch;

const int kFlipsPerTurn = 6;
const double kSettleSeconds = 3;
// No player shows the picture much sooner than the bare receiver: a ratio under this means the watcher
// saw something other than the played picture.
const double kBelowFloor = 0.8;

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
    ScreenWatch cWatch(nX, nY, 4);
    Pump(kSettleSeconds);
    const std::vector<double> yDelays = FlipDelays(cPeer, cWatch, kFlipsPerTurn, Now() + kFlipsPerTurn * 2.5 + 5);
    cPlay.reset();
    Pump(0.5);
    return yDelays.empty() ? NAN : Median(yDelays);
}

// One 720p stream kept playing for fSeconds: the median of each minute beside the floor measured
// just before the hold began.
void Hold(Contender& cProgram, Contender& cFloor, RtspTestServer& cPeer, double fSeconds)
{
    const double fFloor = MeasureTurn(cFloor, cPeer, "flip720", 1280, 720);
    std::printf("720p held for %.0f s; the floor before it %.1f ms\n", fSeconds, fFloor * 1000);
    int nX = 0;
    int nY = 0;
    std::shared_ptr<void> cPlay = cProgram.fnPlay(cPeer.url("flip720"), 1280, 720, nX, nY);
    ScreenWatch cWatch(nX, nY, 4);
    Pump(kSettleSeconds);
    const double fEnd = Now() + fSeconds;
    std::vector<double> yMinutes;
    for (int nMinute = 1; Now() < fEnd; ++nMinute) {
        const std::vector<double> yDelays = FlipDelays(cPeer, cWatch, 1 << 20, std::min(fEnd, Now() + 60));
        const double fMedian = yDelays.empty() ? NAN : Median(yDelays);
        if (!std::isnan(fMedian))
            yMinutes.push_back(fMedian);
        std::printf("  minute %2d: %s %.1f ms over %zu flips, ratio to the floor %.2f\n", nMinute, cProgram.sName,
            fMedian * 1000, yDelays.size(), fMedian / fFloor);
        std::fflush(stdout);
    }
    cPlay.reset();
    Pump(0.5);
    if (!yMinutes.empty())
        std::printf("  worst minute %.1f ms, ratio to the floor %.2f (goal <= 1.2 held throughout)\n",
            *std::max_element(yMinutes.begin(), yMinutes.end()) * 1000,
            *std::max_element(yMinutes.begin(), yMinutes.end()) / fFloor);
}

// The lag of the sound behind the picture with the program receiving by GStreamer: for each white
// flip of a mount with a tone, the time the tone began on the sink's monitor less the time the
// screen showed white. PulseAudio's own buffering is in the figure, as it is in what one hears.
void SoundLag(Contender& cProgram, RtspTestServer& cPeer, SoundWatch& cSound)
{
    if (!cSound.ok()) {
        std::printf("sound behind picture: no PulseAudio server could be started, not measured\n");
        return;
    }
    for (const char* sMount : {"flip720alaw", "flip720aac"}) {
        int nX = 0;
        int nY = 0;
        std::shared_ptr<void> cPlay = cProgram.fnPlay(cPeer.url(sMount), 1280, 720, nX, nY);
        ScreenWatch cWatch(nX, nY, 4);
        Pump(kSettleSeconds);
        const auto yFlips = NextFlips(cPeer, 2 * kFlipsPerTurn, Now() + kFlipsPerTurn * 5.0 + 5);
        Pump(1.0);
        cPlay.reset();
        Pump(0.5);
        const std::size_t nOnsets = cSound.OnsetsSince(yFlips.empty() ? Now() : yFlips.front().first);
        std::vector<double> yLags;
        std::vector<double> yHeard;
        std::vector<double> yShown;
        for (const auto& [fAt, eShade] : yFlips) {
            const double fShown = cWatch.FirstAfter(eShade, fAt);
            const double fOnset = cSound.OnsetAfter(fAt);
            if (eShade != EShade::White || std::isnan(fShown) || std::isnan(fOnset) || fOnset - fAt > 1.5)
                continue;
            yLags.push_back(fOnset - fShown);
            yHeard.push_back(fOnset - fAt);
            yShown.push_back(fShown - fAt);
        }
        std::printf(
            "sound behind picture, %s: median %.1f ms over %zu white flips (goal <= 100); with the sound "
            "played, white shown %.1f ms and the tone heard %.1f ms after they left the source (%zu tones heard)\n",
            sMount, yLags.empty() ? NAN : Median(yLags) * 1000, yLags.size(),
            yShown.empty() ? NAN : Median(yShown) * 1000, yHeard.empty() ? NAN : Median(yHeard) * 1000, nOnsets);
        std::fflush(stdout);
    }
    std::printf("  (heard = the tone's first 5 ms block on the null sink's monitor, so libmpv's sound buffer and "
                "PulseAudio's are in it and up to 5 ms of the reader's block; a sound card's own delay is not; "
                "a negative lag is sound ahead of the picture)\n");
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
    double fHoldSeconds = 0;
    std::string sOnly; // --only=WORD: the rows whose label holds it
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--only=", 0) == 0)
            sOnly = argv[i] + 7;
        std::sscanf(argv[i], "--rounds=%d", &nRounds);
        std::sscanf(argv[i], "--hold=%lf", &fHoldSeconds);
    }
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    // Before the first player: every one of them plays its sound there, as on a desktop.
    SoundWatch cSound;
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
                return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(FloorCommand(sUrl)));
            }},
    };
    const std::size_t nCount = yContenders.size();
    const std::size_t nFloor = nCount - 1;
    // Cameras with sound are measured against the floor of the same picture without it.
    const struct {
        const char* sLabel;
        const char* sMount;
        const char* sFloorMount;
        int nWidth;
        int nHeight;
    } yResolutions[] = {{"720p", "flip720", "flip720", 1280, 720}, {"1080p", "flip1080", "flip1080", 1920, 1080},
        {"720p with A-law sound", "flip720alaw", "flip720", 1280, 720},
        {"720p with AAC sound", "flip720aac", "flip720", 1280, 720}};
    for (const auto& res : yResolutions) {
        if (std::string(res.sLabel).find(sOnly) == std::string::npos)
            continue;
        std::printf("%s, glass to glass (median of %d flips per turn, %d rounds in rotated order)\n", res.sLabel,
            kFlipsPerTurn, nRounds);
        std::vector<std::vector<double>> yLatency(nCount);
        std::vector<std::vector<double>> yRatio(nCount);
        for (int r = 0; r < nRounds; ++r) {
            std::vector<double> yRound(nCount, NAN);
            for (std::size_t i = 0; i < nCount; ++i) {
                const std::size_t n = (i + static_cast<std::size_t>(r)) % nCount;
                yRound[n] = MeasureTurn(
                    yContenders[n], *peer, n == nFloor ? res.sFloorMount : res.sMount, res.nWidth, res.nHeight);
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
                std::printf("   ratio to the floor %.2f%s%s", Median(yRatio[n]), n == 0 ? " (goal <= 1.2)" : "",
                    Median(yRatio[n]) < kBelowFloor ? " below the floor: the watcher missed the picture, no figure"
                                                    : "");
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    SoundLag(yContenders.front(), *peer, cSound);
    if (fHoldSeconds > 0)
        Hold(yContenders.front(), yContenders[nFloor], *peer, fHoldSeconds);
    w.close();
    return 0;
}
