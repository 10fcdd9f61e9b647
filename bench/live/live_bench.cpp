// Live cameras, measured the same way for every contender: the RTSP peer reports the moment its
// picture turns white or black (flip mounts), and a watcher polling the X framebuffer reports when
// the screen shows it. The first picture is timed to the first pixels of the test pattern seen
// anywhere on the screen, from the start of each contender's process: the program started with the
// address on its command line, mpv, ffplay and the floor, a bare GStreamer receiver. Beside it the
// program's own ways in: a hand-over from a second start into a running program, and the open
// request (the click) in a window that already runs. Rounds run the contenders in turn, each
// round from another one; ratios are taken within a round, then the median.
// Then the CPU of one 1080p stream in the same window size for the program and mpv with the same
// output, of eight tabs of which one is seen, and the resident memory idle and per visible stream.
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_live [--soak=SECONDS]
//   [--rounds=N] [--program=PATH] (another build of the program, for a before-and-after)
//   [--first-picture-only] (the first pictures alone, for a quick before-and-after)
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "bench/support/screenwatch.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/liveprofile.h"
#include "player/mpvbaseplayer.h"
#include "player/videooutputs.h"
#include "settings/registrysettings.h"
#include "tests/player/nativetestwindow.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

using zelto::bench::EShade;
using zelto::bench::FlipDelays;
using zelto::bench::FloorCommand;
using zelto::bench::LiveOptionsAsArguments;
using zelto::bench::Median;
using zelto::bench::Now;
using zelto::bench::OutsideProcess;
using zelto::bench::Pump;
using zelto::bench::ScreenWatch;

const int kFlips = 8;
int g_nRounds = 3;
bool g_bFirstPictureOnly = false;
std::string g_sProgram = ZELTO_EXECUTABLE;
const int kTabs = 8;
const double kCpuSeconds = 10;

double WaitForPattern(ScreenWatch& watcher, double fStart, double fTimeout = 20)
{
    while (Now() < fStart + fTimeout) {
        const double fSeen = watcher.FirstAfter(EShade::Pattern, fStart);
        if (!std::isnan(fSeen))
            return fSeen - fStart;
        Pump(0.01);
    }
    return NAN;
}

struct Contender {
    std::string sName;
    // Starts playing url; returns the pixel to watch and an object that ends the play when freed.
    std::function<std::shared_ptr<void>(const std::string& url, int nWidth, int nHeight, int& nX, int& nY)> fnStart;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

std::vector<Contender> Contenders(Tfrmzeltoplayer& w)
{
    std::vector<Contender> yAll;
    yAll.push_back({"program (one tab)", [&w](const std::string& url, int, int, int& nX, int& nY) {
                        w.PlayFile(QString::fromStdString(url), QStringLiteral("Камера"));
                        QWidget* tab = Component<QTabWidget>(&w, "cxPageVideo")->currentWidget();
                        QWidget* panel = qobject_cast<TTabSheet*>(tab)->VideoPanel();
                        const QPoint centre = panel->mapToGlobal(panel->rect().center());
                        nX = centre.x();
                        nY = centre.y();
                        QAction* closeAll = Component<QAction>(&w, "Close1");
                        return std::shared_ptr<void>(nullptr, [closeAll](void*) { closeAll->trigger(); });
                    }});
    yAll.push_back({"engine alone", [](const std::string& url, int nWidth, int nHeight, int& nX, int& nY) {
                        auto window = std::make_shared<NativeTestWindow>(nWidth / 2, nHeight / 2);
                        auto player = std::make_shared<TMPVBasePlayer>();
                        player->InitPlayer(window->handle(), "", "", "", false, 0.5, nullptr, nullptr);
                        player->OpenFile(url, true);
                        nX = nWidth / 4;
                        nY = nHeight / 4;
                        return std::shared_ptr<void>(nullptr, [window, player](void*) mutable {
                            player->Stop();
                            player.reset();
                            window.reset();
                        });
                    }});
    const auto external = [](std::vector<std::string> yArgs) {
        return [yArgs](const std::string& url, int nWidth, int nHeight, int& nX, int& nY) {
            std::vector<std::string> yLine = yArgs;
            yLine.push_back(url);
            nX = nWidth / 2;
            nY = nHeight / 2;
            return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(yLine));
        };
    };
    yAll.push_back({"mpv --profile=low-latency",
        external({"mpv", "--no-config", "--profile=low-latency", "--geometry=+0+0", "--no-border", "--no-osc",
            "--osd-level=0", "--ao=null"})});
    yAll.push_back({"ffplay low-delay flags",
        external({"ffplay", "-loglevel", "quiet", "-fflags", "nobuffer", "-flags", "low_delay", "-probesize", "32",
            "-analyzeduration", "0", "-an", "-noborder", "-left", "0", "-top", "0"})});
    yAll.push_back({"gst-launch floor", [](const std::string& url, int nWidth, int nHeight, int& nX, int& nY) {
                        nX = nWidth / 2;
                        nY = nHeight / 2;
                        return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(FloorCommand(url)));
                    }});
    return yAll;
}

// The program as a user starts it, from a folder of its own (its data files go beside it).
std::string ProgramCopy()
{
    static const std::string s_sCopy = [] {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(g_sProgram).parent_path();
        const fs::path to = fs::temp_directory_path() / ("zelto-bench-program-" + std::to_string(getpid()));
        fs::create_directories(to);
        for (const char* sFile : {"zelto", "zelto-help.so", "zelto-capture.so", "zelto.html"})
            if (fs::exists(from / sFile))
                fs::copy_file(from / sFile, to / sFile, fs::copy_options::overwrite_existing);
        return (to / "zelto").string();
    }();
    return s_sCopy;
}

void RemoveProgramCopy()
{
    std::error_code cError;
    std::filesystem::remove_all(std::filesystem::path(ProgramCopy()).parent_path(), cError);
}

// A way to the first picture: what is ready beforehand (not timed) and what the timer covers.
struct FirstPicture {
    std::string sName;
    std::function<std::shared_ptr<void>()> fnPrepare;
    std::function<std::shared_ptr<void>(const std::string& url)> fnStart;
};

std::shared_ptr<void> Nothing()
{
    return nullptr;
}

std::vector<FirstPicture> FirstPictures(Tfrmzeltoplayer& w)
{
    const auto process = [](std::vector<std::string> yArgs) {
        return [yArgs](const std::string& url) {
            std::vector<std::string> yLine = yArgs;
            yLine.push_back(url);
            return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(yLine));
        };
    };
    std::vector<FirstPicture> yAll;
    yAll.push_back({"program, started with the address", Nothing, [](const std::string& url) {
                        return std::static_pointer_cast<void>(
                            std::make_shared<OutsideProcess>(std::vector<std::string>{ProgramCopy(), url}));
                    }});
    yAll.push_back({"program, handed over by a 2nd start",
        [] {
            auto running = std::make_shared<OutsideProcess>(std::vector<std::string>{ProgramCopy()});
            Pump(3);
            return std::static_pointer_cast<void>(running);
        },
        [](const std::string& url) {
            auto second = std::make_shared<OutsideProcess>(std::vector<std::string>{ProgramCopy(), url});
            return std::static_pointer_cast<void>(second);
        }});
    yAll.push_back({"program, click in a running window", Nothing, [&w](const std::string& url) {
                        w.PlayFile(QString::fromStdString(url), QStringLiteral("Камера"));
                        QAction* closeAll = Component<QAction>(&w, "Close1");
                        return std::shared_ptr<void>(nullptr, [closeAll](void*) { closeAll->trigger(); });
                    }});
    yAll.push_back({"mpv --profile=low-latency", Nothing,
        process({"mpv", "--no-config", "--profile=low-latency", "--geometry=+0+0", "--no-border", "--no-osc",
            "--osd-level=0", "--ao=null"})});
    yAll.push_back({"ffplay low-delay flags", Nothing,
        process({"ffplay", "-loglevel", "quiet", "-fflags", "nobuffer", "-flags", "low_delay", "-probesize", "32",
            "-analyzeduration", "0", "-an", "-noborder", "-left", "0", "-top", "0"})});
    yAll.push_back({"gst-launch floor", Nothing, [](const std::string& url) {
                        return std::static_pointer_cast<void>(std::make_shared<OutsideProcess>(FloorCommand(url)));
                    }});
    return yAll;
}

const char* const kFloor = "gst-launch floor";

// Seconds from the start of each way to the pattern on the screen, nRounds rounds, each round
// starting one further down the list; the ratio to the floor of the same round.
void MeasureFirstPictures(Tfrmzeltoplayer& w, RtspTestServer& peer, const char* sMount)
{
    std::vector<FirstPicture> yWays = FirstPictures(w);
    std::map<std::string, std::vector<double>> ySeconds, yRatios;
    for (int r = 0; r < g_nRounds; ++r) {
        std::map<std::string, double> yRound;
        for (std::size_t i = 0; i < yWays.size(); ++i) {
            FirstPicture& way = yWays[(i + r) % yWays.size()];
            std::shared_ptr<void> prepared = way.fnPrepare();
            ScreenWatch watcher(ScreenWatch::kAnywhere, 0);
            Pump(0.05);
            const double fStart = Now();
            std::shared_ptr<void> play = way.fnStart(peer.url(sMount));
            const double fFirst = WaitForPattern(watcher, fStart);
            play.reset();
            prepared.reset();
            Pump(0.7);
            yRound[way.sName] = fFirst;
            if (!std::isnan(fFirst))
                ySeconds[way.sName].push_back(fFirst);
        }
        for (const auto& [sName, fFirst] : yRound)
            if (!std::isnan(fFirst) && !std::isnan(yRound[kFloor]))
                yRatios[sName].push_back(fFirst / yRound[kFloor]);
    }
    for (const FirstPicture& way : yWays)
        std::printf("  first picture  %-38s %7.1f ms   ratio to the floor %.2f (%zu rounds)\n", way.sName.c_str(),
            Median(ySeconds[way.sName]) * 1000, Median(yRatios[way.sName]), ySeconds[way.sName].size());
    std::printf("  goals: click and hand-over <= 1.3 x the floor, started with the address <= 2 x\n");
    std::fflush(stdout);
}

struct Figures {
    double fLatency = NAN;
};

Figures MeasureLatency(
    Contender& contender, RtspTestServer& peer, const char* sFlipMount, int nWidth, int nHeight, int nSoakSeconds)
{
    Figures figures;
    int nX = 0, nY = 0;
    std::shared_ptr<void> play = contender.fnStart(peer.url(sFlipMount), nWidth, nHeight, nX, nY);
    ScreenWatch watcher(nX, nY);
    Pump(3);
    const std::vector<double> yLatencies = FlipDelays(peer, watcher, kFlips, Now() + (kFlips + 2) * 2.5);
    figures.fLatency = Median(yLatencies);
    std::printf("  latency        %-38s %7.1f ms (%zu flips)\n", contender.sName.c_str(), figures.fLatency * 1000,
        yLatencies.size());
    if (nSoakSeconds > 0) {
        Pump(nSoakSeconds);
        ScreenWatch later(nX, nY);
        const double fLater = Median(FlipDelays(peer, later, kFlips, Now() + (kFlips + 2) * 2.5));
        std::printf(
            "  %-28s latency after %d s of play: %7.1f ms\n", contender.sName.c_str(), nSoakSeconds, fLater * 1000);
    }
    play.reset();
    Pump(0.5);
    std::fflush(stdout);
    return figures;
}

struct ProcessFigures {
    double fRss = 0;
    double fCpu = 0; // of a core
};

// A process given time to settle, then its resident memory and its processor over kCpuSeconds.
ProcessFigures Settled(const std::vector<std::string>& yArgs)
{
    OutsideProcess process(yArgs);
    Pump(5);
    const double fCpuStart = zelto::bench::ProcessCpuSeconds(process.pid());
    Pump(kCpuSeconds);
    return {zelto::bench::ResidentMiB(process.pid()),
        (zelto::bench::ProcessCpuSeconds(process.pid()) - fCpuStart) / kCpuSeconds};
}

// The program and mpv, each in its own process playing the same 1080p stream into the same size,
// with the same output; the program idle beside them.
void MeasureProcesses(Tfrmzeltoplayer& w, RtspTestServer& peer)
{
    // The picture's size in a program window of the default size.
    w.resize(1157, 643);
    w.PlayFile(QString::fromStdString(peer.url("fullhd")), QStringLiteral("Размер"));
    Pump(1);
    const QSize panel =
        qobject_cast<TTabSheet*>(Component<QTabWidget>(&w, "cxPageVideo")->currentWidget())->VideoPanel()->size();
    Component<QAction>(&w, "Close1")->trigger();
    w.resize(1600, 1000);
    Pump(1);
    const std::string sGeometry = std::to_string(panel.width()) + "x" + std::to_string(panel.height()) + "+0+0";
    const std::string url = peer.url("fullhd");
    const std::string sAuto = TVideoOutputs::Chosen();
    struct Output {
        const char* sSetting;
        std::string sMpvOutputs;
    };
    const Output outputs[] = {{"auto", sAuto}, {"gpu", "gpu"}};
    std::vector<double> yIdle;
    for (const Output& output : outputs) {
        (void)zelto::RegistrySettings().WriteRegVideoOutput(QString::fromLatin1(output.sSetting));
        std::vector<double> yProgramCpu, yMpvCpu, yProgramStream, yMpvRss, yCpuRatio, yRssRatio;
        for (int r = 0; r < g_nRounds; ++r) {
            std::vector<std::string> yMpv = {"mpv", "--no-config", "--geometry=" + sGeometry, "--no-border",
                "--ao=null", "--vo=" + output.sMpvOutputs, "--gpu-sw=yes", "--gpu-context=x11egl"};
            for (const std::string& sArg : LiveOptionsAsArguments(url))
                yMpv.push_back(sArg);
            yMpv.push_back(url);
            ProcessFigures idle, program, mpv;
            // Rotated: the order of the three changes from round to round.
            for (int i = 0; i < 3; ++i) {
                switch ((i + r) % 3) {
                case 0:
                    idle = Settled({ProgramCopy()});
                    break;
                case 1:
                    program = Settled({ProgramCopy(), url});
                    break;
                default:
                    mpv = Settled(yMpv);
                }
                Pump(0.5);
            }
            yIdle.push_back(idle.fRss);
            yProgramCpu.push_back(program.fCpu);
            yMpvCpu.push_back(mpv.fCpu);
            yProgramStream.push_back(program.fRss - idle.fRss);
            yMpvRss.push_back(mpv.fRss);
            yCpuRatio.push_back(program.fCpu / mpv.fCpu);
            yRssRatio.push_back((program.fRss - idle.fRss) / mpv.fRss);
        }
        std::printf("1080p in %s (program output %s, mpv --vo=%s), medians of %d rounds:\n", sGeometry.c_str(),
            output.sSetting, output.sMpvOutputs.c_str(), g_nRounds);
        std::printf("  CPU: program %.1f%% of a core, mpv %.1f%%: ratio %.2f (goal <= 1.2)\n",
            Median(yProgramCpu) * 100, Median(yMpvCpu) * 100, Median(yCpuRatio));
        std::printf("  memory of the visible stream: program %.1f MiB, mpv's whole process %.1f MiB: ratio %.2f "
                    "(goal <= 1.0)\n",
            Median(yProgramStream), Median(yMpvRss), Median(yRssRatio));
    }
    (void)zelto::RegistrySettings().WriteRegVideoOutput(QStringLiteral("auto"));
    std::printf("program idle, no stream: %.1f MiB resident (goal <= 80)\n", Median(yIdle));
    std::fflush(stdout);
}

// Eight tabs of which one is seen against one tab, in this process.
void MeasureHiddenTabs(Tfrmzeltoplayer& w, RtspTestServer& peer)
{
    const auto OpenTabs = [&](int nCount) {
        for (int i = 0; i < nCount; ++i)
            w.PlayFile(QString::fromStdString(peer.url("hd")) + QStringLiteral("?tab=%1").arg(i),
                QStringLiteral("Камера %1").arg(i + 1));
        Pump(5);
    };
    const auto CpuOver = [&] {
        const double fStart = CpuSeconds();
        Pump(kCpuSeconds);
        return (CpuSeconds() - fStart) / kCpuSeconds;
    };
    OpenTabs(1);
    const double fOne = CpuOver();
    Component<QAction>(&w, "Close1")->trigger();
    Pump(2);
    OpenTabs(kTabs);
    const double fEight = CpuOver();
    Component<QAction>(&w, "Close1")->trigger();
    Pump(2);
    std::printf("CPU, 720p: one tab %.1f%% of a core, %d tabs (one seen) %.1f%%: ratio %.2f (goal <= 1.5)\n",
        fOne * 100, kTabs, fEight * 100, fEight / fOne);
}

// The machine's load beside the figures: on a busy machine they say less.
void PrintLoad(const char* sWhen)
{
    std::ifstream loadavg("/proc/loadavg");
    std::string sLoad;
    std::getline(loadavg, sLoad);
    std::printf("load average %s: %s\n", sWhen, sLoad.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    int nSoakSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--soak=%d", &nSoakSeconds) == 1 ||
            std::sscanf(argv[i], "--rounds=%d", &g_nRounds) == 1)
            continue;
        if (std::strncmp(argv[i], "--program=", 10) == 0)
            g_sProgram = argv[i] + 10;
        if (std::strcmp(argv[i], "--first-picture-only") == 0)
            g_bFirstPictureOnly = true;
    }
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> peer = zelto::bench::StartPeer();
    if (!peer)
        return 1;
    std::printf("program: %s; video output here: %s\n", g_sProgram.c_str(), TVideoOutputs::Reason().c_str());
    PrintLoad("at the start");
    Tfrmzeltoplayer w;
    w.setGeometry(0, 0, 1600, 1000);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);

    std::vector<Contender> yContenders = Contenders(w);
    const struct {
        const char* sLabel;
        const char* sFlip;
        const char* sPattern;
        int nWidth, nHeight;
    } yResolutions[] = {{"720p", "flip720", "hd", 1280, 720}, {"1080p", "flip1080", "fullhd", 1920, 1080}};
    for (const auto& res : yResolutions) {
        std::printf("%s (medians; first picture from the start of each process, or from the hand-over or the click; "
                    "latency from the peer's flip to the screen)\n",
            res.sLabel);
        // The window stays, empty, beneath the others.
        w.lower();
        MeasureFirstPictures(w, *peer, res.sPattern);
        if (g_bFirstPictureOnly)
            continue;
        std::map<std::string, Figures> yFigures;
        for (Contender& contender : yContenders) {
            const bool bSoak = contender.sName.rfind("program", 0) == 0;
            yFigures[contender.sName] =
                MeasureLatency(contender, *peer, res.sFlip, res.nWidth, res.nHeight, bSoak ? nSoakSeconds : 0);
        }
        const Figures floor = yFigures[kFloor];
        for (const auto& [sName, figures] : yFigures)
            std::printf("  latency ratio to the floor: %-28s %.2f (goal <= 1.2)\n", sName.c_str(),
                figures.fLatency / floor.fLatency);
    }
    if (!g_bFirstPictureOnly) {
        MeasureProcesses(w, *peer);
        MeasureHiddenTabs(w, *peer);
    }
    PrintLoad("at the end");
    w.close();
    RemoveProgramCopy();
    return 0;
}
