// Live cameras, measured the same way for every contender: the RTSP peer reports the moment its
// picture turns white or black (flip mounts), and a watcher polling the X framebuffer reports when
// the screen shows it. The first picture is timed to the first pixels of the test pattern.
//
// Contenders: the program (one tab), the engine alone, mpv --profile=low-latency, ffplay with its
// low-delay flags and the floor, a bare GStreamer receiver. Then the CPU of eight tabs of which
// one is seen against one tab, and the resident memory per stream against mpv's.
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_live [--soak=SECONDS]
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
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/player/nativetestwindow.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

extern char** environ;

using zelto::test::Component;

namespace {

using zelto::bench::Median;
using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, as the peer's times

const int kFlips = 8;
const int kFirstPictureRuns = 3;
const int kTabs = 8;
const double kCpuSeconds = 10;

double Now()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

enum EColour { clOther, clBlack, clWhite, clPattern };

EColour Classify(unsigned long nPixel)
{
    const int r = (nPixel >> 16) & 0xff, g = (nPixel >> 8) & 0xff, b = nPixel & 0xff;
    if (r < 40 && g < 40 && b < 40)
        return clBlack;
    if (r > 215 && g > 215 && b > 215)
        return clWhite;
    // The middle bar of the test pattern is green.
    if (g > 120 && r < 80 && b < 80)
        return clPattern;
    return clOther;
}

// Polls one pixel of the screen on its own X connection and keeps every change of colour.
class Watcher {
public:
    Watcher(int nX, int nY) : m_nX(nX), m_nY(nY), m_cThread([this] { Run(); }) { }
    ~Watcher()
    {
        m_bStop = true;
        m_cThread.join();
    }
    // The first time at or after fSince the pixel showed eColour; NAN if never.
    double FirstAfter(EColour eColour, double fSince)
    {
        std::lock_guard<std::mutex> guard(m_cMutex);
        for (const auto& [fTime, eSeen] : m_yChanges)
            if (fTime >= fSince && eSeen == eColour)
                return fTime;
        return NAN;
    }

private:
    void Run()
    {
        Display* display = XOpenDisplay(nullptr);
        const Window root = DefaultRootWindow(display);
        EColour eLast = clOther;
        while (!m_bStop) {
            XImage* image = XGetImage(display, root, m_nX, m_nY, 1, 1, AllPlanes, ZPixmap);
            const double fTime = Now();
            if (image) {
                const EColour eColour = Classify(XGetPixel(image, 0, 0));
                XDestroyImage(image);
                if (eColour != eLast) {
                    std::lock_guard<std::mutex> guard(m_cMutex);
                    m_yChanges.emplace_back(fTime, eColour);
                    eLast = eColour;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        XCloseDisplay(display);
    }

    int m_nX, m_nY;
    std::atomic<bool> m_bStop{false};
    std::mutex m_cMutex;
    std::vector<std::pair<double, EColour>> m_yChanges;
    std::thread m_cThread;
};

// Lets the program's windows live while the bench waits.
void Pump(double fSeconds)
{
    const double fEnd = Now() + fSeconds;
    while (Now() < fEnd)
        QTest::qWait(5);
}

void DrainPeer(RtspTestServer& peer)
{
    std::string sLine;
    while (peer.NextLine(sLine, 0)) { }
}

// Seconds from each flip of the peer to the screen showing it.
std::vector<double> FlipLatencies(RtspTestServer& peer, Watcher& watcher)
{
    DrainPeer(peer);
    // Only flips the watcher saw from before they happened count.
    const double fWatchedSince = Now() + 0.1;
    std::vector<std::pair<double, EColour>> yFlips;
    std::string sLine;
    const double fEnd = Now() + (kFlips + 2) * 2.5;
    while (static_cast<int>(yFlips.size()) < kFlips && Now() < fEnd) {
        Pump(0.01);
        if (!peer.NextLine(sLine, 10))
            continue;
        double fTime = 0;
        char sColour[16] = {};
        if (std::sscanf(sLine.c_str(), "%15s %lf", sColour, &fTime) == 2 && fTime > fWatchedSince)
            yFlips.emplace_back(fTime, std::string(sColour) == "WHITE" ? clWhite : clBlack);
    }
    Pump(1.0);
    std::vector<double> yLatencies;
    for (const auto& [fTime, eColour] : yFlips) {
        const double fSeen = watcher.FirstAfter(eColour, fTime);
        if (!std::isnan(fSeen) && fSeen - fTime < 2.0)
            yLatencies.push_back(fSeen - fTime);
    }
    return yLatencies;
}

double WaitForPattern(Watcher& watcher, double fStart, double fTimeout = 20)
{
    while (Now() < fStart + fTimeout) {
        const double fSeen = watcher.FirstAfter(clPattern, fStart);
        if (!std::isnan(fSeen))
            return fSeen - fStart;
        Pump(0.01);
    }
    return NAN;
}

// An outside player, started and ended by the bench.
class External {
public:
    explicit External(std::vector<std::string> yArgs)
    {
        std::vector<char*> yArgv;
        for (std::string& sArg : yArgs)
            yArgv.push_back(sArg.data());
        yArgv.push_back(nullptr);
        posix_spawn_file_actions_t cActions;
        posix_spawn_file_actions_init(&cActions);
        posix_spawn_file_actions_addopen(&cActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&cActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnp(&m_nPid, yArgv[0], &cActions, nullptr, yArgv.data(), environ);
        posix_spawn_file_actions_destroy(&cActions);
    }
    ~External()
    {
        if (m_nPid > 0) {
            kill(m_nPid, SIGTERM);
            waitpid(m_nPid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_nPid; }

private:
    pid_t m_nPid = -1;
};

struct Contender {
    std::string sName;
    // Starts playing url; returns the pixel to watch and an object that ends the play when freed.
    std::function<std::shared_ptr<void>(const std::string& url, int nWidth, int nHeight, int& nX, int& nY)> fnStart;
};

double ResidentMiB(pid_t nPid)
{
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    std::string sKey;
    while (status >> sKey) {
        if (sKey == "VmRSS:") {
            double fKiB = 0;
            status >> fKiB;
            return fKiB / 1024;
        }
    }
    return 0;
}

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
            return std::static_pointer_cast<void>(std::make_shared<External>(yLine));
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
                        return std::static_pointer_cast<void>(std::make_shared<External>(std::vector<std::string>{
                            "gst-launch-1.0", "-q", "rtspsrc", "location=" + url, "latency=0", "!", "rtph264depay", "!",
                            "avdec_h264", "!", "videoconvert", "!", "ximagesink", "sync=false"}));
                    }});
    return yAll;
}

struct Figures {
    double fLatency = NAN;
    double fFirst = NAN;
};

Figures Measure(Contender& contender, RtspTestServer& peer, const char* sFlipMount, const char* sPatternMount,
    int nWidth, int nHeight, int nSoakSeconds)
{
    Figures figures;
    std::vector<double> yFirst;
    for (int r = 0; r < kFirstPictureRuns; ++r) {
        int nX = 0, nY = 0;
        const double fStart = Now();
        std::shared_ptr<void> play = contender.fnStart(peer.url(sPatternMount), nWidth, nHeight, nX, nY);
        Watcher watcher(nX, nY);
        const double fFirst = WaitForPattern(watcher, fStart);
        if (!std::isnan(fFirst))
            yFirst.push_back(fFirst);
        play.reset();
        Pump(0.5);
    }
    figures.fFirst = Median(yFirst);
    int nX = 0, nY = 0;
    std::shared_ptr<void> play = contender.fnStart(peer.url(sFlipMount), nWidth, nHeight, nX, nY);
    Watcher watcher(nX, nY);
    Pump(3);
    const std::vector<double> yLatencies = FlipLatencies(peer, watcher);
    figures.fLatency = Median(yLatencies);
    std::printf("  %-28s latency %7.1f ms (%zu flips)   first picture %7.1f ms\n", contender.sName.c_str(),
        figures.fLatency * 1000, yLatencies.size(), figures.fFirst * 1000);
    if (nSoakSeconds > 0) {
        Pump(nSoakSeconds);
        Watcher later(nX, nY);
        const double fLater = Median(FlipLatencies(peer, later));
        std::printf(
            "  %-28s latency after %d s of play: %7.1f ms\n", contender.sName.c_str(), nSoakSeconds, fLater * 1000);
    }
    std::fflush(stdout);
    return figures;
}

void MeasureCpuAndMemory(Tfrmzeltoplayer& w, RtspTestServer& peer)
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
    const double fIdleRss = ResidentMiB(getpid());
    OpenTabs(1);
    const double fOne = CpuOver();
    Component<QAction>(&w, "Close1")->trigger();
    Pump(2);
    OpenTabs(kTabs);
    const double fEight = CpuOver();
    const double fPerStream = (ResidentMiB(getpid()) - fIdleRss) / kTabs;
    Component<QAction>(&w, "Close1")->trigger();
    Pump(2);

    double fMpvRss = 0;
    {
        External mpv({"mpv", "--no-config", "--profile=low-latency", "--geometry=+0+0", "--ao=null", peer.url("hd")});
        Pump(6);
        fMpvRss = ResidentMiB(mpv.pid());
    }
    std::printf("CPU, 720p: one tab %.1f%% of a core, %d tabs (one seen) %.1f%%: ratio %.2f (target <= 1.5)\n",
        fOne * 100, kTabs, fEight * 100, fEight / fOne);
    std::printf("resident memory per stream: program %.1f MiB, mpv command-line player %.1f MiB: ratio %.2f "
                "(target <= 0.5)\n",
        fPerStream, fMpvRss, fPerStream / fMpvRss);
}

} // namespace

int main(int argc, char* argv[])
{
    int nSoakSeconds = 0;
    for (int i = 1; i < argc; ++i)
        if (std::sscanf(argv[i], "--soak=%d", &nSoakSeconds) == 1)
            continue;
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> peer = zelto::bench::StartPeer();
    if (!peer)
        return 1;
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
        std::printf(
            "%s (medians; first picture from the open request, external players from their start)\n", res.sLabel);
        std::map<std::string, Figures> yFigures;
        for (Contender& contender : yContenders) {
            const bool bSoak = contender.sName.rfind("program", 0) == 0;
            yFigures[contender.sName] =
                Measure(contender, *peer, res.sFlip, res.sPattern, res.nWidth, res.nHeight, bSoak ? nSoakSeconds : 0);
        }
        const Figures floor = yFigures["gst-launch floor"];
        for (const auto& [sName, figures] : yFigures)
            std::printf(
                "  ratio to the floor: %-28s latency %.2f (target <= 2.5)  first picture %.2f (target <= 1.3)\n",
                sName.c_str(), figures.fLatency / floor.fLatency, figures.fFirst / floor.fFirst);
    }
    MeasureCpuAndMemory(w, *peer);
    w.close();
    return 0;
}
