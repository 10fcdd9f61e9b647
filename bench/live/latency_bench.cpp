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
// Cameras with sound: the peer's flip mounts with an A-law or an AAC track beep while the picture is
// white (from the first white frame's moment, within one 5 ms block of sound). The program plays
// them into a null sink of a PulseAudio server of the run's own; its monitor gives each beep's
// onset, which is set against the peer's flip (the sound's glass to glass) and against the screen
// showing the same flip (the sound's lag behind the picture). The picture's time is set against the
// video-only floor of the same round. What the sound's time includes is printed beside it. Every
// player plays its sound to that sink, as on a desktop.
// With sound, libmpv shows a picture only as the sound output's delay allows, whatever video-sync or
// untimed say: the picture's lag follows audio-buffer and pulse-buffer above their defaults, and with
// ao=null it follows ao-null-buffer (0.01 s gives the floor, 0.2 s 5x it).
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_latency [--rounds=N]
//   [--only=WORD] (the sections whose label holds WORD, e.g. "sound") [--hold=SECONDS] (then the program
//   keeps one stream that long, 600 for the ten-minute goal)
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
#include "bench/support/pulsesink.h"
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

using zelto::bench::FlipDelays;
using zelto::bench::FloorCommand;
using zelto::bench::Median;
using zelto::bench::Now;
using zelto::bench::OutsideProcess;
using zelto::bench::PulseSink;
using zelto::bench::Pump;
using zelto::bench::ScreenWatch;
using zelto::bench::SinkLatencies;
using zelto::bench::SoundWatch;

const int kFlipsPerTurn = 6;
const double kSettleSeconds = 3;
const char* const kSoundLabel = "720p with sound";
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
    const std::vector<double> yDelays =
        FlipDelays(cPeer, cWatch, kFlipsPerTurn, Now() + kFlipsPerTurn * 2.5 + 5, sMount);
    cPlay.reset();
    Pump(0.5);
    return yDelays.empty() ? NAN : Median(yDelays);
}

// One turn on a mount with sound: the medians of the picture's delay, of the beep's after the peer's
// flip and after the screen's, and what PulseAudio said of its delays while it played.
struct SoundTurn {
    double fPicture = NAN;
    double fHeard = NAN;
    double fLag = NAN;
    SinkLatencies cLatencies{NAN, NAN};
};

double MedianOrNan(const std::vector<double>& yValues)
{
    return yValues.empty() ? NAN : Median(yValues);
}

SoundTurn MeasureSoundTurn(Contender& cContender, RtspTestServer& cPeer, const char* sMount, int nWidth, int nHeight)
{
    int nX = 0;
    int nY = 0;
    std::shared_ptr<void> cPlay = cContender.fnPlay(cPeer.url(sMount), nWidth, nHeight, nX, nY);
    ScreenWatch cWatch(nX, nY, 4);
    SoundWatch cSound(PulseSink::Monitor());
    Pump(kSettleSeconds);
    const std::vector<zelto::bench::Flip> yFlips =
        zelto::bench::WatchFlips(cPeer, cWatch, kFlipsPerTurn, Now() + kFlipsPerTurn * 2.5 + 5, sMount);
    SoundTurn cTurn;
    cTurn.cLatencies = PulseSink::Latencies();
    cPlay.reset();
    Pump(0.5);
    std::vector<double> yPicture, yHeard, yLag;
    for (const zelto::bench::Flip& cFlip : yFlips) {
        if (!std::isnan(cFlip.fShown))
            yPicture.push_back(cFlip.fShown - cFlip.fAt);
        // The onset may be read a fragment early; the next beep is seconds away.
        const double fHeard = cSound.FirstOnsetAfter(cFlip.fAt - 0.05);
        if (cFlip.eShade != zelto::bench::EShade::White || !(fHeard - cFlip.fAt < 3.5))
            continue;
        yHeard.push_back(fHeard - cFlip.fAt);
        if (!std::isnan(cFlip.fShown))
            yLag.push_back(fHeard - cFlip.fShown);
    }
    cTurn.fPicture = MedianOrNan(yPicture);
    cTurn.fHeard = MedianOrNan(yHeard);
    cTurn.fLag = MedianOrNan(yLag);
    return cTurn;
}

// The program and a bare GStreamer receiver that plays the sound too on the 720p mounts with sound,
// each turn's picture against the video-only floor of the same round, and the sound against the
// picture.
void MeasureSound(const std::vector<Contender*>& yPlayers, Contender& cFloor, RtspTestServer& cPeer, int nRounds)
{
    const struct {
        const char* sLabel;
        const char* sMount;
    } yTracks[] = {{"A-law", "flip720alaw"}, {"AAC", "flip720aac"}};
    struct Row {
        std::string sName;
        const char* sMount;
        Contender* pContender;
        std::vector<double> yPicture, yRatio, yHeard, yLag, yStream, ySink;
    };
    std::vector<Row> yRows;
    for (const auto& cTrack : yTracks)
        for (Contender* pPlayer : yPlayers)
            yRows.push_back(
                {std::string(cTrack.sLabel) + ", " + pPlayer->sName, cTrack.sMount, pPlayer, {}, {}, {}, {}, {}, {}});
    std::printf("%s, glass to glass of the picture beside the video-only floor, and the sound's lag behind the "
                "picture (median of %d flips per turn, %d rounds in rotated order)\n",
        kSoundLabel, kFlipsPerTurn, nRounds);
    std::vector<double> yFloor;
    const std::size_t nTurns = yRows.size() + 1; // the floor's turn last in the first round
    for (int r = 0; r < nRounds; ++r) {
        std::vector<SoundTurn> yRound(yRows.size());
        double fFloor = NAN;
        for (std::size_t i = 0; i < nTurns; ++i) {
            const std::size_t n = (i + static_cast<std::size_t>(r)) % nTurns;
            if (n == yRows.size())
                fFloor = MeasureTurn(cFloor, cPeer, "flip720", 1280, 720);
            else
                yRound[n] = MeasureSoundTurn(*yRows[n].pContender, cPeer, yRows[n].sMount, 1280, 720);
        }
        std::printf("  round %d:  video-only floor %.1f ms", r + 1, fFloor * 1000);
        if (!std::isnan(fFloor))
            yFloor.push_back(fFloor);
        for (std::size_t n = 0; n < yRows.size(); ++n) {
            const SoundTurn& cTurn = yRound[n];
            Row& cRow = yRows[n];
            std::printf(";  %s %.1f ms (%.2f), sound %+.1f ms", cRow.sName.c_str(), cTurn.fPicture * 1000,
                cTurn.fPicture / fFloor, cTurn.fLag * 1000);
            for (const auto& [fValue, pInto] : {std::pair{cTurn.fPicture, &cRow.yPicture},
                     std::pair{cTurn.fPicture / fFloor, &cRow.yRatio}, std::pair{cTurn.fHeard, &cRow.yHeard},
                     std::pair{cTurn.fLag, &cRow.yLag}, std::pair{cTurn.cLatencies.fStreamMs, &cRow.yStream},
                     std::pair{cTurn.cLatencies.fSinkMs, &cRow.ySink}})
                if (!std::isnan(fValue))
                    pInto->push_back(fValue);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("  %-42s median %6.1f ms\n", "video-only GStreamer floor", MedianOrNan(yFloor) * 1000);
    for (const Row& cRow : yRows)
        std::printf("  %-42s median %6.1f ms   ratio to the video-only floor %.2f (goal <= 1.2)   sound after the "
                    "picture %+.1f ms (goal within 100 ms)   sound after the peer %.1f ms\n",
            cRow.sName.c_str(), MedianOrNan(cRow.yPicture) * 1000, MedianOrNan(cRow.yRatio),
            MedianOrNan(cRow.yLag) * 1000, MedianOrNan(cRow.yHeard) * 1000);
    std::vector<double> yStream, ySink;
    for (const Row& cRow : yRows) {
        yStream.insert(yStream.end(), cRow.yStream.begin(), cRow.yStream.end());
        ySink.insert(ySink.end(), cRow.ySink.begin(), cRow.ySink.end());
    }
    std::printf("  the sound's time is the beep's onset as the null sink takes it from the player, read from its "
                "monitor in 2 ms fragments: it includes the player's own sound buffer and what waits in PulseAudio "
                "for the sink (median %.1f ms as PulseAudio reports the player's stream), not the sink's own "
                "latency (median %.1f ms), which a sound card would add\n",
        MedianOrNan(yStream), MedianOrNan(ySink));
    std::fflush(stdout);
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
        const std::vector<double> yDelays = FlipDelays(cPeer, cWatch, 1 << 20, std::min(fEnd, Now() + 60), "flip720");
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

// The floor with the sound played too, into PulseAudio through a 40 ms buffer. The sound keeps to its
// timestamps: played as it comes, what came while the receiver started would stay ahead of it for good.
std::vector<std::string> SoundFloorCommand(const std::string& sUrl)
{
    std::vector<std::string> yArgs = FloorCommand(sUrl);
    yArgs.insert(yArgs.begin() + 3, "name=s");
    for (const char* sStep : {"s.", "!", "decodebin", "!", "audioconvert", "!", "audioresample", "!", "pulsesink",
             "buffer-time=40000", "latency-time=10000"})
        yArgs.emplace_back(sStep);
    return yArgs;
}

} // namespace

int main(int argc, char* argv[])
{
    int nRounds = 3;
    double fHoldSeconds = 0;
    std::string sOnly; // --only=WORD: the sections whose label holds it
    for (int i = 1; i < argc; ++i) {
        std::sscanf(argv[i], "--rounds=%d", &nRounds);
        std::sscanf(argv[i], "--hold=%lf", &fHoldSeconds);
        if (std::string(argv[i]).rfind("--only=", 0) == 0)
            sOnly = argv[i] + 7;
    }
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> peer = zelto::bench::StartPeer();
    if (!peer)
        return 1;
    const PulseSink cSink; // before any player: they find it through the environment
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
    const struct {
        const char* sLabel;
        const char* sMount;
        int nWidth;
        int nHeight;
    } yResolutions[] = {{"720p", "flip720", 1280, 720}, {"1080p", "flip1080", 1920, 1080}};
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
                std::printf("   ratio to the floor %.2f%s%s", Median(yRatio[n]), n == 0 ? " (goal <= 1.2)" : "",
                    Median(yRatio[n]) < kBelowFloor ? " below the floor: the watcher missed the picture, no figure"
                                                    : "");
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    Contender cSoundFloor{
        "GStreamer floor with sound", [](const std::string& sUrl, int nWidth, int nHeight, int& nX, int& nY) {
            nX = nWidth / 2;
            nY = nHeight / 2;
            return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(SoundFloorCommand(sUrl)));
        }};
    if (cSink.ok() && std::string(kSoundLabel).find(sOnly) != std::string::npos)
        MeasureSound({&yContenders[0], &yContenders[1], &cSoundFloor}, yContenders[nFloor], *peer, nRounds);
    if (fHoldSeconds > 0)
        Hold(yContenders.front(), yContenders[nFloor], *peer, fHoldSeconds);
    w.close();
    return 0;
}
