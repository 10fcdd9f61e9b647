// Resident memory over many open/close cycles of one live camera: the engine alone (a player on a
// bare video panel) and the main window (a tab opened with PlayFile and closed with "Затваря
// активния таб"). Prints the growth per cycle after the first ten, as measured and after malloc_trim.
// Usage: bench_app_openclose [cycles [engine|window]]   (default 100 cycles of both)
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/benchstart.h"
#include "bench/support/resident.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

using zelto::bench::ResidentKiB;

const int kWarmUp = 10;

struct Growth {
    double fRawKiB = 0;     // per cycle, as measured
    double fTrimmedKiB = 0; // per cycle, after giving free heap back
    std::string sSteps;     // the resident size along the way
};

// Runs nCycles cycles; the resident size is read after each, once as it is and once trimmed.
Growth Measure(int nCycles, const std::function<bool()>& fnCycle)
{
    long nRawStart = 0, nTrimmedStart = 0, nRaw = 0, nTrimmed = 0;
    std::string sSteps;
    for (int i = 1; i <= nCycles; ++i) {
        if (!fnCycle())
            std::fprintf(stderr, "cycle %d: the camera did not reach play\n", i);
        QTest::qWait(50); // late notices run, deferred deletions happen
        nRaw = ResidentKiB();
        malloc_trim(0);
        nTrimmed = ResidentKiB();
        if (i == 1 || i % 10 == 0)
            sSteps += " " + std::to_string(i) + ":" + std::to_string(nRaw / 1024) + "MB";
        if (i == kWarmUp) {
            nRawStart = nRaw;
            nTrimmedStart = nTrimmed;
        }
    }
    const int nCounted = nCycles - kWarmUp;
    if (nCounted <= 0)
        return {};
    return {double(nRaw - nRawStart) / nCounted, double(nTrimmed - nTrimmedStart) / nCounted, sSteps};
}

bool WaitPlaying(TMPVBasePlayer* player)
{
    return QTest::qWaitFor([&] { return player && player->GetState() == mpsPlay; }, 30000);
}

bool EngineCycle(QWidget& host, const std::string& sUrl)
{
    auto* panel = new TVideoPanel(&host);
    host.layout()->addWidget(panel);
    auto player = std::make_unique<TMPVBasePlayer>();
    player->InitPlayer(panel->windowHandleText().toStdString(), "", "", "", false, 0.5, nullptr, nullptr);
    player->OpenFile(sUrl, true);
    const bool bPlayed = WaitPlaying(player.get());
    player->Stop();
    player.reset();
    delete panel;
    return bPlayed;
}

bool WindowCycle(Tfrmzeltoplayer& w, const QString& sUrl)
{
    w.PlayFile(sUrl, QStringLiteral("Камера"));
    const bool bPlayed = WaitPlaying(w.cPlayer);
    Component<QAction>(&w, "C1")->trigger();
    return bPlayed && Component<QTabWidget>(&w, "cxPageVideo")->count() == 0;
}

void Print(const char* sWhat, int nCycles, const Growth& growth)
{
    std::printf("%s, %d open/close cycles: resident memory grows %.1f KiB per cycle after the first %d "
                "(%.1f KiB after malloc_trim)\n",
        sWhat, nCycles, growth.fRawKiB, kWarmUp, growth.fTrimmedKiB);
    std::printf("  resident after cycle:%s\n", growth.sSteps.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    const int nCycles = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string sOnly = argc > 2 ? argv[2] : "";
    int nQtArgc = 1; // the counts above are not Qt's
    const zelto::bench::BenchApplication app(nQtArgc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> server = zelto::bench::StartPeer();
    if (!server)
        return 1;
    const std::string sUrl = server->url("hd");

    Growth engine, window;
    if (sOnly != "window") {
        QWidget host;
        host.setLayout(new QVBoxLayout);
        host.resize(800, 600);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        engine = Measure(nCycles, [&] { return EngineCycle(host, sUrl); });
    }
    if (sOnly != "engine") {
        Tfrmzeltoplayer w;
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        window = Measure(nCycles, [&] { return WindowCycle(w, QString::fromStdString(sUrl)); });
        w.close();
    }
    if (sOnly != "window")
        Print("engine alone", nCycles, engine);
    if (sOnly != "engine")
        Print("main window", nCycles, window);
    return 0;
}
