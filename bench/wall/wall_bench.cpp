// The camera wall against the RTSP peer's sixteen cameras (1920x1080 main, 640x360 sub streams, with
// snow around the pattern at a camera's bit rate, so decoding costs what a camera's stream costs):
//  - processor and memory: a 4x4 wall on sub streams against sixteen mpv processes with the same video
//    output decoding the same sub streams into panes of the same size, and the same wall on main
//    streams (the cameras without a sub stream); resident memory per pane over the idle program;
//  - opening a 16-pane wall: until every pane shows the picture on the screen, against one camera's
//    first picture in a tab;
//  - a pane enlarged to the whole wall and back: until the other stream's first frame, against a tab's
//    first picture, with a framebuffer reader on the pane counting black frames in between;
//  - the worst delay of an event posted to the UI thread while the panes connect, lose the peer
//    (killed) and connect again, against the same time with the main window idle.
// Every figure is a median over rounds; ratios are taken within a round.
//
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_wall [--rounds=N]
// [--processor-only]
// With --soak=N it only opens a 4x4 wall N times, enlarges a pane and changes the layout on the way
// and closes it, and says how many rounds the process came through: sixteen players starting and
// ending side by side, again and again, is where races in the libraries under libmpv show.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/framewatcher.h"
#include "bench/support/median.h"
#include "bench/support/processes.h"
#include "bench/support/resident.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/ui/frmwall.h"
#include "catalogue/ui/wallkeeper.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/videooutputs.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"

using namespace zelto::bench;
using zelto::EWallLayout;
using zelto::test::Component;

namespace {

const int kCameras = 16;
const char* const kMainSize = "1920x1080";
const char* const kSubSize = "640x360";
const double kSettleSeconds = 4;
const double kCpuSeconds = 8;
int g_nRounds = 3;

void Pump(double fSeconds)
{
    const double fEnd = Now() + fSeconds;
    while (Now() < fEnd)
        QTest::qWait(5);
}

// The machine is shared: the figures go with its load at the time.
std::string LoadAverage()
{
    char sLoad[128] = "?";
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(sLoad, sizeof sLoad, file))
            std::strcpy(sLoad, "?");
        std::fclose(file);
    }
    std::string s(sLoad);
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

double OwnCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The peer's cameras in the window's catalogue, with their sub streams or without.
QList<zelto::TBookmark> AddCameras(Tfrmzeltoplayer& w, int nPort, bool bSub)
{
    zelto::TCameraQuery& query = w.CameraModel()->query();
    for (int i = 1; i <= kCameras; ++i) {
        const QString sBase = QStringLiteral("rtsp://127.0.0.1:%1/cam%2/").arg(nPort).arg(i);
        query.append();
        query.setField(zelto::TCameraField::Name, QStringLiteral("Камера %1").arg(i, 2, 10, QLatin1Char('0')));
        query.setField(zelto::TCameraField::Url, sBase + QStringLiteral("main"));
        query.setField(zelto::TCameraField::Protocol, QStringLiteral("rtsp"));
        query.setField(zelto::TCameraField::SubStream, bSub ? sBase + QStringLiteral("sub") : QString());
        if (!query.post().ok())
            std::fprintf(stderr, "camera %d was not stored\n", i);
    }
    (void)query.open();
    QList<zelto::TBookmark> yCameras;
    for (int i = 0; i < kCameras; ++i)
        yCameras.append(query.bookmarkAt(i));
    return yCameras;
}

bool AllPlaying(const TfrmWall* wall)
{
    for (int i = 0; i < wall->PaneCount(); ++i)
        if (!wall->Pane(i)->IsPlaying())
            return false;
    return true;
}

bool WaitAllPlaying(const TfrmWall* wall, double fTimeout = 40)
{
    const double fEnd = Now() + fTimeout;
    while (Now() < fEnd) {
        if (AllPlaying(wall))
            return true;
        Pump(0.02);
    }
    return false;
}

// The child process measuring one wall: "<cores> <KiB per pane> <pane width> <pane height>".
int RunWallSide(int nPort, bool bSub)
{
    int nArgc = 1;
    char sName[] = "bench_wall";
    char* yArgv[] = {sName, nullptr};
    const BenchApplication app(nArgc, yArgv, "zelto-bench-wall");
    Tfrmzeltoplayer w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    const QList<zelto::TBookmark> yCameras = AddCameras(w, nPort, bSub);
    Pump(2);
    const long nIdleKiB = ResidentKiB();
    TfrmWall* wall = w.Walls()->OpenWall(EWallLayout::Grid4, yCameras);
    if (!WaitAllPlaying(wall))
        std::fprintf(stderr, "not every pane played\n");
    for (int i = 0; i < kCameras; ++i)
        if (wall->Pane(i)->ShownStream() != (bSub ? zelto::EWallStream::Sub : zelto::EWallStream::Main))
            std::fprintf(stderr, "pane %d plays the other stream\n", i + 1);
    Pump(kSettleSeconds);
    const double fCpuStart = OwnCpuSeconds(), fStart = Now();
    Pump(kCpuSeconds);
    const double fCores = (OwnCpuSeconds() - fCpuStart) / (Now() - fStart);
    const double fKiBPerPane = double(ResidentKiB() - nIdleKiB) / kCameras;
    std::printf("%.4f %.1f %d %d\n", fCores, fKiBPerPane, wall->Pane(0)->width(), wall->Pane(0)->height());
    std::fflush(stdout);
    wall->close();
    Pump(0.5);
    return 0;
}

struct WallSide {
    double fCores = NAN, fKiBPerPane = NAN;
    int nWidth = 0, nHeight = 0;
};

WallSide RunWallChild(int nPort, bool bSub)
{
    WallSide side;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--wall-side"), QString::number(nPort), bSub ? QStringLiteral("sub") : QStringLiteral("main")});
    if (!child.waitForFinished(180000) ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %d %d", &side.fCores, &side.fKiBPerPane,
            &side.nWidth, &side.nHeight) != 4)
        std::fprintf(stderr, "the %s wall's process gave no figures\n", bSub ? "sub" : "main");
    return side;
}

// Sixteen mpv processes with the program's video output, each decoding one camera's sub (or main)
// stream into a window of the pane's size, tiled as the wall tiles them: their processor cores together.
double BareDecodersCores(const RtspTestServer& peer, int nWidth, int nHeight, const std::string& sStream = "sub")
{
    std::vector<std::unique_ptr<External>> yMpv;
    for (int i = 0; i < kCameras; ++i) {
        const std::string url = peer.url("cam" + std::to_string(i + 1) + "/" + sStream);
        std::vector<std::string> yArgs = {"mpv", "--no-config", "--no-border", "--ao=null", "--osd-level=0",
            "--vo=" + TVideoOutputs::Chosen(), "--gpu-sw=yes", "--gpu-context=x11egl",
            "--geometry=" + std::to_string(nWidth) + "x" + std::to_string(nHeight) + "+" +
                std::to_string((i % 4) * nWidth) + "+" + std::to_string((i / 4) * nHeight)};
        for (const std::string& sArg : LiveOptionsAsArguments(url))
            yArgs.push_back(sArg);
        yArgs.push_back(url);
        yMpv.push_back(std::make_unique<External>(yArgs));
    }
    // As long as the wall's side waits for play and settles.
    Pump(6 + kSettleSeconds);
    const auto Sum = [&] {
        double fSeconds = 0;
        for (const auto& mpv : yMpv)
            fSeconds += ProcessCpuSeconds(mpv->pid());
        return fSeconds;
    };
    const double fCpuStart = Sum(), fStart = Now();
    Pump(kCpuSeconds);
    return (Sum() - fCpuStart) / (Now() - fStart);
}

void MeasureProcessor(const RtspTestServer& peer)
{
    std::vector<double> ySub, yMain, yBare, yBareMain, yBareRatio, yMainRatio, yBareMainRatio, yKiB;
    for (int r = 0; r < g_nRounds; ++r) {
        const WallSide sub = RunWallChild(peer.port(), true);
        const WallSide main = RunWallChild(peer.port(), false);
        const double fBare = BareDecodersCores(peer, std::max(sub.nWidth, 64), std::max(sub.nHeight, 36));
        // What the content allows: the same sixteen decoders on the main streams.
        const double fBareMain = BareDecodersCores(peer, std::max(sub.nWidth, 64), std::max(sub.nHeight, 36), "main");
        yBareMain.push_back(fBareMain);
        yBareMainRatio.push_back(fBareMain / fBare);
        ySub.push_back(sub.fCores);
        yMain.push_back(main.fCores);
        yBare.push_back(fBare);
        yBareRatio.push_back(sub.fCores / fBare);
        yMainRatio.push_back(main.fCores / sub.fCores);
        yKiB.push_back(sub.fKiBPerPane);
        std::fprintf(stderr,
            "round %d: wall on sub %.2f cores, on main %.2f, 16 mpv on sub %.2f, on main %.2f, %.0f KiB a pane\n",
            r + 1, sub.fCores, main.fCores, fBare, fBareMain, sub.fKiBPerPane);
    }
    std::printf("4x4 wall, 16 cameras %s main + %s sub, medians of %d rounds:\n", kMainSize, kSubSize, g_nRounds);
    std::printf("  processor: wall on sub streams %.2f cores, 16 mpv --vo=%s on the sub streams %.2f: ratio %.2f "
                "(goal <= 1.2)\n",
        Median(ySub), TVideoOutputs::Chosen().c_str(), Median(yBare), Median(yBareRatio));
    std::printf("  processor: the same wall on main streams %.2f cores: %.2f x the sub streams (goal >= 4); 16 mpv on "
                "the main streams %.2f cores: %.2f x on the sub streams\n",
        Median(yMain), Median(yMainRatio), Median(yBareMain), Median(yBareMainRatio));
    std::printf(
        "  resident memory per pane (wall minus the idle program, / 16): %.1f MiB (goal <= 40)\n", Median(yKiB) / 1024);
    std::fflush(stdout);
}

// One camera's main stream opened in a tab: seconds to its first picture on the screen.
double TabFirstPicture(Tfrmzeltoplayer& w, const RtspTestServer& peer)
{
    Watcher watcher(Watcher::kAnywhere, 0);
    Pump(0.1);
    const double fStart = Now();
    w.PlayFile(QString::fromStdString(peer.url("cam1/main")), QStringLiteral("Камера 01"));
    const double fFirst = WaitForPattern(watcher, fStart);
    Component<QAction>(&w, "Close1")->trigger();
    Pump(0.7);
    return fFirst;
}

std::vector<QPoint> PaneCentres(const TfrmWall* wall)
{
    std::vector<QPoint> yCentres;
    for (int i = 0; i < wall->PaneCount(); ++i)
        yCentres.push_back(wall->Pane(i)->mapToGlobal(wall->Pane(i)->rect().center()));
    return yCentres;
}

struct OpenFigures {
    double fAllOnScreen = NAN;  // every pane's centre showing the pattern
    double fAllSignalled = NAN; // every pane's first frame reported
};

OpenFigures OpenSixteen(Tfrmzeltoplayer& w, const QList<zelto::TBookmark>& yCameras, TfrmWall*& wall)
{
    OpenFigures figures;
    const double fStart = Now();
    wall = w.Walls()->OpenWall(EWallLayout::Grid4, yCameras);
    std::vector<double> yFirst(kCameras, NAN);
    QObject::connect(wall, &TfrmWall::paneFirstFrame, wall, [&yFirst](int n) {
        if (n >= 0 && n < kCameras && std::isnan(yFirst[n]))
            yFirst[n] = Now();
    });
    Watcher watcher(PaneCentres(wall));
    const double fEnd = fStart + 40;
    while (Now() < fEnd && std::isnan(figures.fAllOnScreen)) {
        Pump(0.01);
        double fLast = 0;
        for (int i = 0; i < kCameras && !std::isnan(fLast); ++i)
            fLast = std::max(fLast, watcher.FirstAfter(clPattern, fStart, i));
        if (!std::isnan(fLast) && std::none_of(yFirst.begin(), yFirst.end(), [](double f) { return std::isnan(f); }))
            figures.fAllOnScreen = fLast - fStart;
    }
    if (std::none_of(yFirst.begin(), yFirst.end(), [](double f) { return std::isnan(f); })) {
        figures.fAllSignalled = *std::max_element(yFirst.begin(), yFirst.end()) - fStart;
        std::fprintf(stderr, "  the first pane's first frame after %.0f ms\n",
            (*std::min_element(yFirst.begin(), yFirst.end()) - fStart) * 1000);
    }
    return figures;
}

struct SwitchFigures {
    double fFirstFrame = NAN; // the other stream's first frame, from the double-click's call
    int nBlack = -1;          // times the pane's watched pixel turned black in between
};

// Pane nPane enlarged (or back to the layout with -1) on a playing wall; the pixel watched, cAt, is
// one inside the pane both enlarged and in the layout (the centre of its place in the layout), away
// from the pattern's black parts.
SwitchFigures SwitchStream(TfrmWall* wall, int nPane, int nEnlarge, const QPoint& cAt)
{
    SwitchFigures figures;
    Watcher watcher(cAt.x(), cAt.y());
    Pump(0.3);
    double fFirst = NAN;
    const QMetaObject::Connection cConnection =
        QObject::connect(wall, &TfrmWall::paneFirstFrame, wall, [&fFirst, nPane](int n) {
            if (n == nPane && std::isnan(fFirst))
                fFirst = Now();
        });
    const double fStart = Now();
    wall->Enlarge(nEnlarge);
    const double fEnd = fStart + 15;
    while (Now() < fEnd && std::isnan(fFirst))
        Pump(0.005);
    Pump(0.5);
    QObject::disconnect(cConnection);
    figures.fFirstFrame = fFirst - fStart;
    figures.nBlack = watcher.TurnsTo(clBlack, fStart - 0.2, Now());
    if (figures.nBlack > 0)
        std::fprintf(stderr, "  black %.0f ms after the call, the new stream's first frame after %.0f ms\n",
            (watcher.FirstAfter(clBlack, fStart - 0.2) - fStart) * 1000, figures.fFirstFrame * 1000);
    return figures;
}

void MeasureOpenAndSwitch(Tfrmzeltoplayer& w, const RtspTestServer& peer, const QList<zelto::TBookmark>& yCameras)
{
    std::vector<double> yTab, yOpen, yOpenSignalled, yOpenRatio, yUp, yUpRatio, yDown, yDownRatio;
    int nBlackUp = 0, nBlackDown = 0;
    const int nPane = 5; // second row, second column: its centre stays on the colour bars when enlarged
    for (int r = 0; r < g_nRounds; ++r) {
        const double fTab = TabFirstPicture(w, peer);
        TfrmWall* wall = nullptr;
        const OpenFigures open = OpenSixteen(w, yCameras, wall);
        if (!WaitAllPlaying(wall))
            std::fprintf(stderr, "round %d: not every pane played\n", r + 1);
        Pump(1);
        const QPoint cInLayout = wall->Pane(nPane)->mapToGlobal(wall->Pane(nPane)->rect().center());
        const SwitchFigures up = SwitchStream(wall, nPane, nPane, cInLayout);
        if (wall->Pane(nPane)->ShownStream() != zelto::EWallStream::Main)
            std::fprintf(stderr, "round %d: the enlarged pane did not change to the main stream\n", r + 1);
        Pump(1);
        const SwitchFigures down = SwitchStream(wall, nPane, -1, cInLayout);
        if (wall->Pane(nPane)->ShownStream() != zelto::EWallStream::Sub)
            std::fprintf(stderr, "round %d: the pane did not go back to the sub stream\n", r + 1);
        wall->close();
        Pump(1);
        std::fprintf(stderr,
            "round %d: tab %.0f ms, 16 panes on screen %.0f ms (reported %.0f), enlarged %.0f ms (%d black), back "
            "%.0f ms (%d black)\n",
            r + 1, fTab * 1000, open.fAllOnScreen * 1000, open.fAllSignalled * 1000, up.fFirstFrame * 1000, up.nBlack,
            down.fFirstFrame * 1000, down.nBlack);
        yTab.push_back(fTab);
        yOpen.push_back(open.fAllOnScreen);
        yOpenSignalled.push_back(open.fAllSignalled);
        yOpenRatio.push_back(open.fAllOnScreen / fTab);
        yUp.push_back(up.fFirstFrame);
        yUpRatio.push_back(up.fFirstFrame / fTab);
        yDown.push_back(down.fFirstFrame);
        yDownRatio.push_back(down.fFirstFrame / fTab);
        nBlackUp += up.nBlack;
        nBlackDown += down.nBlack;
    }
    std::printf("Opening and switching, medians of %d rounds (a tab's first picture of one camera's main stream: "
                "%.0f ms):\n",
        g_nRounds, Median(yTab) * 1000);
    std::printf("  16-pane wall, every pane's picture on the screen %.0f ms (first frames reported by %.0f ms): "
                "ratio %.2f (goal <= 1.5)\n",
        Median(yOpen) * 1000, Median(yOpenSignalled) * 1000, Median(yOpenRatio));
    std::printf("  pane enlarged, main stream's first frame %.0f ms: ratio %.2f (goal <= 1.3); black frames seen %d "
                "(goal 0)\n",
        Median(yUp) * 1000, Median(yUpRatio), nBlackUp);
    std::printf("  and back, sub stream's first frame %.0f ms: ratio %.2f; black frames seen %d (goal 0)\n",
        Median(yDown) * 1000, Median(yDownRatio), nBlackDown);
    std::fflush(stdout);
}

// Posts an event to the UI thread every few milliseconds and keeps the worst delay until it is handled.
class Prober : public QObject {
public:
    Prober() : m_cThread([this] { Run(); }) { }
    ~Prober() override
    {
        m_bStop = true;
        m_cThread.join();
        QCoreApplication::removePostedEvents(this);
    }
    double Worst() const { return m_fWorst; }
    // The worst since the last call, for telling the phases apart.
    double TakePhase()
    {
        const double f = m_fPhase;
        m_fPhase = 0;
        return f;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kProbe)
            return QObject::event(event);
        const double fDelay = Now() - static_cast<ProbeEvent*>(event)->fPosted;
        m_fWorst = std::max(m_fWorst, fDelay);
        m_fPhase = std::max(m_fPhase, fDelay);
        return true;
    }

private:
    static constexpr QEvent::Type kProbe = QEvent::Type(QEvent::User + 311);
    struct ProbeEvent : QEvent {
        explicit ProbeEvent(double f) : QEvent(kProbe), fPosted(f) { }
        double fPosted;
    };
    void Run()
    {
        while (!m_bStop) {
            QCoreApplication::postEvent(this, new ProbeEvent(Now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    double m_fWorst = 0;
    double m_fPhase = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_cThread;
};

void MeasureResponsiveness(Tfrmzeltoplayer& w, RtspTestServer& peer, const QList<zelto::TBookmark>& yCameras)
{
    std::vector<double> yIdle, yWall, yRatio;
    for (int r = 0; r < g_nRounds; ++r) {
        double fIdle = 0, fWall = 0, fSeconds = 0;
        {
            // The wall: opened, the peer killed once every pane plays, started again, until all play.
            Prober prober;
            const double fStart = Now();
            TfrmWall* wall = w.Walls()->OpenWall(EWallLayout::Grid4, yCameras);
            const double fOpened = Now() - fStart;
            if (!WaitAllPlaying(wall))
                std::fprintf(stderr, "round %d: not every pane played\n", r + 1);
            Pump(1);
            const double fConnecting = prober.TakePhase();
            peer.Kill();
            Pump(3);
            const double fLost = prober.TakePhase();
            // The peer starts again on a thread of its own: waiting for it here would be the bench's
            // own delay on the UI thread, not the wall's.
            std::atomic<int> nRestarted{-1};
            std::thread restart([&peer, &nRestarted] { nRestarted = peer.Restart() ? 1 : 0; });
            while (nRestarted < 0)
                Pump(0.005);
            restart.join();
            if (nRestarted == 0)
                std::fprintf(stderr, "round %d: the peer did not start again\n", r + 1);
            if (!WaitAllPlaying(wall, 60))
                std::fprintf(stderr, "round %d: not every pane played again\n", r + 1);
            Pump(1);
            std::fprintf(stderr,
                "round %d: opening the wall took %.0f ms; worst delay connecting %.0f ms, peer lost %.0f ms, "
                "reconnecting %.0f ms\n",
                r + 1, fOpened * 1000, fConnecting * 1000, fLost * 1000, prober.TakePhase() * 1000);
            fWall = prober.Worst();
            fSeconds = Now() - fStart;
            wall->close();
        }
        Pump(1);
        {
            Prober prober;
            Pump(fSeconds);
            fIdle = prober.Worst();
        }
        std::fprintf(stderr, "round %d: worst delay idle %.1f ms, wall %.1f ms over %.1f s\n", r + 1, fIdle * 1000,
            fWall * 1000, fSeconds);
        yIdle.push_back(fIdle);
        yWall.push_back(fWall);
        yRatio.push_back(fWall / fIdle);
    }
    std::printf("UI thread, worst delay of an event posted every 5 ms, medians of %d rounds:\n", g_nRounds);
    std::printf("  16 panes connecting, the peer killed and back, connecting again: %.1f ms (goal <= 100); idle "
                "window the same time %.1f ms: ratio %.1f\n",
        Median(yWall) * 1000, Median(yIdle) * 1000, Median(yRatio));
    std::fflush(stdout);
}

// Several of these side by side load the machine the way a busy desktop does.
int RunSoak(const RtspTestServer& peer, int nRounds)
{
    Tfrmzeltoplayer w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    const QList<zelto::TBookmark> yCameras = AddCameras(w, peer.port(), true);
    int nUnplayed = 0;
    for (int r = 0; r < nRounds; ++r) {
        TfrmWall* wall = w.Walls()->OpenWall(EWallLayout::Grid4, yCameras);
        if (r % 2)
            wall->resize(1900, 1000);
        if (!WaitAllPlaying(wall, 30))
            ++nUnplayed;
        if (r % 3 == 0) {
            wall->Enlarge(r % kCameras);
            Pump(0.8);
            wall->Enlarge(-1);
            Pump(0.5);
        } else if (r % 3 == 1) {
            wall->SetLayout(EWallLayout::Grid3);
            Pump(0.3);
            wall->SetLayout(EWallLayout::Grid4);
            Pump(0.6);
        }
        wall->close();
        Pump(0.3);
    }
    std::printf("soak: the process came through %d rounds of a 4x4 wall; in %d a pane did not play within 30 s\n",
        nRounds, nUnplayed);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--wall-side") == 0)
        return RunWallSide(std::atoi(argv[2]), std::strcmp(argv[3], "sub") == 0);
    bool bProcessorOnly = false;
    int nSoakRounds = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--processor-only") == 0)
            bProcessorOnly = true;
        else if (std::sscanf(argv[i], "--rounds=%d", &g_nRounds) != 1 &&
            std::sscanf(argv[i], "--soak=%d", &nSoakRounds) != 1) {
            std::fprintf(stderr, "usage: bench_wall [--rounds=N] [--processor-only] [--soak=N]\n");
            return 2;
        }
    g_nRounds = std::max(1, g_nRounds);
    const BenchApplication app(argc, argv, "zelto-bench-wall");
    RtspTestServer peer(kCameras, kMainSize, kSubSize, true);
    if (!peer.ok())
        return 1;
    if (nSoakRounds > 0)
        return RunSoak(peer, nSoakRounds);
    std::printf("load average at the start: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    MeasureProcessor(peer);
    if (bProcessorOnly)
        return 0;

    Tfrmzeltoplayer w;
    w.resize(1280, 800);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    const QList<zelto::TBookmark> yCameras = AddCameras(w, peer.port(), true);
    MeasureOpenAndSwitch(w, peer, yCameras);
    MeasureResponsiveness(w, peer, yCameras);
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
